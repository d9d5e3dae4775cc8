// A folder's records: the folder body, its contents list, and the contents
// files of a whole folder tree.
#include "objects/cvfolder.h"

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "objects/kindfactory.h"
#include "objects/objmsgs.h"
#include "core/recordio.h"
#include "platform/win/files.h"
#include "platform/win/user.h"

#include <cstring>
#include <limits>
#include <new>
#include <set>

namespace {

// The first file version with the scroll position, open status and alias name.
constexpr int kFolderStateVersion = 110;
constexpr int kOldestVersion = 100;

// Closes a contents file opened or created here when the work is done.
class OwnFile {
public:
    explicit OwnFile(HFILE file) : file_(file) {}
    // A copy would close the same file twice.
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    ~OwnFile()
    {
        if (file_ != HFILE_ERROR)
            _lclose(file_);
    }
    HFILE get() const { return file_; }

private:
    HFILE file_;
};

} // namespace

// ---------------------------------------------------------------- folder record

int cvFolderIcon::OpenStatusToSave() const
{
    // The main folder is stored as open whatever its state. For others the close-all setting drops
    // the open bit but keeps the maximized one, so open plus maximized is stored as maximized
    // alone; a window that is maximized now adds that bit in either case.
    if (foldernum == cvMainFolderNumber)
        return cvFolderOpen;
    int status = openstatus;
    if (cvDesktopSettingFlags().GtCloseAllOnExit())
        status &= cvFolderMaximized;
    if (HWND window = AlreadyOpenAs(foldernum); window != nullptr && IsZoomed(window))
        status |= cvFolderMaximized;
    return status;
}

int cvFolderIcon::cvSave(HFILE file, int mode)
{
    if (int result = cvCommonIcon::cvSave(file, mode); result != 0)
        return result;
    if (GtIsIconAlias())
        return 0;
    const bool hasAlias = aliasname != nullptr && aliasname->GtTextStrLen() > 0;
    // With mode 1 the number is written as -1 and cvRead hands out a new one, so a copy of folder
    // 7 does not meet an existing folder 7 on reading. The chain stops at the first failed write.
    const bool ok = cvWriteInt32(file, mode == 1 ? -1 : foldernum) && cvWriteInt16(file, space.x) &&
                    cvWriteInt16(file, space.y) && cvWriteUInt32(file, foldercolor) &&
                    cvWriteInt16(file, lastopenpos.x) && cvWriteInt16(file, lastopenpos.y) &&
                    cvWriteInt16(file, lastopensize.x) && cvWriteInt16(file, lastopensize.y) &&
                    cvWriteInt32(file, scrollx) && cvWriteInt32(file, scrolly) &&
                    cvWriteInt16(file, OpenStatusToSave()) && cvWriteInt16(file, hasAlias ? 1 : 0);
    if (!ok)
        return -1;
    return hasAlias ? aliasname->cvSave(file) : 0;
}

int cvFolderIcon::cvRead(HFILE file) { return cvRead(file, cvDiskIO::cvGetFileVersion()); }

int cvFolderIcon::cvRead(HFILE file, int fileVersion)
{
    std::int16_t word = 0;
    // The oldest records have one extra word at this point, which is read and dropped.
    if (fileVersion <= kOldestVersion && !cvReadInt16(file, word))
        return -1;
    std::int32_t number = 0;
    if (!cvReadInt32(file, number))
        return -1;
    // Whatever number results, the counter is kept above it: reading 12 while the counter stands
    // at 5 moves it to 13.
    if (number == -1)
        number = GtNextFolderNum();
    // The counter stops at the largest number; new folders then take free
    // numbers below it.
    if (number >= cvNextFolderNumber)
        cvNextFolderNumber = number == std::numeric_limits<std::int32_t>::max() ? number : number + 1;
    foldernum = number;

    std::int16_t sx = 0, sy = 0, px = 0, py = 0, cx = 0, cy = 0;
    std::uint32_t colour = 0;
    if (!cvReadInt16(file, sx) || !cvReadInt16(file, sy) || !cvReadUInt32(file, colour) || !cvReadInt16(file, px) ||
        !cvReadInt16(file, py) || !cvReadInt16(file, cx) || !cvReadInt16(file, cy))
        return -1;
    space = POINT{std::max<int>(sx, 1), std::max<int>(sy, 1)};
    foldercolor = colour;
    lastopenpos = POINT{px, py};
    lastopensize = POINT{cx, cy};

    if (fileVersion >= kFolderStateVersion) {
        std::int16_t status = 0, aliasFlag = 0;
        if (!cvReadInt32(file, scrollx) || !cvReadInt32(file, scrolly) || !cvReadInt16(file, status) ||
            !cvReadInt16(file, aliasFlag))
            return -1;
        openstatus = status;
        // Two copies of the name are kept: aliasname is the current one, loadedaliasname remembers
        // what the file held, so that cvSaveIconDetails can tell when the list has changed. An
        // empty name sets neither.
        if (aliasFlag == 1) {
            auto name = std::unique_ptr<cvText>(new (std::nothrow) cvText(file));
            if (!name || !name->AmIValid())
                return -1;
            if (name->GtTextStrLen() > 0) {
                loadedaliasname.reset(new (std::nothrow) cvText(*name));
                if (!loadedaliasname)
                    return -1;
                aliasname = std::move(name);
            }
        }
    } else {
        scrollx = scrolly = 0;
        openstatus = 0;
        aliasname.reset();
        loadedaliasname.reset();
    }
    // The call is made with 0 as its third argument here; for a sub-folder ReadOneEntry repeats it
    // with the containing folder's number.
    OpenFolderAs(foldernum, nullptr, 0);
    return 0;
}

