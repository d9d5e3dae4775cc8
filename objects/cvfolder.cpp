/*
 * Owns the objects placed in a folder and keeps a class-wide table of known folders, sorted by
 * number, with each one's window and parent. Folders are built new, copied, moved, read or made as
 * an alias; objects enter through AddFolderDetail, and destruction empties the whole tree below
 * through FlushFolderDetail. Folders refer to each other in the table by number, so a parent's
 * window takes two lookups. The table and both counters are shared by all folders, and
 * PdResetFolders sets them back together.
 */
#include "objects/cvfolder.h"

#include "core/cvdiskio.h"
#include "look/cvicoinf.h"
#include "objects/kindfactory.h"
#include "objects/objmsgs.h"
#include "platform/owl/window.h"
#include "platform/win/user.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace {

// Raises each coordinate on its own: {0, 5} becomes {1, 5}.
POINT AtLeastOne(POINT p) { return POINT{std::max(p.x, 1), std::max(p.y, 1)}; }

} // namespace

cvOpenFolderArray cvFolderIcon::openfldrs;
std::int32_t cvFolderIcon::nextdetlid = 7;
// Number 1 belongs to the main folder, so new numbers start at 2. PdResetFolders repeats this
// value and the 7 above; change them together.
std::int32_t cvFolderIcon::cvNextFolderNumber = 2;

// ---------------------------------------------------------------- cvOpenFolderDtl

cvOpenFolderDtl::cvOpenFolderDtl(std::int32_t folderNumber, HWND window, std::int32_t parentNumber)
    : foldernum(folderNumber), window(window), parentnum(parentNumber)
{
}

int cvOpenFolderDtl::isEqual(const Object& other) const
{
    // The cast is unchecked, so the table may hold nothing but cvOpenFolderDtl entries.
    return foldernum == static_cast<const cvOpenFolderDtl&>(other).foldernum;
}

int cvOpenFolderDtl::isLessThan(const Object& other) const
{
    return foldernum < static_cast<const cvOpenFolderDtl&>(other).foldernum;
}

// The base class takes the highest and lowest index: capacity 10 gives 0 to 9.
cvOpenFolderArray::cvOpenFolderArray(int capacity, int delta) : SortedArray(capacity - 1, 0, delta) {}

// Relies on ascending numbers: a search for 5 in 2, 4, 7 stops at 7 and returns null. An entry's
// number must therefore not change while it is in the array.
cvOpenFolderDtl* cvOpenFolderArray::FindEntry(std::int32_t folderNumber) const
{
    for (int i = 0; i < getItemsInContainer(); ++i) {
        cvOpenFolderDtl* entry = GtEntry(i);
        if (entry->foldernum == folderNumber)
            return entry;
        if (entry->foldernum > folderNumber)
            break;  // sorted: passed it
    }
    return nullptr;
}

// ---------------------------------------------------------------- construction

cvFolderIcon::cvFolderIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* title,
                           std::int32_t folderNumber, POINT space, COLORREF colour,
                           const char* const* animationNames, int animationCount)
    : cvCommonIcon(parent, id, imageName, title, animationNames, animationCount),
      foldernum(folderNumber),
      space(AtLeastOne(space)),
      foldercolor(colour),
      contents(new (std::nothrow) cvFoldDetlArray(10, 10))
{
    StIconType(cvFolderType);
    StIconLookStatus(0, DefaultLookOf(cvFolderType));
    if (!contents) {
        InvalidateObject();
        return;
    }

    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    if (parent != nullptr && parent->HWindow != nullptr) {
        RECT r{};
        GetWindowRect(parent->HWindow, &r);
        // The parent's size, capped at four fifths of the screen: on a screen 1000 wide, a parent
        // of 900 gives 800 and one of 600 stays 600.
        lastopensize = POINT{std::min(r.right - r.left, screenW * 4 / 5), std::min(r.bottom - r.top, screenH * 4 / 5)};
        // A point one caption height to the right of the parent's client origin, then converted to
        // screen coordinates: with a caption height of 20 and a client origin at (100, 80), the
        // window opens at (120, 80).
        POINT at{GetSystemMetrics(SM_CYCAPTION), 0};
        ClientToScreen(parent->HWindow, &at);
        lastopenpos = at;
    } else {
        lastopensize = POINT{screenW * 4 / 5, screenH * 4 / 5};
        // Centres the window: a 1000 by 500 screen gives a size of 800 by 400 at (100, 50).
        lastopenpos = POINT{(screenW - lastopensize.x) / 2, (screenH - lastopensize.y) / 2};
    }
}

