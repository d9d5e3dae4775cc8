/*
 * Reads and writes the files that hold alias lists. A file has version and time, the owner, the
 * managers, the list's objects and the next id, in that order; cvReadAliasManagers takes the front
 * part and leaves the handle at the objects, from where cvReadAliasList or a folder goes on.
 * Saving goes through cvSaveAliasListFile, which has cvWriteAliasList fill a second file and then
 * puts it in place of the old one, so a failed write leaves the old list alone.
 */
#include "alias/aliaslst.h"

#include "core/dtglob.h"
#include "objects/cvfolder.h"
#include "core/recordio.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace {

// Longest list name accepted, terminator excluded.
constexpr std::size_t kLongestListName = 64;

// Only the name is lowered, so cvAliasListExtension itself has to be in lower case. The extension
// alone is refused: at least one character must stand before it.
bool EndsWithExtension(const char* name, std::size_t length)
{
    const std::size_t ext = std::strlen(cvAliasListExtension);
    if (length <= ext)
        return false;
    for (std::size_t i = 0; i < ext; ++i)
        if (std::tolower(static_cast<unsigned char>(name[length - ext + i])) != cvAliasListExtension[i])
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- managers

cvManagerDetail::cvManagerDetail(const char* name) : name(name) {}

cvManagerDetail::cvManagerDetail(const char* name, int create, int modify, int del)
    : name(name), create(static_cast<std::int16_t>(create)), modify(static_cast<std::int16_t>(modify)),
      del(static_cast<std::int16_t>(del))
{
}

// Reads in the order cvSave writes and stops at the first field that fails; the object is then
// invalid and must be dropped.
cvManagerDetail::cvManagerDetail(HFILE file) : name(file)
{
    if (!name.AmIValid() || !cvReadInt16(file, create) || !cvReadInt16(file, modify) || !cvReadInt16(file, del))
        InvalidateObject();
}

// The name alone decides, so two details with different rights count as equal.
int cvManagerDetail::isEqual(const Object& other) const
{
    return name == static_cast<const cvManagerDetail&>(other).name;
}

int cvManagerDetail::isLessThan(const Object& other) const
{
    return name < static_cast<const cvManagerDetail&>(other).name;
}

std::unique_ptr<char[]> cvManagerDetail::cvGetCopyOfName() const { return std::unique_ptr<char[]>(name.GtCopyOfStr()); }

int cvManagerDetail::cvSave(HFILE file) const
{
    if (name.cvSave(file) != 0)
        return -1;
    return cvWriteInt16(file, create) && cvWriteInt16(file, modify) && cvWriteInt16(file, del) ? 0 : -1;
}

cvManagerDetail* cvManagerDetailArray::FindManager(const char* wanted) const
{
    for (int i = 0; i < cvGetTotal(); ++i)
        if (cvManagerDetail* m = GtManager(i); m != nullptr && m->GtName() == wanted)
            return m;
    return nullptr;
}

// ---------------------------------------------------------------- names

bool cvIsAliasListName(const char* name)
{
    if (name == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > kLongestListName)
        return false;
    // Without drive or directory separators, the name joined to the desk-data directory stays
    // directly inside it.
    if (std::strpbrk(name, ":\\/") != nullptr)
        return false;
    return EndsWithExtension(name, length);
}

// ---------------------------------------------------------------- the file

int cvReadAliasManagers(HFILE file, cvText* owner, cvManagerDetailArray* managers, int* fileVersion)
{
    // Emptied first, so the old managers are gone even when the read fails.
    if (managers != nullptr)
        managers->flush(TShouldDelete::Delete);
    std::int16_t version = 0;
    std::int32_t stamp = 0;
    // A version above CV_FILEVERSION is refused, since its layout is not known here.
    if (!cvReadInt16(file, version) || !cvReadInt32(file, stamp) || version < 0 || version > CV_FILEVERSION)
        return -1;
    if (fileVersion != nullptr)
        *fileVersion = version;

    cvText storedOwner(file);
    if (!storedOwner.AmIValid())
        return -1;
    if (owner != nullptr)
        *owner = std::move(storedOwner);

    std::int16_t count = 0;
    if (!cvReadInt16(file, count) || count < 0)
        return -1;
    // The count is never trusted for an allocation: each record is read
    // before it is kept, so a count larger than the file ends at its end.
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<cvManagerDetail> manager(new (std::nothrow) cvManagerDetail(file));
        if (!manager || !manager->AmIValid())
            return -1;
        // A manager without rights, or one the caller did not ask for, is still read so that the
        // handle moves past it; the unique_ptr then frees it.
        if (managers != nullptr && manager->HasAnyRight())
            managers->add(*manager.release());
    }
    return 0;
}

