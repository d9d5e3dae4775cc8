// The menu commands' own work, in the folder window that holds the
// desktop's focus: new objects, properties, the document and search
// commands through the DMS, settings, window arrangement and help.
#include "access/accrightsdlg.h"
#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "core/menudlgs.h"
#include "dialogs/waitcursor.h"
#include "dms/cvserv.h"
#include "dms/multsel.h"
#include "look/iconfrmt.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "platform/owl/application.h"
#include "platform/win/metrics.h"
#include "platform/win/msgbox.h"
#include "platform/win/winhelp.h"
#include "windows/cvwindow.h"
#include "windows/visicon.h"
#include "windows/wintiling.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// WMNewSearch cuts the dataset name to this many characters before it searches.
constexpr int longestSearchDataset = 10;
// The result of the DMS calls below that says the user picked a document.
constexpr int searchChosen = 2;

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }

// The search flag and scope record a search object sends with its
// command; the menu sends neither.
struct SearchCall {
    int flag = 0;
    const void* scope = nullptr;
};
// Set by the search message handlers just before they call FldrProfileSearch or FldrFullText,
// whose own parameters have no room for it. Those take it and put the defaults back. The scope is
// a borrowed pointer from the message, so the record must live until the message has been handled.
SearchCall pendingsearch;

std::string CurrentDataset()
{
    // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
    const char* d = cvServices::CurrentDataset.GtTextPtr();
    return d != nullptr ? d : "";
}

// The folder windows open now, in the order of the table of known folders;
// the main window is not among them.
std::vector<HWND> OpenFolderWindows(HWND mainWindow)
{
    std::vector<HWND> found;
    for (int i = 0; i < cvFolderIcon::GtNumberOfFolders(); ++i) {
        // An entry can have no window, or a handle whose window is gone; IsWindow drops the latter
        // so that the arranging commands don't move it.
        const cvOpenFolderDtl* entry = cvFolderIcon::GtOpenFolderDtl(i);
        if (entry != nullptr && entry->window != nullptr && entry->window != mainWindow && IsWindow(entry->window))
            found.push_back(entry->window);
    }
    return found;
}

// The main window's client area in screen coordinates.
RECT ScreenClientArea(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    // A client rectangle starts at 0,0, so adding the screen position of that corner is enough:
    // 800 by 600 with its corner at 10,40 becomes 10,40,810,640.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

void PlaceAndFocus(HWND window, const RECT& r)
{
    // A minimized or maximized window is restored first, so that the rectangle applies to its
    // normal state.
    if (IsIconic(window) || IsZoomed(window))
        ShowWindow(window, SW_RESTORE);
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // Callers go through the windows in order, so the last one placed ends with the focus.
    SetFocus(window);
}

}  // namespace

// ---------------------------------------------------------------- new objects