// Look, geometry and scroll state are copied either way; move decides only about number, alias
// names and contents. After a move source still carries the same number but has no contents array,
// so its destructor deletes none of the moved objects.
cvFolderIcon::cvFolderIcon(std::int32_t id, cvFolderIcon& source, int move)
    : cvCommonIcon(id, source, nullptr, 0),
      space(source.space),
      foldercolor(source.foldercolor),
      lastopenpos(source.lastopenpos),
      lastopensize(source.lastopensize),
      scrollx(source.scrollx),
      scrolly(source.scrolly),
      openstatus(source.openstatus)
{
    StIconType(cvFolderType);
    if (move) {
        foldernum = source.foldernum;
        aliasname = std::move(source.aliasname);
        loadedaliasname = std::move(source.loadedaliasname);
        contents = source.HandOverContents();
        if (!contents)
            contents.reset(new (std::nothrow) cvFoldDetlArray(10, 10));
        // Null here means that source had no array to give and a new one could not be allocated.
        if (!contents) {
            InvalidateObject();
            return;
        }
        // The table is keyed by number and stays correct after a move; only the folder pointer
        // held by the window has to change. By now the contents are in place.
        if (HWND window = AlreadyOpenAs(foldernum))
            SendSetNewFolderPtr(window, this);
        return;
    }
    // The number must be set before CopyContentsOf, which enters it as the parent of copied
    // sub-folders.
    foldernum = GtNextFolderNum();
    contents.reset(new (std::nothrow) cvFoldDetlArray(10, 10));
    if (!contents) {
        InvalidateObject();
        return;
    }
    CopyContentsOf(source);
}

cvFolderIcon::cvFolderIcon(std::int32_t id, const cvFolderIcon& source)
    : cvFolderIcon(id, const_cast<cvFolderIcon&>(source), 0)  // a copy only reads source
{
}

cvFolderIcon::cvFolderIcon(std::int32_t id, HFILE file, AliasStartArray* aliasStart)
    : cvFolderIcon(id, file, aliasStart, cvDiskIO::cvGetFileVersion())
{
}

cvFolderIcon::cvFolderIcon(std::int32_t id, HFILE file, AliasStartArray* aliasStart, int fileVersion)
    : cvCommonIcon(id, file, fileVersion), contents(new (std::nothrow) cvFoldDetlArray(10, 10))
{
    // The order matters: the body is read only after a valid common part and with a contents array
    // in place. A folder that fails here is never entered in aliasStart.
    if (!AmIValid() || !contents || cvRead(file, fileVersion) != 0) {
        InvalidateObject();
        return;
    }
    if (aliasname != nullptr && aliasStart != nullptr)
        cvEnterFolderAliasList(*aliasStart, aliasname->GtTextPtr(), this);
}

cvFolderIcon::cvFolderIcon(std::int32_t id, const cvFolderIcon& source, const cvCommonIcon& aliasObject,
                           const char* aliasListName, int aliasId)
    : cvCommonIcon(id, aliasObject, aliasListName, aliasId),
      foldernum(GtNextFolderNum()),
      space(source.space),
      foldercolor(source.foldercolor),
      lastopenpos(source.lastopenpos),
      lastopensize(source.lastopensize),
      contents(new (std::nothrow) cvFoldDetlArray(10, 10)),
      scrollx(source.scrollx),
      scrolly(source.scrolly),
      openstatus(source.openstatus)
{
    // The contents of source are not copied; the alias form starts with an empty array.
    if (!contents)
        InvalidateObject();
}

void cvFolderIcon::CopyContentsOf(const cvFolderIcon& source)
{
    if (!source.contents)
        return;
    for (int i = 0; i < source.contents->getItemsInContainer(); ++i) {
        cvCommonIcon* original = source.contents->GtDetail(i)->object;
        cvCommonIcon* copy = cvCopyDesktopObject(*original, GtNextDtlId());
        // An object that cannot be copied is left out and the loop goes on, so the copy may hold
        // fewer objects than source.
        if (copy == nullptr)
            continue;
        if (!copy->AmIValid()) {
            delete copy;
            continue;
        }
        // Enters the copied sub-folder as known, with no window yet and this folder as its parent.
        if (auto* folder = cvAsSubFolder(copy))
            OpenFolderAs(folder->GtFolderNum(), nullptr, foldernum);
        AddFolderDetail(copy);
    }
}

