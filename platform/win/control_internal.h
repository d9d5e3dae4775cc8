// What the standard controls share (platform-internal): text conversions,
// notifications, the font a control shows in, colours asked of the parent
// with WM_CTLCOLOR*, and owner drawing into a device context.
#pragma once

#include "platform/win/dialogs.h"
#include "platform/win/gdi.h"
#include "platform/win/window_internal.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace pdwin {

QString FromAnsi(LPCSTR text);
std::string ToAnsi(const QString& text);
// Copies text into a caller's buffer of max bytes (max - 1 characters and a
// zero); returns the characters copied.
LRESULT CopyOut(const std::string& text, WPARAM max, LPARAM buffer);

DWORD StyleOf(HWND hwnd);
// WM_COMMAND with the code to the control's parent.
LRESULT Notify(HWND control, WORD code);

// The letter after a single "&", lower-cased; 0 when there is none.
QChar MnemonicOf(const QString& text);

// The colours the parent gives for painting the control (WM_CTLCOLORBTN,
// ...STATIC, ...EDIT, ...LISTBOX, ...SCROLLBAR); nothing when the parent
// leaves them to the default.
struct ControlColours {
    QColor text;
    QColor background;
};
std::optional<ControlColours> AskColours(HWND control, UINT ctlColorMessage);
// Applies the answer of AskColours to the widget's palette (text and
// background roles); back to the default palette when there is none.
void ApplyColours(QWidget* widget, HWND control, UINT ctlColorMessage);

// Keeps the HFONT a control was given with WM_SETFONT and shows its text in
// it; answers WM_GETFONT. Returns true when msg was one of them.
bool HandleFontMessage(QWidget* widget, UINT msg, WPARAM wParam, LRESULT& result);

// Asks the parent to draw an owner-drawn item into image through a device
// context over it (WM_DRAWITEM with a DRAWITEMSTRUCT whose rcItem is
// itemRect, in image coordinates).
void OwnerDraw(HWND control, QImage& image, DRAWITEMSTRUCT item);
// Asks the parent for an owner-drawn item's height (WM_MEASUREITEM).
UINT MeasureItem(HWND control, UINT ctlType, UINT itemID, DWORD itemData, UINT defaultHeight);

// Class registrations, one per control kind.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

} // namespace pdwin
