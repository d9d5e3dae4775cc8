// Opening, removing and receiving objects in an icon window.
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"
#include "objects/deskserv.h"
#include "objects/kindfactory.h"
#include "platform/owl/scroller.h"
#include "platform/win/resources.h"
#include "windows/iconwind.h"
#include "windows/visicon.h"

#include <vector>

namespace {

// Acts on the selected objects and serves both ends of a drop. OpenSelection counts the kinds
// selected, then refuses the mix, drops the rest on a single service or application, or opens the
// objects in turn. In a drop the target takes its copies through RetrieveSingleItem; the origin
// then runs ConsumeSelections after a move or RestoreSelections otherwise.
constexpr unsigned cvWarningBox = MB_TASKMODAL | MB_ICONEXCLAMATION;

// Returns a copy of the pointers, so callers can deselect or delete icons while they walk it.
// Entries without an icon or object are left out.
std::vector<cvVisibleIcon*> IconsOf(cvSelectArray& selection)
{
    std::vector<cvVisibleIcon*> out;
    for (int i = 0; i < selection.getItemsInContainer(); ++i)
        if (cvSelectDetails* d = selection.GtDetail(i); d && d->icon && d->icon->GtObject())
            out.push_back(d->icon);
    return out;
}

bool IsOpenFolder(cvCommonIcon* object)
{
    // Goes by folder number, so a folder open through another object counts too; IsShownFolder
    // below asks for this very object.
    cvFolderIcon* f = cvAsSubFolder(object);
    return f && cvFolderIcon::AlreadyOpenAs(f->GtFolderNum()) != nullptr;
}

// A folder object that a window still shows (a drop that took the folder
// without copying it, as a service does) cannot go: the window would be
// left on a deleted folder.
bool IsShownFolder(cvCommonIcon* object)
{
    cvFolderIcon* f = cvAsSubFolder(object);
    if (!f)
        return false;
    auto* w = dynamic_cast<cvIconWindow*>(TWindow::FromHandle(cvFolderIcon::AlreadyOpenAs(f->GtFolderNum())));
    return w && w->GtFolder() == f;
}

} // namespace

void cvIconWindow::InIntegrationsMessage() { cvMessage().cvShowMessage(1900, 1901, cvWarningBox); }

void cvIconWindow::OpenSelection()
{
    if (GtAddServiceMode())
        return;
    if (cvServices::playingintcall) {
        InIntegrationsMessage();
        return;
    }
    int services = 0, applications = 0, documents = 0, searches = 0;
    cvVisibleIcon* receiver = nullptr;
    const std::vector<cvVisibleIcon*> selected = IconsOf(selection);
    for (cvVisibleIcon* icon : selected) {
        switch (icon->GtObject()->GtIconType()) {
        case cvServiceType:
            ++services;
            receiver = icon;
            break;
        case cvApplicationType:
            ++applications;
            // The first application is kept, but a service replaces it whatever the order.
            if (!receiver)
                receiver = icon;
            break;
        case cvDocumentType:
            ++documents;
            break;
        case cvSearchType:
            ++searches;
            break;
        default:
            break;
        }
        // Both cases end in a refusal below, so the counts may stay incomplete.
        if (services >= 2 || (services == 1 && applications >= 1))
            break;
    }
    cvMessage message;
    // The first test that fits decides: one service with three documents is a drop, while two
    // applications without documents are opened in turn.
    const int n = static_cast<int>(selected.size());
    if (n == 0)
        message.cvShowMessage(3015, 3016, cvWarningBox);
    else if (services >= 2)
        message.cvShowMessage(3025, 3026, cvWarningBox);
    else if (services == 1 && applications >= 1)
        message.cvShowMessage(3025, 3027, cvWarningBox);
    else if (applications >= 2 && documents >= 1)
        message.cvShowMessage(3025, 3028, cvWarningBox);
    else if ((services == 1 && n > 1) || (applications == 1 && documents >= 1)) {
        // The other objects are dropped on the service or application.
        DeselectAnIcon(receiver, 0);
        // The receiver has left the selection, so it is not dropped on itself. SendMessage returns
        // once the message is handled, so EndTheDrop can follow at once; the LParam of -1 packs
        // the point (-1, -1), for automatic placing.
        StartTheDrop(this, &selection, HWindow);
        cvReceiveWindow = HWindow;
        SendMessage(receiver->HWindow, DM_DROPPEDHERE, 0, -1);
        EndTheDrop();
    } else if (searches >= 2)
        message.cvShowMessage(3025, 3023, cvWarningBox);
    else if (documents >= 2)
        message.cvShowMessage(3025, 3029, cvWarningBox);
    else if (searches >= 1 && documents >= 1)
        message.cvShowMessage(3025, 3024, cvWarningBox);
    else {
        for (cvVisibleIcon* icon : selected) {
            cvCommonIcon* object = icon->GtObject();
            if (object->GtIconType() == cvFolderType) {
                CreateChild(static_cast<cvFolderIcon*>(object));
                continue;
            }
            if (object->GtIconType() == cvServiceType &&
                static_cast<cvServiceIcon*>(object)->GtMenuCommand() == CM_OPEN)
                continue;
            HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
            object->OpenIcon();
            SetCursor(old);
        }
    }
}

