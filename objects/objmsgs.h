// The private messages that carry a pointer in lParam. Each is sent by one
// function and read by one, and both say who owns the object afterwards, so
// that no sender or handler casts an LPARAM of its own.
#pragma once

#include "dms/cvserv.h"
#include "platform/win/windef.h"

class cvCommonIcon;
class cvFolderIcon;
class cvVisibleIcon;

// DM_ADDWINDOWDTL: the folder window adds object to the folder it shows,
// and shows it at once when show is non-zero. The object belongs to nobody
// before; the window's folder owns it afterwards.
LRESULT SendAddWindowDtl(HWND window, BOOL show, cvCommonIcon* object);
// The object of a DM_ADDWINDOWDTL: now the receiver's to keep or delete.
cvCommonIcon* AddWindowDtlObject(LPARAM lParam);

// DM_CREATEAFOLDER: the main window opens a window on folder. The folder
// stays its parent folder's; the window only shows it.
LRESULT SendCreateAFolder(HWND mainWindow, cvFolderIcon* folder);
// The folder of a DM_CREATEAFOLDER, borrowed from its parent folder.
cvFolderIcon* CreateAFolderFolder(LPARAM lParam);

// DM_SETNEWFOLDERPTR: the window showing a folder shows folder from now on,
// a new object that took the old one's number and contents by a move. The
// folder belongs to the folder it was moved into.
LRESULT SendSetNewFolderPtr(HWND window, cvFolderIcon* folder);
// The folder of a DM_SETNEWFOLDERPTR, borrowed from its parent folder.
cvFolderIcon* SetNewFolderPtrFolder(LPARAM lParam);

// DM_REMOTEDESELECT: the window takes icon out of its selection. The icon
// stays the window's.
LRESULT SendRemoteDeselect(HWND window, cvVisibleIcon* icon);
// The icon of a DM_REMOTEDESELECT, borrowed from the receiving window.
cvVisibleIcon* RemoteDeselectIcon(LPARAM lParam);

// CM_PROFILESEARCH or CM_FULLTEXTSEARCH with wParam 1: the window runs the
// search with the criteria already given to the DMS, then gives the DMS
// back the search scope *scopeAfter. The scope stays the sender's and lives
// only for the call.
LRESULT SendRunSearch(HWND window, BOOL profile, const cvServices::cvscope_t* scopeAfter);
// The scope of such a search command, borrowed for the length of the call;
// null when the command came from the menu (wParam 0).
const cvServices::cvscope_t* RunSearchScopeAfter(WPARAM wParam, LPARAM lParam);
