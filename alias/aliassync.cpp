/*
 * Brings the folder that shows an alias list into line with the list's current entries. The first
 * pass replaces the aliases already there with fresh copies, or drops them when their entry is
 * gone; the second adds aliases for entries that have none. The ids noted in the first pass keep
 * the second from adding duplicates. Changes go through one helper that also handles an open
 * window.
 */
#include "alias/aliassync.h"

#include "alias/aliasobj.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "objects/cvfolder.h"
#include "objects/kindfactory.h"
#include "windows/iconwind.h"
#include "windows/visicon.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && strcasecmp(a, b) == 0; }

cvCommonIcon* EntryOf(cvFolderIcon& list, int aliasId)
{
    // Entry and alias ids have opposite signs: alias 3 belongs to entry -3.
    for (int i = 0; i < list.GtNumFldrDtls(); ++i)
        if (cvCommonIcon* entry = list.GtDetailIcon(i); entry != nullptr && entry->GtAliasId() == -aliasId)
            return entry;
    return nullptr;
}

// The folder and, when one is open, its window, kept in step.
class ShownFolder {
public:
    explicit ShownFolder(cvFolderIcon& f) : folder(f)
    {
        // The window stays null when none is open or it is of another class, and the methods then
        // work on the folder alone.
        if (HWND shown = cvFolderIcon::AlreadyOpenAs(f.GtFolderNum()))
            window = dynamic_cast<cvIconWindow*>(TWindow::FromHandle(shown));
    }
    void Remove(cvCommonIcon* object)
    {
        // The icon has to go before the object it shows is deleted by the last line.
        if (window != nullptr)
            if (cvVisibleIcon* icon = window->IconOf(object)) {
                window->DeselectAnIcon(icon, 0);
                window->DelVisibleIcon(icon);
            }
        folder.DelFolderDetail(object, 1);
    }
    void Add(cvCommonIcon* object, int x, int y)
    {
        // An x of -1 means that no place is given.
        if (window != nullptr && window->HWindow != nullptr)
            window->AddWindowDtl(object, 0, x, y, 0, 1);
        else if (x == -1)
            folder.AddFolderDetail(object);
        else
            folder.AddFolderDetail(x, y, object);
    }
    void Redraw()
    {
        if (window != nullptr && window->HWindow != nullptr)
            InvalidateRect(window->HWindow, nullptr, TRUE);
    }

private:
    cvFolderIcon& folder;
    cvIconWindow* window = nullptr;
};

} // namespace

cvFolderIcon* cvFindAttachedFolder(const char* listName)
{
    if (cvGlobal::MainFolder == nullptr || listName == nullptr)
        return nullptr;
    for (cvFolderIcon* folder : cvFolderTree(*cvGlobal::MainFolder, true))
        if (SameName(folder->GtAliasName(), listName))
            return folder;
    return nullptr;
}

void cvUpdateAttachedFolder(const char* listName, cvFolderIcon& list)
{
    cvFolderIcon* folder = cvFindAttachedFolder(listName);
    if (folder == nullptr)
        return;
    ShownFolder shown(*folder);
    // The folder's own spelling, which may differ from listName in letter case, goes into the new
    // aliases.
    const char* name = folder->GtAliasName();
    struct Alias {
        cvCommonIcon* object;
        int x, y;
    };
    // Collected beforehand, because the next loop removes and adds details of the folder while it
    // runs.
    std::vector<Alias> aliases;
    for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
        if (const cvFolderDetails* d = folder->GtFolderDetail(i);
            d != nullptr && d->object != nullptr && d->object->GtIsIconAlias() &&
            SameName(d->object->GtAliasListName(), listName))
            aliases.push_back({d->object, d->x, d->y});

    std::vector<int> shownIds;
    for (const Alias& a : aliases) {
        const int id = a.object->GtAliasId();
        cvCommonIcon* entry = EntryOf(list, id);
        // One removed from view or being dragged is left as it is.
        if (entry != nullptr && a.object->IsIconHidden()) {
            // Without this the second pass would add another alias beside the hidden one.
            shownIds.push_back(id);
            continue;
        }
        // The old alias supplies the caption and picture, so the copy must be made before Remove
        // deletes it.
        cvCommonIcon* fresh = entry != nullptr ? cvNewAliasObject(*entry, *a.object, name, id) : nullptr;
        shown.Remove(a.object);
        // If the copy failed, the id is not noted and the second pass tries again, using the
        // entry's own look.
        if (fresh != nullptr) {
            shown.Add(fresh, a.x, a.y);
            shownIds.push_back(id);
        }
    }
    for (int i = 0; i < list.GtNumFldrDtls(); ++i) {
        cvCommonIcon* entry = list.GtDetailIcon(i);
        // Entry -3 gives 3. A null entry gives 0, and the test for id <= 0 then skips it before
        // entry is used.
        const int id = entry != nullptr ? -entry->GtAliasId() : 0;
        if (id <= 0 || entry->GtIconType() == cvFolderType ||
            std::find(shownIds.begin(), shownIds.end(), id) != shownIds.end())
            continue;
        if (cvCommonIcon* alias = cvNewAliasObject(*entry, *entry, name, id)) {
            alias->StIconDisplayMode(cvModeNormal);
            shown.Add(alias, -1, -1);
        }
    }
    shown.Redraw();
}