// The qualified call makes plain that no derived override runs during destruction.
cvFolderIcon::~cvFolderIcon() { cvFolderIcon::FlushFolderDetail(); }

// ---------------------------------------------------------------- virtual operations

int cvFolderIcon::GtDoesReceive() { return 1; }

int cvFolderIcon::GtDoesConsume() { return 1; }

void cvFolderIcon::OpenIcon() {}

void cvFolderIcon::IconInformation() {}

int cvFolderIcon::IconProperties() { return IconProperties(0); }

int cvFolderIcon::IconProperties(int /*page*/)
{
    // the folder properties dialog belongs to the folder windows; until it
    // is there, nothing is confirmed
    return -1;
}

POINT cvFolderIcon::AddFolderDetail(cvCommonIcon* object)
{
    POINT place{2, 2};
    // The count is taken before the object is added, so the search covers the existing entries and
    // not the object itself. In an empty folder the place stays (2, 2).
    if (GtNumFldrDtls() > 0)
        FindAvailablePlace(place, cvBoxOf(*object), GtNumFldrDtls(), -1);
    return AddFolderDetail(place.x, place.y, object);
}

POINT cvFolderIcon::AddFolderDetail(int x, int y, cvCommonIcon* object)
{
    // A move leaves the folder without an array; adding an object gives it a new one.
    if (!contents)
        contents.reset(new (std::nothrow) cvFoldDetlArray(10, 10));
    if (contents) {
        if (auto* detail = new (std::nothrow) cvFolderDetails(x, y, object))
            contents->add(*detail);
    }
    return POINT{x, y};
}

void cvFolderIcon::DelFolderDetail(cvCommonIcon* object, int del)
{
    if (!contents)
        return;
    for (int i = 0; i < contents->getItemsInContainer(); ++i) {
        if (contents->GtDetail(i)->object == object) {
            // Deletes the detail record only. With del 0 the object lives on and its ownership
            // passes to the caller.
            contents->detach(i, TShouldDelete::Delete);
            if (del)
                delete object;
            return;
        }
    }
}

void cvFolderIcon::FlushFolderDetail()
{
    // Walked without recursion: damaged files can nest folders very deep.
    std::vector<cvFolderIcon*> folders = cvFolderTree(*this, false);
    // Goes backwards so that the deepest folders are emptied first. If this folder holds A and A
    // holds B, the order is B, A, this folder; when A is then deleted, its own destructor finds
    // nothing left, and the calls do not nest with the depth of the tree.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        cvFoldDetlArray* list = (*it)->contents.get();
        if (!list)
            continue;
        // sub-folders come later in the walk, so they are empty by now
        for (int i = 0; i < list->getItemsInContainer(); ++i)
            delete list->GtDetail(i)->object;
        // Until this flush the records still point at the deleted objects, so nothing may read the
        // list in between.
        list->flush(TShouldDelete::Delete);
    }
}

// ---------------------------------------------------------------- accessors

void cvFolderIcon::StFolderSpace(POINT value) { space = AtLeastOne(value); }

const char* cvFolderIcon::GtAliasName() const { return aliasname ? aliasname->GtTextPtr() : nullptr; }

const char* cvFolderIcon::GtLoadedAliasName() const
{
    return loadedaliasname ? loadedaliasname->GtTextPtr() : nullptr;
}

void cvFolderIcon::StAliasName(const char* name)
{
    if (name == nullptr || *name == '\0') {
        aliasname.reset();
        return;
    }
    if (!aliasname)
        aliasname.reset(new (std::nothrow) cvText());
    if (aliasname)
        aliasname->StTextStr(name);
}

int cvFolderIcon::GtNumFldrDtls() const { return contents ? contents->getItemsInContainer() : 0; }

cvFolderDetails* cvFolderIcon::GtFolderDetail(int index) const
{
    if (!contents || index < 0 || index >= contents->getItemsInContainer())
        return nullptr;
    return contents->GtDetail(index);
}

cvCommonIcon* cvFolderIcon::GtDetailIcon(int index) const
{
    cvFolderDetails* detail = GtFolderDetail(index);
    return detail ? detail->object : nullptr;
}

std::unique_ptr<ContainerIterator> cvFolderIcon::GtInitIterator() const
{
    return contents ? contents->initIterator() : nullptr;
}

