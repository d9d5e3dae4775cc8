// The folder code's view of the object kinds: reading an object of a kind
// from a contents list, copying any object, and walking folder trees. Kept
// apart so that the folder code names each kind's class in one place.
#pragma once

#include "platform/win/windef.h"

#include <cstdint>
#include <vector>

class AliasStartArray;
class cvCommonIcon;
class cvFolderIcon;

// A new object of a kind (0 to 4) read from file at the file's position by
// the rules of fileVersion, the version of that file (a folder that shows
// an alias list is entered in aliasStart when given); null for another kind
// or when memory runs out. The caller tests AmIValid.
cvCommonIcon* cvReadDesktopObject(int type, std::int32_t id, HFILE file, int fileVersion,
                                  AliasStartArray* aliasStart);
// A copy of any object under a new id (folders: a copy, not a move); null
// when memory runs out. The caller tests AmIValid.
cvCommonIcon* cvCopyDesktopObject(cvCommonIcon& source, std::int32_t id);
// The object as a sub-folder (kind 1), or null.
cvFolderIcon* cvAsSubFolder(cvCommonIcon* object);
// The cell size of an object's look; (0, 0) without a look.
POINT cvBoxOf(cvCommonIcon& object);
// root and, depth first in contents order, every folder below it. shown:
// only sub-folders of kind 1 not removed from view (those that are saved,
// read and reopened); otherwise every folder object of any kind.
std::vector<cvFolderIcon*> cvFolderTree(cvFolderIcon& root, bool shown);
// Enters a folder that shows an alias list in the list of alias lists read.
void cvEnterFolderAliasList(AliasStartArray& aliasStart, const char* listName, cvFolderIcon* folder);