// ---------------------------------------------------------------- contents list

int cvFolderIcon::cvSaveIconDetails(HFILE file, int mode)
{
    // alias objects of a list the folder no longer shows are left out
    const char* skip = nullptr;
    // If list A was loaded and the folder now names B or none, entries from A are skipped; entries
    // from B are written.
    if (loadedaliasname && loadedaliasname->GtTextStrLen() > 0 &&
        (aliasname == nullptr || !(*aliasname == *loadedaliasname)))
        skip = loadedaliasname->GtTextPtr();
    auto isWritten = [skip](cvCommonIcon& object) {
        if (object.IsIconRemoved())
            return false;
        if (skip && object.GtIsIconAlias()) {
            const char* list = object.GtAliasListName();
            if (list && std::strcmp(list, skip) == 0)
                return false;
        }
        return true;
    };

    // The count stands before the entries, so the contents are walked twice. Both walks use
    // isWritten, or the count would not match what follows.
    int count = 0;
    for (int i = 0; i < GtNumFldrDtls(); ++i)
        if (isWritten(*contents->GtDetail(i)->object))
            ++count;
    // the count is a 16-bit field: more would write a list no reader can follow
    if (count > std::numeric_limits<std::int16_t>::max())
        return -1;
    if (!cvWriteInt16(file, count))
        return -1;
    for (int i = 0; i < GtNumFldrDtls(); ++i) {
        const cvFolderDetails& detail = *contents->GtDetail(i);
        cvCommonIcon& object = *detail.object;
        if (!isWritten(object))
            continue;
        // The type tells ReadOneEntry which record follows, so an alias is marked as such and not
        // by the kind it stands for.
        const int type = object.GtIsIconAlias() ? cvAliasEntryType : object.GtIconType();
        if (!cvWriteInt16(file, detail.x) || !cvWriteInt16(file, detail.y) || !cvWriteInt16(file, type))
            return -1;
        if (int result = object.cvSave(file, mode); result != 0)
            return result;
    }
    return 0;
}

int cvFolderIcon::SaveOwnContents(HFILE file, int mode)
{
    // A file of 0 means that the folder uses a contents file of its own; any other handle is
    // shared, and the lists of the whole tree follow one another in it.
    if (file != 0)
        return cvSaveIconDetails(file, mode);
    HFILE created = HFILE_ERROR;
    if (cvDiskIO().cvCreateFolderFile(foldernum, created) == -1 || created == HFILE_ERROR)
        return -1;
    OwnFile own(created);
    return cvSaveIconDetails(own.get(), mode);
}

int cvFolderIcon::cvSaveDetails(HFILE file, int mode)
{
    // Lists carry no folder number, so in a shared file their order here must be the one in which
    // cvReadDetails visits the folders.
    for (cvFolderIcon* folder : cvFolderTree(*this, true))
        if (int result = folder->SaveOwnContents(file, mode); result != 0)
            return result;
    return 0;
}

int cvFolderIcon::cvReadIconDetails(HFILE file, int& count, AliasStartArray* aliasStart)
{
    return cvReadIconDetails(file, count, aliasStart, cvDiskIO::cvGetFileVersion());
}

int cvFolderIcon::cvReadIconDetails(HFILE file, int& count, AliasStartArray* aliasStart, int fileVersion)
{
    std::int16_t stored = 0;
    count = 0;
    if (!cvReadInt16(file, stored) || stored < 0)
        return -1;
    count = stored;
    // On success count ends as the number of entries kept: 5 stored with 2 aliases dropped gives
    // 3, and the result is still 0.
    for (int i = 0; i < stored; ++i) {
        const int result = ReadOneEntry(file, aliasStart, fileVersion);
        if (result != 0)
            --count;  // an alias entry whose source is gone, or the failed one
        if (result < 0)
            return -1;
    }
    return 0;
}

