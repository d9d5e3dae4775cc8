// The common dialogs the program uses: choosing a colour (with 16 custom
// colours) and choosing a font. Both run modally over their owner, which
// is disabled meanwhile, and keep the program's messages flowing.
#pragma once

#include "platform/win/gdi.h"
#include "platform/win/user.h"

using LPCCHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);
using LPCFHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

// ---- ChooseColor ----
constexpr DWORD CC_RGBINIT = 0x00000001;         // start on rgbResult
constexpr DWORD CC_FULLOPEN = 0x00000002;        // show the custom colour part at once
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004; // no custom colour part
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 colours, read and written back
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};
using LPCHOOSECOLOR = CHOOSECOLOR*;

// TRUE when the user chose a colour: rgbResult holds it and lpCustColors
// the 16 custom colours as the user left them. FALSE on Cancel (nothing
// changed) or a bad structure (see CommDlgExtendedError).
BOOL ChooseColor(LPCHOOSECOLOR cc);

// ---- ChooseFont ----
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;        // a Help button: sends HELPMSGSTRING to the owner
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;  // start on *lpLogFont
constexpr DWORD CF_USESTYLE = 0x00000080;
constexpr DWORD CF_EFFECTS = 0x00000100;          // underline, strike-out and colour
constexpr DWORD CF_APPLY = 0x00000200;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_NOSIMULATIONS = 0x00001000;
constexpr DWORD CF_LIMITSIZE = 0x00002000;        // sizes within nSizeMin..nSizeMax
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_WYSIWYG = 0x00008000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;

constexpr WORD SCREEN_FONTTYPE = 0x2000;
constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;

struct CHOOSEFONT {
    DWORD lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;   // in (CF_INITTOLOGFONTSTRUCT) and out
    int iPointSize = 0;             // out: tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;         // in and out with CF_EFFECTS
    LPARAM lCustData = 0;
    LPCFHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
    HINSTANCE hInstance = nullptr;
    LPSTR lpszStyle = nullptr;
    WORD nFontType = 0;
    int nSizeMin = 0;
    int nSizeMax = 0;
};
using LPCHOOSEFONT = CHOOSEFONT*;

// TRUE when the user chose a font: *lpLogFont describes it (lfHeight in
// pixels of hDC, or of the screen, as -(points * LOGPIXELSY / 72)),
// iPointSize its size in tenths of a point, rgbColors its colour with
// CF_EFFECTS. FALSE on Cancel or a bad structure.
BOOL ChooseFont(LPCHOOSEFONT cf);

// The registered message a common dialog's Help button sends to its owner
// (wParam = the dialog, lParam = the CHOOSEFONT or CHOOSECOLOR).
inline constexpr const char* HELPMSGSTRING = "commdlg_help";
// The number of that message.
UINT PdCommDlgHelpMessage();

// Why the last common dialog call returned FALSE: 0 for Cancel.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
DWORD CommDlgExtendedError();
