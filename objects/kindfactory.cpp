/*
 * Concrete classes for folders, searches, documents, applications and services are chosen here, so
 * callers can work through cvCommonIcon pointers. Reading picks the class from a stored kind
 * number, while copying picks it from the object's run-time type. The tree walk uses cvAsSubFolder
 * to decide what counts as a sub-folder when only shown folders are wanted.
 */
#include "objects/kindfactory.h"

#include "alias/aliastmp.h"
#include "look/cvicoinf.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"

#include <new>
#include <set>

cvCommonIcon* cvReadDesktopObject(int type, std::int32_t id, HFILE file, int fileVersion,
                                  AliasStartArray* aliasStart)
{
    switch (type) {
    case cvDocumentType:
        return new (std::nothrow) cvDocumentIcon(id, file, fileVersion);
    case cvFolderType:
        return new (std::nothrow) cvFolderIcon(id, file, aliasStart, fileVersion);
    case cvSearchType:
        return new (std::nothrow) cvSearchIcon(id, file, fileVersion);
    case cvApplicationType:
        return new (std::nothrow) cvUserAppIcon(id, file, fileVersion);
    case cvServiceType:
        return new (std::nothrow) cvServiceIcon(id, file, fileVersion);
    default:
        // Nothing has been read for an unknown kind, so the file position is unchanged.
        return nullptr;
    }
}

cvCommonIcon* cvCopyDesktopObject(cvCommonIcon& source, std::int32_t id)
{
    // the most derived kinds first: a search is also a folder
    if (auto* search = dynamic_cast<cvSearchIcon*>(&source))
        return new (std::nothrow) cvSearchIcon(id, *search);
    if (auto* folder = dynamic_cast<cvFolderIcon*>(&source))
        return new (std::nothrow) cvFolderIcon(id, *folder, 0);
    if (auto* document = dynamic_cast<cvDocumentIcon*>(&source))
        return new (std::nothrow) cvDocumentIcon(id, *document);
    if (auto* application = dynamic_cast<cvUserAppIcon*>(&source))
        return new (std::nothrow) cvUserAppIcon(id, *application);
    if (auto* service = dynamic_cast<cvServiceIcon*>(&source))
        return new (std::nothrow) cvServiceIcon(id, *service);
    // Null also covers an object of none of these classes; the caller cannot tell that from memory
    // running out.
    return nullptr;
}

cvFolderIcon* cvAsSubFolder(cvCommonIcon* object)
{
    // The kind number is tested as well as the class, because the cast alone would also accept a
    // search.
    if (object == nullptr || object->GtIconType() != cvFolderType)
        return nullptr;
    return dynamic_cast<cvFolderIcon*>(object);
}

POINT cvBoxOf(cvCommonIcon& object)
{
    // An object without a look still takes part in the folder layout as a single point, since
    // cells there touch when they share an edge.
    const cvIconInfo* look = object.GtFormatPtr();
    return look != nullptr ? look->GtIconBoxDim() : POINT{0, 0};
}

std::vector<cvFolderIcon*> cvFolderTree(cvFolderIcon& root, bool shown)
{
    // An explicit stack replaces recursion. If root holds A and B, and A holds C, the stack is B,
    // A after root; A is popped and pushes C, giving root, A, C, B.
    std::vector<cvFolderIcon*> order;
    std::set<const cvFolderIcon*> seen;  // a folder held twice is walked once
    std::vector<cvFolderIcon*> pending{&root};
    while (!pending.empty()) {
        cvFolderIcon* folder = pending.back();
        pending.pop_back();
        // This also ends the walk if a folder is reachable from itself.
        if (!seen.insert(folder).second)
            continue;
        order.push_back(folder);
        // pushed last to first, so that the first sub-folder comes next
        for (int i = folder->GtNumFldrDtls() - 1; i >= 0; --i) {
            cvCommonIcon* object = folder->GtDetailIcon(i);
            cvFolderIcon* sub = shown ? cvAsSubFolder(object) : dynamic_cast<cvFolderIcon*>(object);
            // A removed folder is not pushed, so its whole subtree is left out too; root itself is
            // never tested.
            if (sub != nullptr && !(shown && sub->IsIconRemoved()))
                pending.push_back(sub);
        }
    }
    return order;
}

void cvEnterFolderAliasList(AliasStartArray& aliasStart, const char* listName, cvFolderIcon* folder)
{
    aliasStart.AddToFolderAliasList(listName, folder);
}