// Returns 0 when the object was placed, 1 when an alias was dropped and reading can go on, -1 when
// the rest of the list cannot be read.
int cvFolderIcon::ReadOneEntry(HFILE file, AliasStartArray* aliasStart, int fileVersion)
{
    std::int16_t x = 0, y = 0, type = 0;
    if (!cvReadInt16(file, x) || !cvReadInt16(file, y) || !cvReadInt16(file, type))
        return -1;
    const std::int32_t id = GtNextDtlId();

    cvCommonIcon* object = nullptr;
    if (type == cvAliasEntryType) {
        // An alias entry is read as a common part into a temporary, and ReadAliasIcon supplies the
        // real object. The record is read even without aliasStart, so that the file stands at the
        // next entry.
        cvCommonIcon record(id, file, fileVersion);
        if (!record.AmIValid())
            return -1;
        object = aliasStart ? ReadAliasIcon(record, aliasStart) : nullptr;
        if (object == nullptr)
            return 1;  // the list no longer holds it: dropped
    } else {
        // Failure here ends the list: an entry does not store its length, so the next one could
        // not be found.
        object = cvReadDesktopObject(type, id, file, fileVersion, aliasStart);
        if (object == nullptr)
            return -1;
    }
    // The folder does not hold the object yet, so it has to be deleted here.
    if (!object->AmIValid()) {
        delete object;
        return -1;
    }
    if (cvFolderIcon* folder = cvAsSubFolder(object))
        OpenFolderAs(folder->GtFolderNum(), nullptr, foldernum);
    PlaceReadObject(object, x, y);
    return 0;
}

void cvFolderIcon::PlaceReadObject(cvCommonIcon* object, int x, int y)
{
    // An open window is given the object without x and y; the stored position counts only when the
    // folder has no window.
    if (HWND window = AlreadyOpenAs(foldernum)) {
        SendAddWindowDtl(window, IsWindowVisible(window), object);
        return;
    }
    // An x of -1 marks an entry without a stored position; y is not examined.
    if (x == -1)
        AddFolderDetail(object);
    else
        AddFolderDetail(x, y, object);
}

int cvFolderIcon::ReadOwnContents(AliasStartArray* aliasStart, HFILE file)
{
    int count = 0;
    if (file != 0)
        return cvReadIconDetails(file, count, aliasStart);
    HFILE opened = HFILE_ERROR;
    if (cvDiskIO().cvOpenFolderFile(foldernum, opened) == -1 || opened == HFILE_ERROR)
        return -1;
    OwnFile own(opened);
    return cvReadIconDetails(own.get(), count, aliasStart);
}

int cvFolderIcon::cvReadDetails(AliasStartArray* aliasStart, HFILE file)
{
    // Depth first without recursion, and every folder number read once: a
    // damaged contents file that names a folder again (its own, an
    // ancestor's, any other already read) would otherwise never end.
    std::set<std::int32_t> read;
    std::vector<cvFolderIcon*> pending{this};
    while (!pending.empty()) {
        cvFolderIcon* folder = pending.back();
        pending.pop_back();
        if (!read.insert(folder->foldernum).second)
            return -1;
        // The folder may hold sub-folders already. New ones are sorted in among them by place, so
        // an index does not tell them apart, and the pointers present before reading are
        // remembered instead.
        std::set<cvFolderIcon*> before;
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
            if (cvFolderIcon* sub = cvAsSubFolder(folder->GtDetailIcon(i)))
                before.insert(sub);
        if (folder->ReadOwnContents(aliasStart, file) != 0)
            return -1;
        // the sub-folders just read, in contents order, the first one on top
        std::vector<cvFolderIcon*> subFolders;
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
            if (cvFolderIcon* sub = cvAsSubFolder(folder->GtDetailIcon(i)); sub && !before.count(sub))
                subFolders.push_back(sub);
        // Pushed in reverse: for A and B the stack gets B, then A, so A and everything below it is
        // read before B.
        pending.insert(pending.end(), subFolders.rbegin(), subFolders.rend());
    }
    return 0;
}

// ---------------------------------------------------------------- windows

void cvFolderIcon::cvOpenDetails(HWND mainWindow)
{
    // Tests the open bit, so a folder stored as merely maximized stays closed.
    for (cvFolderIcon* folder : cvFolderTree(*this, true))
        if (folder != this && (folder->openstatus & cvFolderOpen))
            SendCreateAFolder(mainWindow, folder);
}
