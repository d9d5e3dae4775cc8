// Message boxes.
#pragma once

#include <functional>

#include "platform/win/windef.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_NOFOCUS = 0x8000;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_MODEMASK = 0x3000;
constexpr UINT MB_MISCMASK = 0xC000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal message box owned by `owner` (0: none) with the buttons and
// icon of `style`, pumping messages while it is up, and returns the ID of
// the button chosen. Escape (or closing the box) answers IDCANCEL where
// there is a Cancel button, IDOK for a lone OK, and is ignored otherwise.
// MB_APPLMODAL disables the owner; MB_TASKMODAL (or no owner) disables all
// the program's top-level windows; MB_SYSTEMMODAL also stays on top. 0 if
// the style names no known button set.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// Automation and tests: while a handler is set, MessageBox calls it with
// its arguments (text and caption never null: "" for null, and caption
// "Error" for a null caption as on Windows) instead of showing a box, and
// returns its answer. An empty function removes the handler. Returns the
// handler it replaces.
using PdMessageBoxHandler = std::function<int(HWND, const char* text, const char* caption, UINT style)>;
PdMessageBoxHandler PdSetMessageBoxHandler(PdMessageBoxHandler handler);
