// Basic types, handles and value macros of the Windows programming interface
// that the programs above the platform are written against.
//
// Sizes: the programs store 16- and 32-bit fields in their files through
// explicit fixed-width types; in memory, int is the host's int. Message
// parameters and results are pointer-sized, since an LPARAM may carry a
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A file handle of the file functions; HFILE_ERROR marks a failed call.
using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

// Handles are distinct pointer types so that one kind cannot be passed as
// another; each points at a platform record that only the platform knows.
#define PD_DECLARE_HANDLE(name) \
    struct name##__;            \
    using name = name##__*

PD_DECLARE_HANDLE(HWND);
PD_DECLARE_HANDLE(HDC);
PD_DECLARE_HANDLE(HMENU);
PD_DECLARE_HANDLE(HINSTANCE);
PD_DECLARE_HANDLE(HICON);
PD_DECLARE_HANDLE(HCURSOR);
PD_DECLARE_HANDLE(HBITMAP);
PD_DECLARE_HANDLE(HBRUSH);
PD_DECLARE_HANDLE(HPEN);
PD_DECLARE_HANDLE(HFONT);
PD_DECLARE_HANDLE(HRGN);
PD_DECLARE_HANDLE(HPALETTE);
PD_DECLARE_HANDLE(HGDIOBJ);
PD_DECLARE_HANDLE(HACCEL);
PD_DECLARE_HANDLE(HRSRC);
PD_DECLARE_HANDLE(HGLOBAL);
PD_DECLARE_HANDLE(HTASK);
#undef PD_DECLARE_HANDLE

using HMODULE = HINSTANCE;
using HLOCAL = HGLOBAL;
using HANDLE = void*;

struct POINT {
    int x = 0;
    int y = 0;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(static_cast<LONG>(MAKELONG(low, high))); }

// A point packed into an LPARAM: signed 16-bit x in the low word, y in the high.
inline POINT MAKEPOINT(LPARAM lp)
{
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lp))),
                 static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lp)))};
}

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Resources named by number travel as a pointer whose value is the number.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

constexpr int MAX_PATH = 260;
