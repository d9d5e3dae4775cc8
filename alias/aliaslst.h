// Alias list files and their managers.
//
// An alias list is a named set of desktop objects (never folders) kept in
// one file of the desk-data directory and shown by every folder that names
// the list. The file (little-endian):
//   version int16 (400 when written; 0 while being written), time stamp
//   int32, owner (stored cvText), manager count int16, per manager: name
//   (stored cvText), create, modify, delete int16; then the objects as a
//   folder contents list; then the next alias id int32 (-1 for a new list).
// Objects in a list carry negative alias ids; an alias object in a folder
// carries the positive value of its entry's id and the list's name.
//
// List files live in a shared directory and may be damaged: every reader
// checks every field and fails with -1 at the first bad one.
#pragma once

#include "core/cvtext.h"
#include "core/dtmsgs.h"
#include "platform/owl/containers.h"
#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <memory>

class cvFolderIcon;

inline constexpr classType cvManagerDetailClass = firstUserClass + 50;
inline constexpr classType cvManagerDetailArrayClass = firstUserClass + 51;

// The extension every list name ends in.
inline constexpr const char* cvAliasListExtension = ".als";

// One manager of a list: a DMS user code and three rights.
class cvManagerDetail : public Sortable, public virtual ValidObject {
public:
    // A new manager: may create, may not modify or delete.
    explicit cvManagerDetail(const char* name);
    cvManagerDetail(const char* name, int create, int modify, int del);
    // Reads one manager record; invalid at a short or bad field.
    explicit cvManagerDetail(HFILE file);

    classType isA() const override { return cvManagerDetailClass; }
    const char* nameOf() const override { return "cvManagerDetail"; }
    // Equal and ordered by name.
    int isEqual(const Object& other) const override;
    int isLessThan(const Object& other) const override;

    int CanCreate() const { return create != 0; }
    int CanModify() const { return modify != 0; }
    int CanDelete() const { return del != 0; }
    void SetCreate(int on) { create = static_cast<std::int16_t>(on); }
    void SetModify(int on) { modify = static_cast<std::int16_t>(on); }
    void SetDelete(int on) { del = static_cast<std::int16_t>(on); }
    // True when the manager has at least one right.
    bool HasAnyRight() const { return create != 0 || modify != 0 || del != 0; }
    // A new copy of the name for the caller, or null when it is empty.
    std::unique_ptr<char[]> cvGetCopyOfName() const;
    const cvText& GtName() const { return name; }
    // Writes the record: 0, or -1 at a short write.
    int cvSave(HFILE file) const;

private:
    cvText name;
    std::int16_t create = 1;
    std::int16_t modify = 0;
    std::int16_t del = 0;
};

// A list's managers in name order; owns them.
class cvManagerDetailArray : public SortedArray {
public:
    cvManagerDetailArray() : SortedArray(4, 0, 1) {}

    classType isA() const override { return cvManagerDetailArrayClass; }
    const char* nameOf() const override { return "cvManagerDetailArray"; }

    int cvGetTotal() const { return getItemsInContainer(); }
    // The manager at index, or null.
    cvManagerDetail* GtManager(int index) const { return static_cast<cvManagerDetail*>(at(index)); }
    // The manager with that user code, or null.
    cvManagerDetail* FindManager(const char* name) const;
};

// True for a name that can name a list file: a plain file name of at most 64
// characters (no drive, no directory) ending in ".als" in any letter case.
// Names come from desktop files of a shared directory, so anything that
// could lead outside the desk-data directory is refused.
bool cvIsAliasListName(const char* name);

// Reads the head of a list file (version to the managers) at the file's
// current position: the owner into owner and the managers, emptied first,
// into managers (a manager without any right is dropped); null arguments
// read and discard. fileVersion, when given, receives the version. 0, or -1
// at the first short or bad field (a version above 400 or below 0, a
// negative count).
int cvReadAliasManagers(HFILE file, cvText* owner, cvManagerDetailArray* managers, int* fileVersion = nullptr);

// Reads a whole list file from its start: the head, the objects into list
// (a folder with no contents yet) and the next alias id. 0 or -1.
int cvReadAliasList(HFILE file, cvText* owner, cvManagerDetailArray* managers, cvFolderIcon& list,
                    std::int32_t* nextId);

// Writes a whole list file from its start (version and time 0 first, then
// 400 and the time once the rest is written). 0, or the first failure.
int cvWriteAliasList(HFILE file, const cvText& owner, const cvManagerDetailArray& managers, cvFolderIcon& list,
                     std::int32_t nextId);

// Saves list file listName of the desk-data directory: written whole under
// a new name beside it, synced, and put in place by a rename, so that a
// reader (or a power cut) finds the old list or the new one, never a part.
// 0, or -1 for a name that is no list name or any failure (the old list
// then stays).
int cvSaveAliasListFile(const char* listName, const cvText& owner, const cvManagerDetailArray& managers,
                        cvFolderIcon& list, std::int32_t nextId);