int cvReadAliasList(HFILE file, cvText* owner, cvManagerDetailArray* managers, cvFolderIcon& list,
                    std::int32_t* nextId)
{
    int version = 0;
    if (cvReadAliasManagers(file, owner, managers, &version) != 0)
        return -1;
    int count = 0;
    // A list resolves no aliases of its own: its entries are the sources.
    if (list.cvReadIconDetails(file, count, nullptr, version) != 0)
        return -1;
    std::int32_t next = 0;
    if (!cvReadInt32(file, next))
        return -1;
    if (nextId != nullptr)
        *nextId = next;
    return 0;
}

// The front is first written as zeros to hold its place and gets the real version and time only
// once everything behind it is written. On success the handle is left at the end of the data. A
// failure in saving the objects returns that call's own code, so callers must test for non-zero,
// not for -1.
int cvWriteAliasList(HFILE file, const cvText& owner, const cvManagerDetailArray& managers, cvFolderIcon& list,
                     std::int32_t nextId)
{
    if (_llseek(file, 0, FILE_BEGIN) != 0 || !cvWriteInt16(file, 0) || !cvWriteInt32(file, 0))
        return -1;
    if (owner.cvSave(file) != 0 || !cvWriteInt16(file, managers.cvGetTotal()))
        return -1;
    // A null entry fails the save, because the count already written would no longer match.
    for (int i = 0; i < managers.cvGetTotal(); ++i)
        if (const cvManagerDetail* m = managers.GtManager(i); m == nullptr || m->cvSave(file) != 0)
            return -1;
    if (const int result = list.cvSaveIconDetails(file, 0); result != 0)
        return result;
    if (!cvWriteInt32(file, nextId))
        return -1;
    const LONG end = _llseek(file, 0, FILE_CURRENT);
    if (end == HFILE_ERROR || _llseek(file, 0, FILE_BEGIN) != 0)
        return -1;
    if (!cvWriteInt16(file, CV_FILEVERSION) || !cvWriteInt32(file, static_cast<std::int32_t>(std::time(nullptr))))
        return -1;
    return _llseek(file, end, FILE_BEGIN) == end ? 0 : -1;
}

int cvSaveAliasListFile(const char* listName, const cvText& owner, const cvManagerDetailArray& managers,
                        cvFolderIcon& list, std::int32_t nextId)
{
    const char* deskDir = cvGlobal::DeskDir.GtTextPtr();
    // An empty directory is refused here, which dir.back() below relies on.
    if (!cvIsAliasListName(listName) || deskDir == nullptr || *deskDir == '\0')
        return -1;
    std::string dir = deskDir;
    if (dir.back() != '\\')
        dir += '\\';
    const std::string final = dir + listName;
    // Never a list name itself: it does not end in the list extension.
    const std::string staged = final + ".new";
    HFILE file = PdCreateNewFile(staged.c_str());
    if (file == HFILE_ERROR && _unlink(staged.c_str()) == 0)  // left by a save that was cut off
        file = PdCreateNewFile(staged.c_str());
    if (file == HFILE_ERROR)
        return -1;
    // Flushed before the replacement, so that the list name does not come to stand for data still
    // in memory.
    bool saved = cvWriteAliasList(file, owner, managers, list, nextId) == 0 && PdFlushFile(file);
    // _lclose stands first in the condition so that the handle is closed after a failed write too.
    saved = _lclose(file) == 0 && saved;
    saved = saved && PdReplaceFile(staged.c_str(), final.c_str()) && PdFlushDirectory(dir.c_str());
    if (!saved)
        _unlink(staged.c_str());
    return saved ? 0 : -1;
}
