/*
 * Helpers that let Qt widgets behave as Windows controls towards their parent window. Colours,
 * owner drawing and item heights are all obtained by sending the parent a message and reading what
 * it left in a device context or structure, so the parent's code runs inside these calls. A
 * missing parent leads to the default or to nothing being drawn. The font handle is kept on the
 * widget itself, and the only state held here is the flag that lets the control classes be
 * registered once.
 */
#include "platform/win/control_internal.h"

#include "platform/win/gdi_internal.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace pdwin {

QString FromAnsi(LPCSTR text)
{
    return text ? PdAnsiToQString(text, static_cast<int>(std::strlen(text))) : QString();
}

std::string ToAnsi(const QString& text)
{
    return PdQStringToAnsi(text);
}

// max counts the closing zero, so "hello" with max 4 stores "hel" and a zero and returns 3. A max
// of 0 is turned away first because max - 1 would wrap round to a huge length.
LRESULT CopyOut(const std::string& text, WPARAM max, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || max == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(text.size(), max - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

LRESULT Notify(HWND control, WORD code)
{
    return PdNotifyParent(control, code);
}

// A doubled "&&" stands for a plain ampersand and is skipped as a pair, so "A&&B &Cut" gives 'c'.
// An "&" at the very end has no letter after it and is ignored.
QChar MnemonicOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

namespace {

// A brush handle can also be a system colour index plus one, as in a window class: the value 1
// means GetSysColor(0). Such small values must be sorted out before GetObject sees them. A null
// handle, a hollow brush or a handle GetObject does not know as a brush gives no colour.
std::optional<QColor> BrushColour(HBRUSH brush)
{
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value == 0)
        return std::nullopt;
    if (value <= static_cast<std::uintptr_t>(PD_COLOR_COUNT)) {
        COLORREF c = GetSysColor(static_cast<int>(value - 1));
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    LOGBRUSH lb;
    if (GetObject(brush, sizeof lb, &lb) != sizeof lb || lb.lbStyle == BS_NULL)
        return std::nullopt;
    return QColor(GetRValue(lb.lbColor), GetGValue(lb.lbColor), GetBValue(lb.lbColor));
}

QColor FromColorRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

std::optional<ControlColours> AskColours(HWND control, UINT ctlColorMessage)
{
    HWND parent = GetParent(control);
    if (!parent)
        return std::nullopt;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return std::nullopt;
    // The fresh context's colours are noted first, because a change in them is the only sign that
    // a parent returning no brush has answered. If it did, the context's background colour stands
    // in for the brush.
    COLORREF text0 = GetTextColor(dc), back0 = GetBkColor(dc);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    DeleteDC(dc);
    std::optional<QColor> fill = BrushColour(brush);
    if (!fill && text == text0 && back == back0)
        return std::nullopt;
    ControlColours colours;
    colours.text = FromColorRef(text);
    colours.background = fill ? *fill : FromColorRef(back);
    return colours;
}

void ApplyColours(QWidget* widget, HWND control, UINT ctlColorMessage)
{
    std::optional<ControlColours> colours = AskColours(control, ctlColorMessage);
    // Without an answer a control shows the system colours, as on Windows,
    // not whatever its parent widget was last given.
    QPalette palette = QApplication::palette();
    if (colours) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, colours->text);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, colours->background);
    }
    // An unchanged palette is not set again, which spares the widget a palette change and a
    // repaint.
    if (palette != widget->palette()) {
        widget->setPalette(palette);
        widget->setAutoFillBackground(colours.has_value());
    }
}

// The handle is stored as a number in a property, so WM_GETFONT returns exactly what was set, and
// 0 before that. A null handle goes back to the default font. For other messages result is left
// untouched.
bool HandleFontMessage(QWidget* widget, UINT msg, WPARAM wParam, LRESULT& result)
{
    if (msg == WM_SETFONT) {
        auto font = reinterpret_cast<HFONT>(wParam);
        widget->setProperty("pdFont", QVariant::fromValue(reinterpret_cast<quintptr>(font)));
        widget->setFont(font ? PdFontOf(font) : QFont());
        result = 0;
        return true;
    }
    if (msg == WM_GETFONT) {
        result = static_cast<LRESULT>(widget->property("pdFont").value<quintptr>());
        return true;
    }
    return false;
}

// The item is taken by value, so the fields filled in here do not reach the caller. SendMessage
// returns only after the parent has drawn, so the context can be released straight away.
void OwnerDraw(HWND control, QImage& image, DRAWITEMSTRUCT item)
{
    HWND parent = GetParent(control);
    if (!parent || image.isNull())
        return;
    PdSurfaceDCInfo info;
    info.image = &image;
    info.clip = QRegion(image.rect());
    info.window = control;
    HDC dc = PdCreateSurfaceDC(info);
    if (!dc)
        return;
    item.hDC = dc;
    item.hwndItem = control;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    PdReleaseSurfaceDC(dc);
}

// The default height goes out in the structure, so a parent that does not answer leaves it
// standing. The result is held to 1..255: 0 becomes 1 and 400 becomes 255.
UINT MeasureItem(HWND control, UINT ctlType, UINT itemID, DWORD itemData, UINT defaultHeight)
{
    MEASUREITEMSTRUCT m;
    m.CtlType = ctlType;
    m.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    m.itemID = itemID;
    m.itemData = itemData;
    m.itemHeight = defaultHeight;
    if (HWND parent = GetParent(control))
        SendMessage(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    return std::clamp<UINT>(m.itemHeight, 1, 255);
}

} // namespace pdwin

// Calls after the first do nothing, so it can be called from several places.
void PdRegisterStandardControls()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    pdwin::RegisterButtonClass();
    pdwin::RegisterStaticClass();
    pdwin::RegisterEditClass();
    pdwin::RegisterListBoxClass();
    pdwin::RegisterComboBoxClass();
    pdwin::RegisterScrollBarClass();
}
