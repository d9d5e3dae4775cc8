// The alias lists known while the desktop files are read: which folder
// names each list, the list's entries (read from its file on first use) and
// which entries already have an alias object. Once every file is read, each
// attached folder gets alias objects for the entries it does not show yet,
// so a folder always shows every entry of its list.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/containers.h"
#include "platform/owl/validobject.h"

#include <cstdint>
#include <memory>
#include <vector>

class cvCommonIcon;
class cvFolderIcon;

inline constexpr classType TmpAliasItemClass = firstUserClass + 52;
inline constexpr classType AliasStartArrayClass = firstUserClass + 53;

// One alias list known to the running program.
class TmpAliasItem : public Sortable, public virtual ValidObject {
public:
    explicit TmpAliasItem(const char* name);
    TmpAliasItem(const char* name, cvFolderIcon* folder);
    // Deletes the list folder and its entries.
    ~TmpAliasItem() override;

    classType isA() const override { return TmpAliasItemClass; }
    const char* nameOf() const override { return "TmpAliasItem"; }
    // Equal and ordered by the list name.
    int isEqual(const Object& other) const override;
    int isLessThan(const Object& other) const override;

    // Reads the list's entries from its file in the desk-data directory into
    // a new list folder (number -1) with one cleared used flag per entry.
    // 0, or -1 with no list folder (the list then counts as empty).
    int ReadAliasFromDisk(const char* name);

    const cvText& GtListName() const { return listname; }
    cvFolderIcon* GtAttachedFolder() const { return attached; }
    void StAttachedFolder(cvFolderIcon* folder) { attached = folder; }
    // The list folder, or null while the list is not (or could not be) read.
    cvFolderIcon* GtListFolder() const { return listfolder.get(); }
    // True once reading the file was tried.
    bool WasLoaded() const { return loaded; }
    // The entry whose alias id is -aliasId, its used flag set; or null.
    cvCommonIcon* TakeEntry(int aliasId);
    // Whether entry index already has an alias object.
    bool IsUsed(int index) const;

private:
    cvText listname;
    cvFolderIcon* attached = nullptr;  // not owned
    std::unique_ptr<cvFolderIcon> listfolder;
    std::vector<std::int16_t> used;
    bool loaded = false;
};

// The alias lists named while the desktop files are read; owns its items.
class AliasStartArray : public SortedArray {
public:
    AliasStartArray(int capacity = 3, int delta = 1);

    classType isA() const override { return AliasStartArrayClass; }
    const char* nameOf() const override { return "AliasStartArray"; }

    // The source object of the alias object (listName, aliasId): the list's
    // entry whose alias id is -aliasId, the list read on first request. Null
    // when there is none. The entry stays the list's.
    cvCommonIcon* ReadAliasListItem(const char* listName, int aliasId);
    // Records folder as the folder that shows the list, entering the list
    // when it is new.
    void AddToFolderAliasList(const char* listName, cvFolderIcon* folder);
    // Gives every attached folder alias objects for the entries of its list
    // that it does not show yet (never folders), placed automatically.
    void UpdateAttachedFolders();

    // The item of a list name, or null.
    TmpAliasItem* FindList(const char* listName) const;

private:
    // The item of a list name, entered when it is new; null when memory runs
    // out.
    TmpAliasItem* ListNamed(const char* listName);
};
