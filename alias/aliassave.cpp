/*
 * Reads alias list files and saves them while other desktops may be saving the same list. A save
 * takes the list's lock, reads the file again when edits are given, merges both sides into a new
 * folder, and writes that to a staging file which then replaces the list. The merge copies this
 * desktop's entries and moves the file's, and the caller's owner, managers and next id change only
 * once the write has succeeded.
 */
#include "alias/aliassave.h"

#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/recordio.h"
#include "objects/cvfolder.h"
#include "objects/kindfactory.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

std::string DeskDir() { return cvDeskText::WithBackslash(cvDeskText::Str(cvGlobal::DeskDir)); }

// The list name without its extension.
std::string Stem(const char* name)
{
    std::string stem = name;
    // Cuts at the first dot, so "team.als" gives "team".
    return stem.substr(0, stem.find('.'));
}

// The object still belongs to the folder it was found in; x and y are its place there.
struct Entry {
    cvCommonIcon* object;
    int x, y;
};

// Returns a snapshot, so the folder's details can be moved or deleted while the result is walked.
std::vector<Entry> EntriesOf(const cvFolderIcon& list)
{
    std::vector<Entry> entries;
    for (int i = 0; i < list.GtNumFldrDtls(); ++i)
        if (const cvFolderDetails* d = list.GtFolderDetail(i); d != nullptr && d->object != nullptr)
            entries.push_back({d->object, d->x, d->y});
    return entries;
}

// The lock of one list's saves, held while this lives.
class ListLock {
public:
    // Tries twice at most: a stale lock file is removed and the create repeated. If that fails
    // too, the lock stays unheld and the save reports locked.
    explicit ListLock(const char* name) : path(DeskDir() + Stem(name) + ".LCK")
    {
        held = Take();
        if (!held && IsStale()) {
            _unlink(path.c_str());
            held = Take();
        }
    }
    ~ListLock()
    {
        // Without this test a refused save would delete the lock of the desktop that holds it.
        if (held)
            _unlink(path.c_str());
    }
    // A copy would remove the lock file when it is destroyed, while the save is still running.
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool Held() const { return held; }

private:
    bool Take()
    {
        // The lock rests on this create failing when the file already exists.
        const HFILE file = PdCreateNewFile(path.c_str());
        if (file == HFILE_ERROR)
            return false;
        cvWriteInt32(file, static_cast<std::int32_t>(std::time(nullptr)));
        _lclose(file);
        return true;
    }
    // A lock whose time cannot be read was cut off while it was taken.
    bool IsStale() const
    {
        const HFILE file = _lopen(path.c_str(), READ);
        // A lock file that cannot be opened counts as fresh, so the save gives up even if the
        // holder has just removed it.
        if (file == HFILE_ERROR)
            return false;
        std::int32_t taken = 0;
        const bool read = cvReadInt32(file, taken);
        _lclose(file);
        // With the limit of 120, a lock taken at 1000 is still respected at 1120 and stale at
        // 1121. A time more than 120 seconds ahead is stale too; a lock written under a fast clock
        // would otherwise block saves until that time had passed.
        return !read || std::time(nullptr) - taken > cvAliasLockStale || taken > std::time(nullptr) + cvAliasLockStale;
    }

    std::string path;
    bool held = false;
};

// Moves an entry into folder at (x, y).
void MoveInto(cvFolderIcon& from, cvFolderIcon& to, const Entry& e)
{
    // The 0 detaches the object without deleting it, as it lives on in the target folder.
    from.DelFolderDetail(e.object, 0);
    to.AddFolderDetail(e.x, e.y, e.object);
}