int cvFolderIcon::GtNumActiveDtls() const
{
    int active = 0;
    // Without an array the count is 0, so contents is not dereferenced.
    for (int i = 0; i < GtNumFldrDtls(); ++i)
        if (!contents->GtDetail(i)->object->IsIconRemoved())
            ++active;
    return active;
}

// ---------------------------------------------------------------- known folders

void cvFolderIcon::OpenFolderAs(std::int32_t folderNumber, HWND window, std::int32_t parentNumber)
{
    if (cvOpenFolderDtl* entry = openfldrs.FindEntry(folderNumber)) {
        // The window is overwritten even with null, which marks the folder as known but not shown.
        // A parent of 0 leaves the stored one alone: (5, null, 0) clears the window of folder 5
        // and keeps its parent.
        entry->window = window;
        if (parentNumber != 0)
            entry->parentnum = parentNumber;
        return;
    }
    if (auto* entry = new (std::nothrow) cvOpenFolderDtl(folderNumber, window, parentNumber))
        openfldrs.add(*entry);
}

HWND cvFolderIcon::AlreadyOpenAs(std::int32_t folderNumber)
{
    cvOpenFolderDtl* entry = openfldrs.FindEntry(folderNumber);
    // Null covers two cases: an unknown folder and a known one without a window.
    return entry ? entry->window : nullptr;
}

std::int32_t cvFolderIcon::FolderOnParentNumber(std::int32_t folderNumber)
{
    cvOpenFolderDtl* entry = openfldrs.FindEntry(folderNumber);
    return entry ? entry->parentnum : 0;
}

HWND cvFolderIcon::FolderOnParentWindow(std::int32_t folderNumber)
{
    // If folder 5 lies in folder 3, the first lookup gives 3 and the second the window of 3. An
    // unknown parent gives 0, which is looked up like any other number.
    return AlreadyOpenAs(FolderOnParentNumber(folderNumber));
}

// Steps through the shown folders in number order and wraps at the end. With windows for 2, 5 and
// 9, forward from 5 gives 9 and forward from 9 gives 2; backward from 2 gives 9. The wrap
// candidate is not compared with this folder, so its own window comes back when it is the only
// one.
HWND cvFolderIcon::FindNextWindow(int forward) const
{
    const cvOpenFolderDtl* next = nullptr;  // nearest beyond this folder
    const cvOpenFolderDtl* wrap = nullptr;  // the far end, when none lies beyond
    for (int i = 0; i < openfldrs.getItemsInContainer(); ++i) {
        const cvOpenFolderDtl* entry = openfldrs.GtEntry(i);
        if (entry->window == nullptr)
            continue;
        if (forward) {
            if (entry->foldernum > foldernum && (!next || entry->foldernum < next->foldernum))
                next = entry;
            if (!wrap || entry->foldernum < wrap->foldernum)
                wrap = entry;
        } else {
            if (entry->foldernum < foldernum && (!next || entry->foldernum > next->foldernum))
                next = entry;
            if (!wrap || entry->foldernum > wrap->foldernum)
                wrap = entry;
        }
    }
    if (next)
        return next->window;
    return wrap ? wrap->window : nullptr;
}

std::int32_t cvFolderIcon::GtNextFolderNum()
{
    // The counter stops at the largest value and does not overflow; from then on each call
    // searches the table for a gap.
    if (cvNextFolderNumber < std::numeric_limits<std::int32_t>::max())
        return cvNextFolderNumber++;
    // Needs the table's ascending order. With 1, 2, 3 and 6 known, 1 is passed over, 2 and 3 raise
    // free to 4, and 6 ends the search with 4.
    std::int32_t free = 2;
    for (int i = 0; i < openfldrs.getItemsInContainer(); ++i) {
        const std::int32_t known = openfldrs.GtEntry(i)->foldernum;
        if (known == free)
            ++free;
        else if (known > free)
            break;
    }
    // Entered at once, because the next search would otherwise find the same gap again.
    OpenFolderAs(free, nullptr, 0);
    return free;
}

void cvFolderIcon::PdResetFolders()
{
    // Deletes the table entries, not the folder icons. Icons still alive keep their numbers, which
    // the restarted counter can hand out again.
    openfldrs.flush(TShouldDelete::Delete);
    nextdetlid = 7;
    cvNextFolderNumber = 2;
}
