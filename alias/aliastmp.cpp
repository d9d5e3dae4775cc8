/*
 * Keeps, while the desktop files are read, the entries of each alias list and the folder attached
 * to it. Naming a list creates its item, and its file is read only when an entry is asked for or
 * the attached folders are completed. Entries handed out are flagged as used but stay in their
 * list. UpdateAttachedFolders must run last, since an alias read after it could duplicate one it
 * had added.
 */
#include "alias/aliastmp.h"

#include "alias/aliaslst.h"
#include "alias/aliasobj.h"
#include "core/cvdiskio.h"
#include "objects/cvfolder.h"
#include "platform/win/files.h"

#include <new>

namespace {

// Whether folder shows an alias object of entry aliasId of the list.
bool ShowsEntry(const cvFolderIcon& folder, const cvText& listName, int aliasId)
{
    for (int i = 0; i < folder.GtNumFldrDtls(); ++i) {
        const cvCommonIcon* object = folder.GtDetailIcon(i);
        // The list name is compared as well, because ids are unique only within one list.
        if (object != nullptr && aliasId > 0 && object->GtAliasId() == aliasId &&
            listName == object->GtAliasListName())
            return true;
    }
    return false;
}

// An alias object's id for a list entry's id, or 0 when the entry's id
// cannot be one (entries of a sound list are numbered -1, -2, ...).
int AliasIdOf(int entryId) { return entryId < 0 && entryId > -0x8000 ? -entryId : 0; }

} // namespace

// ---------------------------------------------------------------- one list

TmpAliasItem::TmpAliasItem(const char* name) : listname(name) {}

TmpAliasItem::TmpAliasItem(const char* name, cvFolderIcon* folder) : listname(name), attached(folder) {}

// Defined here, where cvFolderIcon is a complete type, as the unique_ptr needs that to delete the
// list folder.
TmpAliasItem::~TmpAliasItem() = default;

int TmpAliasItem::isEqual(const Object& other) const
{
    // The cast is unchecked, so other must be a TmpAliasItem.
    return listname == static_cast<const TmpAliasItem&>(other).listname;
}

int TmpAliasItem::isLessThan(const Object& other) const
{
    return listname < static_cast<const TmpAliasItem&>(other).listname;
}

int TmpAliasItem::ReadAliasFromDisk(const char* name)
{
    // Set before anything can fail, so a missing or damaged file is tried once and not again for
    // every alias that names it.
    loaded = true;
    listfolder.reset();
    used.clear();
    if (!cvIsAliasListName(name))
        return -1;

    const HFILE file = cvDiskIO().OpenGlobalFile(name, 0);
    if (file == HFILE_ERROR)
        return -1;
    std::unique_ptr<cvFolderIcon> folder(new (std::nothrow) cvFolderIcon(
        nullptr, cvFolderIcon::GtNextDtlId(), nullptr, nullptr, -1, POINT{1, 1}, cvDefaultFolderColor));
    int version = 0;
    int count = 0;
    // The managers are read although they are discarded: this moves the file position to the
    // entries and yields the version their reader is given.
    const bool read = folder && folder->AmIValid() && cvReadAliasManagers(file, nullptr, nullptr, &version) == 0 &&
                      folder->cvReadIconDetails(file, count, nullptr, version) == 0;
    _lclose(file);
    if (!read)
        return -1;
    // Flags go by position, so entries must not be added to or removed from the list folder
    // afterwards.
    used.assign(static_cast<std::size_t>(folder->GtNumFldrDtls()), 0);
    listfolder = std::move(folder);
    return 0;
}

cvCommonIcon* TmpAliasItem::TakeEntry(int aliasId)
{
    if (!listfolder)
        return nullptr;
    for (int i = 0; i < listfolder->GtNumFldrDtls(); ++i) {
        cvCommonIcon* entry = listfolder->GtDetailIcon(i);
        // Alias 3 takes entry -3; zero and negative ids find nothing. An entry may be taken
        // repeatedly, and each call returns the same object.
        if (entry != nullptr && aliasId > 0 && entry->GtAliasId() == -aliasId) {
            used[static_cast<std::size_t>(i)] = 1;
            return entry;
        }
    }
    return nullptr;
}

bool TmpAliasItem::IsUsed(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < used.size() && used[static_cast<std::size_t>(index)] != 0;
}

// ---------------------------------------------------------------- all lists

AliasStartArray::AliasStartArray(int capacity, int delta) : SortedArray(capacity - 1, 0, delta) {}

TmpAliasItem* AliasStartArray::FindList(const char* listName) const
{
    for (int i = 0; i < getItemsInContainer(); ++i)
        if (auto* item = static_cast<TmpAliasItem*>(at(i)); item != nullptr && item->GtListName() == listName)
            return item;
    return nullptr;
}

TmpAliasItem* AliasStartArray::ListNamed(const char* listName)
{
    if (TmpAliasItem* item = FindList(listName))
        return item;
    auto* item = new (std::nothrow) TmpAliasItem(listName);
    if (item != nullptr)
        add(*item);
    return item;
}

cvCommonIcon* AliasStartArray::ReadAliasListItem(const char* listName, int aliasId)
{
    TmpAliasItem* item = ListNamed(listName);
    if (item == nullptr)
        return nullptr;
    if (!item->WasLoaded())
        item->ReadAliasFromDisk(listName);
    // The result of the load needs no test: after a failure there is no list folder and TakeEntry
    // returns null.
    return item->TakeEntry(aliasId);
}

void AliasStartArray::AddToFolderAliasList(const char* listName, cvFolderIcon* folder)
{
    // A list has one attached folder, so a later call with the same name replaces the earlier
    // folder.
    if (TmpAliasItem* item = ListNamed(listName))
        item->StAttachedFolder(folder);
}

void AliasStartArray::UpdateAttachedFolders()
{
    for (int i = 0; i < getItemsInContainer(); ++i) {
        auto* item = static_cast<TmpAliasItem*>(at(i));
        if (item == nullptr || item->GtAttachedFolder() == nullptr)
            continue;
        // No alias has asked for this list yet, but its folder must still show the entries.
        if (!item->WasLoaded())
            item->ReadAliasFromDisk(item->GtListName().GtTextPtr());
        cvFolderIcon* list = item->GtListFolder();
        if (list == nullptr)
            continue;
        cvFolderIcon& folder = *item->GtAttachedFolder();
        const char* name = item->GtListName().GtTextPtr();
        for (int e = 0; e < list->GtNumFldrDtls(); ++e) {
            cvCommonIcon* entry = list->GtDetailIcon(e);
            // Entry -5 gives alias id 5. The range ends at -32767; -32768 gives 0 and the entry is
            // skipped.
            const int aliasId = entry != nullptr ? AliasIdOf(entry->GtAliasId()) : 0;
            if (aliasId == 0 || entry->GtIconType() == cvFolderType)
                continue;
            // An entry another folder took while reading still belongs here.
            if (item->IsUsed(e) && ShowsEntry(folder, item->GtListName(), aliasId))
                continue;
            // The entry supplies both body and look, as there is no earlier alias whose caption
            // and picture could be kept.
            entry->StIconDisplayMode(cvModeNormal);
            if (cvCommonIcon* alias = cvNewAliasObject(*entry, *entry, name, aliasId))
                folder.AddFolderDetail(alias);
        }
    }
}