// Merges this desktop's edits of mine into the list as the file holds it
// (onDisk, emptied by the merge) into merged.
void Merge(const cvAliasEdits& edits, cvAliasListData& mine, cvAliasListData& onDisk, cvFolderIcon& merged)
{
    // Entries leave this map as they are matched, so the rest are those the first loop did not
    // settle. If the file repeats an id, the first entry counts.
    std::map<int, Entry> disk;
    for (const Entry& e : EntriesOf(*onDisk.list))
        disk.emplace(e.object->GtAliasId(), e);

    std::vector<cvCommonIcon*> added;
    int lowest = 0;
    for (const Entry& e : EntriesOf(*mine.list)) {
        const int id = e.object->GtAliasId();
        // An id not in read was added here, and another desktop may have used the same number
        // since. Such an entry therefore never replaces the file's entry of that id.
        const bool known = edits.read.count(id) != 0;
        const auto there = disk.find(id);
        // When the entry is gone from the file, another desktop removed it, and with no change
        // here the removal stands. An entry modified here goes on below and is written back even
        // then.
        if (known && edits.modified.count(id) == 0) {
            // Unchanged here: the file's version, wherever this desktop put it.
            if (there == disk.end())
                continue;
            MoveInto(*onDisk.list, merged, {there->second.object, e.x, e.y});
            disk.erase(there);
            lowest = std::min(lowest, id);
            continue;
        }
        // Copied, because the caller's list must keep its own object in case the write fails. If
        // copying a known entry fails, the file's version is still in the map and the last loop
        // keeps it.
        cvCommonIcon* copy = cvCopyDesktopObject(*e.object, cvFolderIcon::GtNextDtlId());
        if (copy == nullptr || !copy->AmIValid()) {
            delete copy;
            continue;
        }
        copy->StIconDisplayMode(cvModeNormal);
        merged.AddFolderDetail(e.x, e.y, copy);
        if (known) {
            if (there != disk.end()) {
                // A change made here wins over the file's version, which is deleted and not just
                // detached.
                onDisk.list->DelFolderDetail(there->second.object, 1);
                disk.erase(there);
            }
            lowest = std::min(lowest, id);
        } else {
            added.push_back(copy);
        }
    }
    // What other desktops added or kept, unless this one removed it.
    for (const auto& [id, e] : disk) {
        // A deletion here wins even over another desktop's change to the entry. The object stays
        // in onDisk, which the caller empties.
        if (edits.deleted.count(id) != 0)
            continue;
        MoveInto(*onDisk.list, merged, e);
        lowest = std::min(lowest, id);
    }
    // Ids count down. With a file counter of -4 and a lowest kept id of -3, next is min(-4, -4) =
    // -4; two added entries get -4 and -5, and nextid becomes -6. Taking the lower value keeps ids
    // unique even if the file's counter lags behind its entries.
    std::int32_t next = std::min<std::int32_t>(onDisk.nextid, lowest - 1);
    for (cvCommonIcon* object : added)
        object->StAliasId(next--);
    mine.nextid = next;
    // Owner and managers are not merged one by one: either this desktop's set is written or the
    // file's.
    if (!edits.managers) {
        mine.owner = onDisk.owner;
        mine.managers->flush(TShouldDelete::Delete);
        for (int i = 0; i < onDisk.managers->cvGetTotal(); ++i)
            if (const cvManagerDetail* m = onDisk.managers->GtManager(i))
                mine.managers->add(*new cvManagerDetail(m->GtName().GtTextPtr(), m->CanCreate(), m->CanModify(),
                                                        m->CanDelete()));
    }
}

// Writes data under a new name and puts it in place: 0 or -1.
int WriteReplacing(const char* name, const cvAliasListData& data, cvFolderIcon& list)
{
    const std::string dir = DeskDir();
    const std::string staged = dir + Stem(name) + ".ALT", final = dir + name;
    // The lock is held: a file under the staging name is a save's that
    // stopped.
    if (PdNameExists(staged.c_str()))
        _unlink(staged.c_str());
    const HFILE file = PdCreateNewFile(staged.c_str());
    if (file == HFILE_ERROR)
        return -1;
    // The flush must come before the rename, or a power cut could leave the list name on a file
    // whose contents never reached the disk.
    bool ok = cvWriteAliasList(file, data.owner, *data.managers, list, data.nextid) == 0 && PdFlushFile(file);
    // The close comes first in the expression so that it runs even after a failed write; a failed
    // close fails the save.
    ok = _lclose(file) == 0 && ok;
    ok = ok && PdReplaceFile(staged.c_str(), final.c_str()) && PdFlushDirectory(dir.c_str());
    if (!ok)
        _unlink(staged.c_str());
    return ok ? 0 : -1;
}

} // namespace

// Merge takes an id missing from read for an entry added here, so this has to run whenever the
// list was read or saved. After a merged save, pass the merged folder, whose new entries carry
// their final ids.
void cvAliasEdits::Reset(const cvFolderIcon& list)
{
    read.clear();
    for (const Entry& e : EntriesOf(list))
        read.insert(e.object->GtAliasId());
    modified.clear();
    deleted.clear();
    managers = false;
}

