// Writing an alias list file into the shared desk-data directory, where
// several users' desktops write the same lists.
//
// A save is crash-safe: the list is written under a new name, flushed, put
// in place by a rename and the directory flushed, so a reader always finds
// the old list or the new one. Saves of one list are serialised by a lock
// file beside it (list stem + ".LCK", holding the time it was taken); a
// lock older than cvAliasLockStale seconds is left over from a desktop that
// stopped and is taken over.
//
// Two desktops that edit one list at once keep both their changes: a save
// under the list's own name first reads the file again and merges what
// this desktop changed since it read the list into what the file holds
// now (entries another desktop added or changed stay; entries this desktop
// added get numbers after the file's).
#pragma once

#include "alias/aliaslst.h"
#include "core/cvtext.h"

#include <cstdint>
#include <memory>
#include <set>

class cvFolderIcon;

inline constexpr long cvAliasLockStale = 120;

// What a desktop did to a list since it read it (or last saved it).
struct cvAliasEdits {
    std::set<int> read;      // entry ids the list held when read
    std::set<int> modified;  // entries whose properties were changed
    std::set<int> deleted;   // entries removed
    bool managers = false;   // owner or managers changed
    // Forgets the edits: the list as it stands is what was read.
    void Reset(const cvFolderIcon& list);
};

// The whole content of a list as a desktop holds it.
struct cvAliasListData {
    cvText owner;
    cvManagerDetailArray* managers = nullptr;  // not owned
    cvFolderIcon* list = nullptr;              // not owned; the entries
    std::int32_t nextid = -1;
};

enum class cvAliasSaveResult { saved, failed, locked };

// Saves data as list file name of the desk-data directory. With edits, the
// file as it is now is merged first (see above): the merged entries are
// then given back in merged (a new folder the caller shows instead of its
// own entries) and data's owner, managers and next id are the merged ones.
// Without edits, or when the file does not exist or cannot be read, data
// is written as it stands and merged stays null.
cvAliasSaveResult cvSaveAliasFile(const char* name, cvAliasListData& data, const cvAliasEdits* edits,
                                  std::unique_ptr<cvFolderIcon>& merged);

// Reads the owner (and, when given, the managers) of list file name of the
// desk-data directory: 0, or -1 when it cannot be opened or read.
int cvReadAliasOwner(const char* name, cvText& owner, cvManagerDetailArray* managers = nullptr);

// Reads list file name into data (the list folder emptied first): 0 or -1.
int cvReadAliasFile(const char* name, cvAliasListData& data);

// A new, empty list folder (number -1, no parent); null when memory runs
// out.
std::unique_ptr<cvFolderIcon> cvNewAliasListFolder();