// Adds a new object after its property dialog agreed; destroys it
// otherwise, with the message when it could not be made at all.
void cvWindow::AddNewObject(cvCommonIcon* object)
{
    // This method takes over the object: it is deleted on both ways out before AddWindowDtl.
    // Callers must not touch it afterwards. Deleting null is harmless, so one branch serves both a
    // missing and an invalid object.
    if (object == nullptr || !object->AmIValid()) {
        delete object;
        cvMessage().cvShowMessage(1516, 1517, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Anything but 0 means the dialog was not agreed to, which needs no message.
    if (object->IconProperties() != 0) {
        delete object;
        return;
    }
    AddWindowDtl(object, 1, -1, -1, 1, 1);
}

void cvWindow::WMNewFolder(TMessage&)
{
    const cvCommonIcon* format = cvGlobal::GetGlobalFormat(cvFolderType);
    // The new folder draws two numbers, one as an item on the desktop and one as a folder, and
    // starts with the spacing and colour of the folder it is made in. Without a global format it
    // gets no bitmap name.
    AddNewObject(new cvFolderIcon(this, cvFolderIcon::GtNextDtlId(), format ? format->GtBmapDisk() : nullptr,
                                  Text(1500).c_str(), cvFolderIcon::GtNextFolderNum(), folder->GtFolderSpace(),
                                  folder->GtFolderColor()));
}

void cvWindow::WMNewApplication(TMessage&)
{
    const cvCommonIcon* format = cvGlobal::GetGlobalFormat(cvApplicationType);
    cvWaitCursor wait;
    AddNewObject(new cvUserAppIcon(this, cvFolderIcon::GtNextDtlId(), format ? format->GtBmapDisk() : nullptr, ""));
}

void cvWindow::WMNewSearch(TMessage&)
{
    // 1 is a profile search, 0 a full text search. The dialog starts from 1 and leaves the choice
    // here.
    std::int16_t profile = 1;
    cvSearchTypeDlg kind(this, "SearchType", profile);
    if (kind.Execute() != IDOK)
        return;
    std::string dataset = CurrentDataset();
    if (dataset.size() > longestSearchDataset)
        dataset.resize(longestSearchDataset);
    cvServices services;
    LONG number = 0;
    const int result = profile ? services.cvProfileSearch(dataset.c_str(), &number, 0)
                               : services.cvSearch(dataset.c_str(), &number, "", 0);
    // Both a plain success and a picked document go on, because the icon keeps the criteria of the
    // search; the number that came back is not used.
    if (result != 0 && result != searchChosen)
        return;
    // make_unique fills both buffers with zeros, so they read as empty strings until the DMS
    // writes to them. The sizes are the DMS's own, as the calls below are given no length.
    auto criteria = std::make_unique<char[]>(profile ? cvServices::qbeSize : cvServices::fullTextSize);
    auto comment = std::make_unique<char[]>(cvServices::qbeCommentSize);
    if (profile)
        services.cvGtQBECrit(criteria.get(), comment.get());
    else
        services.cvGtFullTextCrit(criteria.get());
    const cvCommonIcon* format = cvGlobal::GetGlobalFormat(cvSearchType);
    // The kind of search goes in with its criteria, since the two kinds use different buffers; a
    // full text search has no comment and passes null.
    AddNewObject(new cvSearchIcon(this, cvFolderIcon::GtNextDtlId(), format ? format->GtBmapDisk() : nullptr,
                                  Text(1501).c_str(), cvFolderIcon::GtNextFolderNum(), folder->GtFolderSpace(),
                                  folder->GtFolderColor(), profile, criteria.get(),
                                  profile ? comment.get() : nullptr));
}

void cvWindow::WMNewService(TMessage& msg)
{
    // A window with a parent hands the command up unchanged, and the parent runs this same
    // handler, so the work is done in the topmost window.
    if (HWND owner = GetParent(HWindow)) {
        SendMessage(owner, msg.Message, msg.WParam, msg.LParam);
        return;
    }
    // Every command must be there to be chosen, whatever the menu setting.
    if (!cvGlobal::menuison && cvGlobal::cvGetMenuHandle(1) != nullptr) {
        SetMenu(HWindow, cvGlobal::cvGetMenuHandle(1));
        DrawMenuBar(HWindow);
    }
    // The mode is on before the notice appears and stays on after this method returns, because
    // Create does not wait for the dialog to close. It is taken back here only when the notice
    // could not be made.
    StAddServiceMode(1);
    auto* notice = new cvAddServiceIconDlg(this, "AddService", HWindow);
    if (!notice->Create())
        StAddServiceMode(0);
}

// ---------------------------------------------------------------- the selection

void cvWindow::WMKeyF7(TMessage&) { cvMessage().cvShowMessage(1536, 1537, MB_OK | MB_ICONINFORMATION); }
void cvWindow::WMKeyF8(TMessage&) { cvMessage().cvShowMessage(1538, 1539, MB_OK | MB_ICONINFORMATION); }

void cvWindow::WMProperties(TMessage&)
{
    const int selected = GtNumSelDtls();
    // The commands below need exactly one object; none and several get different texts, 1512 and
    // 1515.
    if (selected != 1) {
        cvMessage().cvShowMessage(1514, selected == 0 ? 1512 : 1515, MB_OK | MB_ICONINFORMATION);
        return;
    }
    cvVisibleIcon* icon = GtSelection().GtDetail(0)->icon;
    cvCommonIcon* object = icon != nullptr ? icon->GtObject() : nullptr;
    if (object == nullptr)
        return;
    // An alias entry's dialog belongs to the alias lists; until it is
    // there, such an object is left as it is.
    if (object->GtAliasListName() != nullptr || object->IconProperties() != 0)
        return;
    // Reached only after the dialog returned 0. The box is measured again before the redraw, as
    // the new properties can change what the icon shows.
    icon->TakeBoxSize();
    icon->ReDisplay();
    // A folder can be open in a window of its own as well as showing as an icon here, so that
    // window's caption and contents are refreshed too.
    if (object->GtIconType() == cvFolderType) {
        const auto* shown = static_cast<const cvFolderIcon*>(object);
        if (HWND window = cvFolderIcon::AlreadyOpenAs(shown->GtFolderNum())) {
            SendMessage(window, DM_REMOTEUPDATECAPTION, 0, 0);
            InvalidateRect(window, nullptr, TRUE);
        }
    }
}

void cvWindow::WMWindowFormat(TMessage&)
{
    // Works on the shared format for documents itself, not on a selected icon; without one the
    // command does nothing.
    if (cvCommonIcon* format = cvGlobal::GetGlobalFormat(cvDocumentType))
        cvRunIconFormat(this, *format, nullptr);
}

void cvWindow::WMDefaultFormats(TMessage&) { cvRunDefaultFormats(this); }

// ---------------------------------------------------------------- document commands

void cvWindow::WMProfileChange(TMessage&) { cvDoMultiple(this, Text(708).c_str(), cvChangePro, 0); }
// These commands differ only in the text and the operation they give cvDoMultiple, and in its last
// argument, which is 1 for the copy alone.
void cvWindow::WMProfileDelete(TMessage&) { cvDoMultiple(this, Text(710).c_str(), cvDeleteDoc, 0); }
void cvWindow::WMProfileCopy(TMessage&) { cvDoMultiple(this, Text(709).c_str(), cvCopyPro, 1); }
void cvWindow::WMComment(TMessage&) { cvDoMultiple(this, Text(713).c_str(), cvComment, 0); }
void cvWindow::WMAdditionalInfo(TMessage&) { cvDoMultiple(this, Text(714).c_str(), cvAddInfo, 0); }
void cvWindow::WMPreview(TMessage&) { cvDoMultiple(this, Text(706).c_str(), cvPreviewDoc, 0); }
void cvWindow::WMCheckIn(TMessage&) { cvDoMultiple(this, Text(711).c_str(), cvCheckIn, 0); }
void cvWindow::WMCheckOut(TMessage&) { cvDoMultiple(this, Text(712).c_str(), cvCheckOut, 0); }
void cvWindow::WMVersionControl(TMessage&) { cvDoMultiple(this, Text(715).c_str(), cvVersCtrl, 0); }

// ---------------------------------------------------------------- profiles and searches

void cvWindow::WMCreateProfile(TMessage& msg) { FldrAddProfile(msg.Message, 1); }
// With flag 0 the new document only gets its icon; with 1, as above, it is opened as well.
void cvWindow::WMProfileAdd(TMessage& msg) { FldrAddProfile(msg.Message, 0); }

void cvWindow::WMNewProfileSearch(TMessage& msg)
{
    // The first message parameter is the search flag and the second the address of a scope record.
    // They must be stored before the call below, which uses them up. Flag 1 then puts the chosen
    // document here as an icon, 0 opens it.
    pendingsearch = {static_cast<int>(msg.WParam), reinterpret_cast<const void*>(msg.LParam)};
    FldrProfileSearch(msg.Message, 1);
}

void cvWindow::WMProfileSearch(TMessage& msg)
{
    pendingsearch = {static_cast<int>(msg.WParam), reinterpret_cast<const void*>(msg.LParam)};
    FldrProfileSearch(msg.Message, 0);
}

void cvWindow::WMNewFullTextSearch(TMessage& msg)
{
    // The same hand-over as for the profile search, through the same record; both kinds of search
    // use it up, so neither leaves anything for the other.
    pendingsearch = {static_cast<int>(msg.WParam), reinterpret_cast<const void*>(msg.LParam)};
    FldrFullText(msg.Message, 1);
}

void cvWindow::WMFullTextSearch(TMessage& msg)
{
    pendingsearch = {static_cast<int>(msg.WParam), reinterpret_cast<const void*>(msg.LParam)};
    FldrFullText(msg.Message, 0);
}

// These carry no flag or scope from the message, so pendingsearch is left alone; 1 and 0 again
// choose between icon and opening.
void cvWindow::WMNewLastResults(TMessage& msg) { FldrSearchResult(msg.Message, 1); }
void cvWindow::WMLastResults(TMessage& msg) { FldrSearchResult(msg.Message, 0); }
void cvWindow::WMNewWorklist(TMessage& msg) { FldrWorkList(msg.Message, 1); }
void cvWindow::WMWorklist(TMessage& msg) { FldrWorkList(msg.Message, 0); }

// A document the DMS handed back: its icon here (flag 1) or it is opened.
void cvWindow::TakeChosenDocument(LONG number, int flag)
{
    // Read after the search has ended, so a dataset changed during it is the one used with the
    // number.
    const std::string dataset = CurrentDataset();
    if (flag) {
        AddDocumentDetail(number, dataset.c_str(), 1);
        return;
    }
    cvServices().cvRetrieveDoc(dataset.c_str(), number);
}

void cvWindow::FldrAddProfile(UINT, int flag)
{
    const std::string dataset = CurrentDataset();
    LONG number = 0;
    // Success without a number gives nothing to show, so it ends here like a failure.
    if (cvServices().cvAddProfile(dataset.c_str(), &number) != 0 || number == 0)
        return;
    // The icon has to be in the window first: OpenSelection is given no number and goes by the
    // selection.
    AddDocumentDetail(number, dataset.c_str(), 1);
    if (flag)
        OpenSelection();
}

void cvWindow::FldrProfileSearch(UINT, int flag)
{
    // Taken and reset in one step before the search runs, so a search started from the menu later,
    // or while this one is still open, doesn't inherit the flag or scope.
    const SearchCall call = std::exchange(pendingsearch, SearchCall{});
    cvServices services;
    LONG number = 0;
    const int result = services.cvProfileSearch(CurrentDataset().c_str(), &number, call.flag);
    // Handed over once the search call is back, whatever its result. The cast is unchecked, so the
    // sender must really point at a cvscope_t.
    if (call.scope != nullptr)
        services.cvSearchScope(*static_cast<const cvServices::cvscope_t*>(call.scope));
    // A plain success counts as a choice only when it brought a number: result 0 with number 57
    // takes document 57, result 0 with number 0 does nothing.
    if (result == searchChosen || (result == 0 && number != 0))
        TakeChosenDocument(number, flag);
}

void cvWindow::FldrFullText(UINT, int flag)
{
    // Takes the pending flag and scope as FldrProfileSearch does; the two methods differ only in
    // the DMS call.
    const SearchCall call = std::exchange(pendingsearch, SearchCall{});
    cvServices services;
    LONG number = 0;
    const int result = services.cvSearch(CurrentDataset().c_str(), &number, "", call.flag);
    if (call.scope != nullptr)
        services.cvSearchScope(*static_cast<const cvServices::cvscope_t*>(call.scope));
    if (result == searchChosen || (result == 0 && number != 0))
        TakeChosenDocument(number, flag);
}

void cvWindow::FldrSearchResult(UINT, int flag)
{
    LONG number = 0;
    // Stricter than the searches: result 0 is not enough here even with a number, it must be
    // searchChosen.
    if (cvServices().cvSearchResult(CurrentDataset().c_str(), &number) == searchChosen && number != 0)
        TakeChosenDocument(number, flag);
}

void cvWindow::FldrWorkList(UINT, int flag)
{
    LONG number = 0;
    if (cvServices().cvWorklist(CurrentDataset().c_str(), &number) == searchChosen && number != 0)
        TakeChosenDocument(number, flag);
}

void cvWindow::WMGotoProfile(TMessage&)
{
    // The starting point when no document is selected: the current dataset and number 0. Otherwise
    // the first document in the selection replaces both, and other kinds of object are passed
    // over.
    std::string dataset = CurrentDataset();
    LONG number = 0;
    for (int i = 0; i < GtNumSelDtls(); ++i) {
        const cvVisibleIcon* icon = GtSelection().GtDetail(i)->icon;
        const cvCommonIcon* object = icon != nullptr ? icon->GtObject() : nullptr;
        if (object != nullptr && object->GtIconType() == cvDocumentType) {
            const auto* document = static_cast<const cvDocumentIcon*>(object);
            dataset = document->GtDocDataset() != nullptr ? document->GtDocDataset() : "";
            number = document->GtDocNum();
            break;
        }
    }
    cvServices services;
    // The call can change the number through its pointer, so the document opened may be another
    // than the selected one; the dataset stays the one passed in.
    if (services.cvGotoProfile(dataset.c_str(), &number) == searchChosen)
        services.cvRetrieveDoc(dataset.c_str(), number);
}

void cvWindow::WMChangeDataset(TMessage&)
{
    cvServices services;
    // The call with a name comes first, so that the one without starts from the desktop's current
    // dataset. The title is set last, when any change has been made.
    services.cvChangeDataset(CurrentDataset().c_str());
    services.cvChangeDataset();
    SendMessage(HWindow, DM_SETMAINTITLE, 0, 0);
}

void cvWindow::WMSearchScope(TMessage&)
{
    cvServices services;
    services.cvChangeDataset(CurrentDataset().c_str());
    services.cvSearchScope();
}

// ---------------------------------------------------------------- options and setup

void cvWindow::WMFolderAppearance(TMessage&)
{
    // Colour and spacing are kept from before the dialog. Its result is not looked at; comparing
    // with these decides what has to be redrawn or asked.
    const COLORREF colour = folder->GtFolderColor();
    const POINT space = folder->GtFolderSpace();
    folder->IconProperties(0);
    // An unchanged colour needs only the tab drawn again; a new one fills the whole window, so
    // everything is erased and repainted.
    if (folder->GtFolderColor() == colour) {
        cvDrawFolderTab(1);
    } else {
        SetFocus(HWindow);
        InvalidateRect(HWindow, nullptr, TRUE);
    }
    // This folder's own icon may show in another open window, which is told to refresh it by its
    // number.
    if (HWND shownIn = cvFolderIcon::FolderOnParentWindow(folder->GtFolderNum()))
        SendMessage(shownIn, DM_REFRESHANICON, static_cast<WPARAM>(folder->GtIconID()), 0);
    // The question comes only when the spacing differs in either direction, since && stops before
    // the message otherwise. From 80,60 to 90,60 it is asked; after a change of colour alone it is
    // not.
    const POINT now = folder->GtFolderSpace();
    if ((now.x != space.x || now.y != space.y) &&
        cvMessage().cvShowMessage(1521, 1520, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SendMessage(HWindow, CM_STRAIGHTEN, 0, 0);
}

// The right button's action from the keyboard: the information of the one
// selected object.
void cvWindow::WMSpecificOptions(TMessage&)
{
    if (GtNumSelDtls() != 1)
        return;
    // An entry may lack its icon or the icon its object; either way nothing happens.
    if (cvVisibleIcon* icon = GtSelection().GtDetail(0)->icon; icon != nullptr && icon->GtObject() != nullptr)
        icon->GtObject()->IconInformation();
}

void cvWindow::WMSaveSettings(TMessage&)
{
    int result;
    {
        // The inner block ends the wait cursor before the message box comes up.
        cvWaitCursor wait;
        result = cvDiskIO().cvSaveAll();
    }
    // Only a complete success is confirmed here; any other result ends without a message from this
    // method.
    if (result == 0)
        cvMessage().cvShowMessage(1555, 1556, MB_OK | MB_ICONINFORMATION);
}

void cvWindow::WMExitCorvane(TMessage&) { cvServices().cvExitCorvane(); }

void cvWindow::WMDesktopSettings(TMessage&)
{
    cvDTSettingsDlg settings(this, "DesktopSettings");
    settings.Execute();
}

void cvWindow::WMAccessRights(TMessage&)
{
    // Climbs from this window to the one without a parent, which is passed along with this window.
    HWND main = HWindow;
    for (HWND up = GetParent(main); up != nullptr; up = GetParent(up))
        main = up;
    cvRunAccessRights(this, GetApplication(), main);
}

// ---------------------------------------------------------------- windows

void cvWindow::WMCascade(TMessage& msg)
{
    // Arranging is the topmost window's work, since its client area is the space to fill; the
    // others pass the command up.
    if (HWND owner = GetParent(HWindow)) {
        SendMessage(owner, msg.Message, msg.WParam, msg.LParam);
        return;
    }
    const RECT area = ScreenClientArea(HWindow);
    // The offset from one window to the next follows the height of a caption, so the captions
    // behind stay in view: a caption of 20 and a frame of 4 give 22.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXFRAME) - 2;
    const std::vector<HWND> windows = OpenFolderWindows(HWindow);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const RECT r = cvCascadeRect(area, step, static_cast<int>(i));
        PlaceAndFocus(windows[i], r);
    }
}

void cvWindow::WMTile(TMessage& msg)
{
    if (HWND owner = GetParent(HWindow)) {
        SendMessage(owner, msg.Message, msg.WParam, msg.LParam);
        return;
    }
    const std::vector<HWND> windows = OpenFolderWindows(HWindow);
    // One rectangle is asked for each window, and the loop pairs them by position, so cvTileRects
    // must return at least as many as it was asked for.
    const std::vector<RECT> places = cvTileRects(ScreenClientArea(HWindow), static_cast<int>(windows.size()));
    for (std::size_t i = 0; i < windows.size(); ++i)
        PlaceAndFocus(windows[i], places[i]);
}

void cvWindow::WMAlignIcons(TMessage&)
{
    if (GtNumSelDtls() < 2) {
        cvMessage().cvShowMessage(875, 882, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Measures the band around the selection before it is shown. UpdateWindow then paints at once,
    // so the band is on screen before the dialog opens.
    CalcSelectRectangle();
    StAlignmentShown(1);
    InvalidateRect(HWindow, nullptr, FALSE);
    UpdateWindow(HWindow);
    // Stays -1 unless the dialog sets it, and a negative choice moves nothing.
    std::int16_t choice = -1;
    {
        AlignIconsDlg dialog(this, choice);
        dialog.Execute();
    }
    StAlignmentShown(0);
    // A copy, because moving the icons changes what they span. Each icon must be lined up with the
    // original band, and that is also the area to clean afterwards.
    const RECT band = GtSelectRectangle();
    if (choice >= 0)
        AlignSelection(choice, band);
    // Grown a little on every side so that the marks drawn around the band are erased too, also
    // after a cancel: 10,10,100,60 becomes 9,9,102,62.
    RECT dirty = band;
    dirty.left -= 1;
    dirty.top -= 1;
    dirty.right += 2;
    dirty.bottom += 2;
    InvalidateRect(HWindow, &dirty, TRUE);
    // The icons may have moved, so the stored rectangle is measured anew.
    CalcSelectRectangle();
}

// Moves each selected icon to the chosen line of the band, keeping its
// other coordinate; the stored positions follow and the contents are
// sorted again.
void cvWindow::AlignSelection(int choice, const RECT& band)
{
    for (int i = 0; i < GtNumSelDtls(); ++i) {
        cvVisibleIcon* icon = GtSelection().GtDetail(i)->icon;
        if (icon == nullptr)
            continue;
        RECT r;
        // The window's rectangle is in screen coordinates, but a child window is moved in its
        // parent's client coordinates, so the corner is converted first. Width and height are the
        // same in both.
        GetWindowRect(icon->HWindow, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(HWindow, &topLeft);
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        const POINT to = cvAlignedPlace(choice, band, RECT{topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h});
        MoveWindow(icon->HWindow, to.x, to.y, w, h, TRUE);
        cvCommonIcon* object = icon->GtObject();
        // The folder stores positions in its whole, scrollable area, so the scroll offset is
        // added: client x 40 with the window scrolled by 200 is stored as 240. The old entry goes
        // first, or the object would be listed twice.
        folder->DelFolderDetail(object, 0);
        folder->AddFolderDetail(to.x + folder->GtScrollXPos(), to.y + folder->GtScrollYPos(), object);
    }
    // Once after the loop is enough, as the loop goes by the selection and not by the folder's
    // order.
    folder->ReSortDetails();
}

// ---------------------------------------------------------------- help and About

void cvWindow::WMHelpContents(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTENTS, 0); }
void cvWindow::WMHelpOnHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_HELPONHELP, 0); }

void cvWindow::WMAbout(TMessage&)
{
    cvAboutDlg about(this);
    about.Execute();
}

// ---------------------------------------------------------------- still to come

// Printing and the alias list window are not part of this build yet; their
// commands answer as a cancelled dialog does.
void cvWindow::WMPrint(TMessage&) {}
void cvWindow::WMAliasList(TMessage&) {}