std::unique_ptr<cvFolderIcon> cvNewAliasListFolder()
{
    std::unique_ptr<cvFolderIcon> folder(new (std::nothrow) cvFolderIcon(
        nullptr, cvFolderIcon::GtNextDtlId(), nullptr, nullptr, -1, POINT{1, 1}, cvDefaultFolderColor));
    if (folder && !folder->AmIValid())
        folder.reset();
    return folder;
}

// Reads no further than the managers, so damage among the entries does not make it fail.
int cvReadAliasOwner(const char* name, cvText& owner, cvManagerDetailArray* managers)
{
    if (!cvIsAliasListName(name))
        return -1;
    const HFILE file = cvDiskIO().OpenGlobalFile(name, 0);
    if (file == HFILE_ERROR)
        return -1;
    const int result = cvReadAliasManagers(file, &owner, managers);
    _lclose(file);
    return result;
}

int cvReadAliasFile(const char* name, cvAliasListData& data)
{
    // Done before the name check, so old entries are gone whatever the result. The other fields
    // keep their values when the name is refused or the file does not open.
    data.list->FlushFolderDetail();
    if (!cvIsAliasListName(name))
        return -1;
    const HFILE file = cvDiskIO().OpenGlobalFile(name, 0);
    if (file == HFILE_ERROR)
        return -1;
    const int result = cvReadAliasList(file, &data.owner, data.managers, *data.list, &data.nextid);
    _lclose(file);
    return result;
}

cvAliasSaveResult cvSaveAliasFile(const char* name, cvAliasListData& data, const cvAliasEdits* edits,
                                  std::unique_ptr<cvFolderIcon>& merged)
{
    merged.reset();
    if (!cvIsAliasListName(name) || cvGlobal::DeskDir.GtTextStrLen() <= 1)
        return cvAliasSaveResult::failed;
    // Held from before the read until the function returns. Otherwise a save by another desktop
    // between the read and the rename would be overwritten.
    ListLock lock(name);
    if (!lock.Held())
        return cvAliasSaveResult::locked;

    if (edits != nullptr) {
        std::unique_ptr<cvFolderIcon> diskList = cvNewAliasListFolder();
        std::unique_ptr<cvFolderIcon> result = cvNewAliasListFolder();
        cvManagerDetailArray diskManagers;
        cvAliasListData onDisk{cvText(), &diskManagers, diskList.get(), -1};
        if (diskList && result && cvReadAliasFile(name, onDisk) == 0) {
            // Shares data.list, which Merge only reads; managers is pointed at a separate copy
            // before the merge.
            cvAliasListData mergedData{data.owner, &diskManagers, data.list, data.nextid};
            // The merge writes into a copy of data, so a failed write leaves
            // this desktop's list as it was.
            cvManagerDetailArray mergedManagers;
            for (int i = 0; i < data.managers->cvGetTotal(); ++i)
                if (const cvManagerDetail* m = data.managers->GtManager(i))
                    mergedManagers.add(*new cvManagerDetail(m->GtName().GtTextPtr(), m->CanCreate(), m->CanModify(),
                                                            m->CanDelete()));
            mergedData.managers = &mergedManagers;
            Merge(*edits, mergedData, onDisk, *result);
            diskList->FlushFolderDetail();
            if (WriteReplacing(name, mergedData, *result) != 0) {
                result->FlushFolderDetail();
                return cvAliasSaveResult::failed;
            }
            data.owner = mergedData.owner;
            data.nextid = mergedData.nextid;
            data.managers->flush(TShouldDelete::Delete);
            // Both arrays own their items, so each manager is detached before it is added. Index 0
            // is taken every time because the array shrinks.
            while (mergedManagers.cvGetTotal() > 0) {
                cvManagerDetail* m = mergedManagers.GtManager(0);
                mergedManagers.detach(*m, TShouldDelete::NoDelete);
                data.managers->add(*m);
            }
            merged = std::move(result);
            return cvAliasSaveResult::saved;
        }
        if (diskList)
            diskList->FlushFolderDetail();
    }
    return WriteReplacing(name, data, *data.list) == 0 ? cvAliasSaveResult::saved : cvAliasSaveResult::failed;
}
