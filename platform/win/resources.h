// Resources compiled into the program: dialog templates, menus, accelerator
// tables, icons, cursors and bitmaps, found by type and by name or number.
//
// The resource compiler (pdrc) turns a resource script into a resource set;
// the generated source registers it with PdRegisterResources when the program
// starts. Names are compared without regard to case, as on Windows.
#pragma once

#include "platform/win/windef.h"

#include <cstddef>

// Resource types, numbered as on Windows.
inline LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);
inline LPCSTR RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);

// Built-in icons (LoadIcon with a null instance).
inline LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);

// Adds a compiled resource set (the bytes pdrc writes). Every length and
// count in it is checked; a damaged set is refused as a whole and FALSE
// returned. Resources registered later hide earlier ones of the same type
// and name.
BOOL PdRegisterResources(const void* data, std::size_t size);

// Removes every registered resource (tests start from a clean registry).
void PdClearResources();

// Finds a resource; name and type are strings or MAKEINTRESOURCE numbers.
// A string "#123" means the number 123. Returns 0 when there is none.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// The size of a found resource's data in bytes.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
// Loads a found resource into a global memory block the caller may lock.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
// The data of a loaded resource (GlobalLock of it).
void* LockResource(HGLOBAL loaded);
// Unlocks and frees a loaded resource.
BOOL FreeResource(HGLOBAL loaded);

// Builds a menu (with its pop-ups) from a MENU resource; 0 when missing or
// damaged. The caller destroys it with DestroyMenu unless a window owns it.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// Builds a menu from a menu template in memory (the MENU resource layout).
HMENU LoadMenuIndirect(const void* menuTemplate, std::size_t size);
// Loads an ACCELERATORS table; 0 when missing or damaged.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Loads an ICON resource; with a null instance the built-in IDI_ icons come
// first (the program is the only module, so other names are its own). The
// handle is shared: every load of a name gives it, and nobody destroys it.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// Loads a CURSOR resource, shared likewise; with a null instance the
// built-in IDC_ cursors come first.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Loads a BITMAP resource as a device-dependent bitmap; 0 when missing or damaged.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
