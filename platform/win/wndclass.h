// Window classes: registration by name with styles, procedure, extra bytes,
// icon, cursor and background; class and window extra words and longs.
#pragma once

#include "platform/win/messages.h"

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_KEYCVTWINDOW = 0x0004;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOKEYCVT = 0x0100;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    // A brush, or a system colour index + 1 cast to HBRUSH, as on Windows.
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};
using LPWNDCLASS = WNDCLASS*;

// Registers a class; names compare without case. Returns its atom, 0 if the
// name is taken by this program, the procedure or name is missing, or an
// extra-byte count is negative or above 4096.
ATOM RegisterClass(const WNDCLASS* wc);
// Removes a class that no window uses any more; FALSE otherwise.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// Copies a registered class (built-in control classes too); FALSE if unknown.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc);
// Copies the class name of hwnd into buf (with terminating zero, at most
// maxCount bytes); returns the number of characters copied.
int GetClassName(HWND hwnd, LPSTR buf, int maxCount);

// Offsets of the class fields for GetClassWord/GetClassLong.
constexpr int GCL_MENUNAME = -8;
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCW_STYLE = -26;

// Offsets of the window fields for GetWindowWord/GetWindowLong.
constexpr int GWL_WNDPROC = -4;
constexpr int GWW_HINSTANCE = -6;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

// Extra bytes: a non-negative offset reads or writes the class's (window's)
// extra bytes, 2 bytes for a word and 4 for a long, little-endian; an offset
// outside them returns 0 and changes nothing. The negative offsets name the
// fields above. Handles and procedures are pointer-wide, so the Long forms
// carry LONG_PTR; the Ptr forms read and write sizeof(LONG_PTR) extra bytes
// for a pointer kept in the extra bytes.
WORD GetClassWord(HWND hwnd, int offset);
WORD SetClassWord(HWND hwnd, int offset, WORD value);
LONG_PTR GetClassLong(HWND hwnd, int offset);
LONG_PTR SetClassLong(HWND hwnd, int offset, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int offset);
WORD SetWindowWord(HWND hwnd, int offset, WORD value);
// GWL_WNDPROC: SetWindowLong returns the old procedure (subclassing; call it
// with CallWindowProc). GWL_STYLE changes the style bits as stored.
LONG_PTR GetWindowLong(HWND hwnd, int offset);
LONG_PTR SetWindowLong(HWND hwnd, int offset, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int offset);
LONG_PTR SetWindowLongPtr(HWND hwnd, int offset, LONG_PTR value);