void cvIconWindow::RemoveSelectedItems()
{
    std::vector<cvVisibleIcon*> lacking;
    for (cvVisibleIcon* icon : IconsOf(selection))
        if (!cvGlobal::DoIHaveAccess(110 + icon->GtObject()->GtIconType()))
            lacking.push_back(icon);
    cvMessage message;
    if (!lacking.empty()) {
        if (message.cvShowMessage(1511, 727, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        for (cvVisibleIcon* icon : lacking)
            DeselectAnIcon(icon, 0);
    }
    if (GtNumSelDtls() == 0) {
        message.cvShowMessage(1513, 1512, MB_ICONINFORMATION);
        return;
    }
    if (cvDesktopSettingFlags().GtConfirmRemove() &&
        message.cvShowMessage(1510, 1511, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // DeselectAnIcon has to take the entry out, or the loop would not end. An open folder is
    // deselected but not removed.
    while (GtNumSelDtls() > 0) {
        cvVisibleIcon* icon = selection.GtDetail(0)->icon;
        DeselectAnIcon(icon, 0);
        if (icon && !IsOpenFolder(icon->GtObject()))
            RemoveThisItem(icon);
    }
}

void cvIconWindow::RetrieveSingleItem(cvCommonIcon* object, POINT point, int first)
{
    const POINT scroll = ScrollPos();
    // An x of -1 is passed on for automatic placing. Other points get the scroll added: (40, 20)
    // under a scroll of (0, 300) becomes (40, 320).
    const int x = point.x == -1 ? -1 : point.x + scroll.x;
    const int y = point.x == -1 ? -1 : point.y + scroll.y;
    object->StParentPtr(this);
    AddWindowDtl(object, 1, x, y, first, GtStartWindow() == HWindow ? 1 : 0);
}

void cvIconWindow::ConsumeSelections()
{
    for (cvVisibleIcon* icon : IconsOf(selection)) {
        cvCommonIcon* object = icon->GtObject();
        if (IsShownFolder(object)) {
            DeselectAnIcon(icon, 0);
            continue;
        }
        // The folder entry and the icons map are looked up by the object, so both are cleared
        // before it is deleted. The icon also goes before the object it shows.
        if (folder)
            folder->DelFolderDetail(object, 0);
        if (focusicon == icon)
            focusicon = nullptr;
        icons.erase(object);
        delete icon;
        delete object;
    }
    // Until this flush the selection still has entries for the icons deleted above.
    selection.flush(1);
}

void cvIconWindow::RestoreSelections()
{
    // ApproveActive runs this too, so selected icons are also shown again on activation, without a
    // drag.
    for (cvVisibleIcon* icon : IconsOf(selection))
        icon->SelectIcon(1);
}
