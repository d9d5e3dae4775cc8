// The folder of this desktop that shows an alias list, brought up to date
// after the list was saved: it shows what it would show once the desktop
// files were read again (every entry of the list, entries gone from the
// list gone from it, the others' bodies from the list, their own caption,
// picture and place kept). An open window of the folder follows at once.
#pragma once

class cvFolderIcon;

// The folder (the main folder or any sub-folder not removed) attached to
// listName, letter case ignored; null when there is none.
cvFolderIcon* cvFindAttachedFolder(const char* listName);

// Brings the folder attached to listName up to date with the list's
// entries in list.
void cvUpdateAttachedFolder(const char* listName, cvFolderIcon& list);
