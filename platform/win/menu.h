// Menus (menu bars, pop-up menus, the system menu) and accelerator tables.
#pragma once

#include "platform/win/messages.h"

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;
constexpr UINT MF_END = 0x0080;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_RETURNCMD = 0x0100;

// ---- menus ----
HMENU CreateMenu();        // an empty menu bar
HMENU CreatePopupMenu();   // an empty pop-up menu
// Destroys a menu and its pop-ups; a menu still attached to a window is
// detached first.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// newItem is the command id, or the HMENU cast to UINT_PTR with MF_POPUP
// (the pop-up then belongs to this menu). text is the item text with an &
// before the mnemonic letter and \t before accelerator text.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
// DeleteMenu destroys a pop-up item's menu; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Return the previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED, or
// MF_UNCHECKED/MF_CHECKED), -1 (0xFFFFFFFF) if there is no such item.
// MF_BYCOMMAND finds an item in the pop-ups too.
UINT EnableMenuItem(HMENU menu, UINT idItem, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT idItem, UINT check);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT idItem, UINT hilite);
// Flags of an item; for a pop-up the high byte holds its item count.
// -1 if there is no such item.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Copies the item text (at most maxCount - 1 characters and a zero);
// returns the count, 0 if there is no such item.
int GetMenuString(HMENU menu, UINT id, LPSTR buf, int maxCount, UINT flags);
// -1 for a pop-up or a missing item; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);   // -1 for an invalid menu
HMENU GetSubMenu(HMENU menu, int pos);
HMENU GetMenu(HWND hwnd);
// Attaches a menu bar to a top-level window (0 removes it); the frame is
// recomputed and the client area shrinks or grows.
BOOL SetMenu(HWND hwnd, HMENU menu);
// revert FALSE: the window's own copy of the system menu, made on first ask
// (changes to it show); TRUE: back to the standard one, returns 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Shows a pop-up menu at a screen point and runs it modally, sending
// WM_INITMENUPOPUP and WM_MENUSELECT to owner; the chosen item is sent as
// WM_COMMAND (or returned with TPM_RETURNCMD).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);

// ---- accelerators ----
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = 0;  // FVIRTKEY: key is a VK_ code; else key is a character
    WORD key = 0;
    WORD cmd = 0;
};
using LPACCEL = ACCEL*;

// Makes an accelerator table from entries (LoadAccelerators builds on it).
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
// For a WM_KEYDOWN/WM_SYSKEYDOWN (or WM_CHAR) that matches an entry: sends
// WM_INITMENU and WM_INITMENUPOPUP if the command is in hwnd's menu, then
// WM_COMMAND (wParam MAKELONG(cmd, 1)) or, for a system menu item,
// WM_SYSCOMMAND to hwnd, and returns TRUE. A matching command that is
// grayed or disabled in the menu is eaten without WM_COMMAND.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);
