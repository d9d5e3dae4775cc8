// Alias objects: the copy of a list entry that a folder shows.
#pragma once

class cvCommonIcon;

// A new alias object for the list entry source, under a new id: its common
// part (picture, caption, look) from common, bound to listName and aliasId
// (display mode normal), and the kind's own part from source. Null for a
// folder or a plain object, when memory runs out, or when the copy is
// invalid.
cvCommonIcon* cvNewAliasObject(const cvCommonIcon& source, const cvCommonIcon& common, const char* listName,
                               int aliasId);
