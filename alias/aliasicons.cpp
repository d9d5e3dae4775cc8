// The folder's side of alias lists: resolving alias entries while a
// contents list is read, adding a list's objects to a folder and taking
// them away again.
#include "alias/aliaslst.h"
#include "alias/aliasobj.h"
#include "alias/aliastmp.h"
#include "core/cvdiskio.h"
#include "objects/cvfolder.h"
#include "objects/objmsgs.h"
#include "platform/win/files.h"
#include "platform/win/user.h"

#include <cctype>
#include <new>
#include <vector>

namespace {

bool SameNameIgnoringCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

} // namespace

void cvFolderIcon::cvRemoveAliasIcons(const char* listName)
{
    for (int i = GtNumFldrDtls() - 1; i >= 0; --i) {
        cvCommonIcon* object = GtDetailIcon(i);
        if (object != nullptr && object->GtIsIconAlias() && SameNameIgnoringCase(object->GtAliasListName(), listName))
            DelFolderDetail(object, 1);
    }
}

void cvFolderIcon::cvAddAliasIcons(const char* listName, HWND window, int flag)
{
    if (!cvIsAliasListName(listName))
        return;
    const HFILE file = cvDiskIO().OpenGlobalFile(listName, 0);
    if (file == HFILE_ERROR)
        return;
    cvFolderIcon list(nullptr, GtNextDtlId(), nullptr, nullptr, -1, POINT{1, 1}, cvDefaultFolderColor);
    int version = 0;
    int count = 0;
    // A damaged list still gives the objects read before the damage.
    if (list.AmIValid() && cvReadAliasManagers(file, nullptr, nullptr, &version) == 0)
        list.cvReadIconDetails(file, count, nullptr, version);
    _lclose(file);

    std::vector<cvCommonIcon*> objects;
    for (int i = 0; i < list.GtNumFldrDtls(); ++i)
        if (cvCommonIcon* object = list.GtDetailIcon(i))
            objects.push_back(object);
    for (cvCommonIcon* object : objects) {
        list.DelFolderDetail(object, 0);
        // Lists hold no folders, and every entry has a negative id; anything
        // else comes from a damaged file.
        const int entryId = object->GtAliasId();
        if (object->GtIconType() == cvFolderType || entryId >= 0 || entryId == -0x8000 ||
            object->StAliasListName(listName) != 0) {
            delete object;
            continue;
        }
        object->StAliasId(-entryId);
        object->StIconDisplayMode(cvModeNormal);
        if (window != nullptr)
            SendAddWindowDtl(window, flag, object);
        else
            AddFolderDetail(object);
    }
}

cvCommonIcon* cvFolderIcon::ReadAliasIcon(cvCommonIcon& aliasRecord, AliasStartArray* aliasStart)
{
    if (aliasStart == nullptr || !aliasRecord.GtIsIconAlias())
        return nullptr;
    const char* listName = aliasRecord.GtAliasListName();
    const cvCommonIcon* source = aliasStart->ReadAliasListItem(listName, aliasRecord.GtAliasId());
    if (source == nullptr)
        return nullptr;
    return cvNewAliasObject(*source, aliasRecord, listName, aliasRecord.GtAliasId());
}
