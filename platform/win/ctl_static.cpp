// The "STATIC" class: texts, icons, filled rectangles and frames.
#include "platform/win/control_internal.h"

#include "platform/win/gdi_internal.h"
#include "platform/win/resources.h"

#include <QPainter>

namespace pdwin {

namespace {

QColor SysColour(int index)
{
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Holds either a text or an icon, depending on the style. The icon handle is only kept here:
// replacing it destroys nothing, and STM_SETICON hands the old one back to the sender.
class StaticWidget : public QWidget {
public:
    StaticWidget(HWND h, QWidget* parent) : QWidget(parent), hwnd(h) { setFocusPolicy(Qt::NoFocus); }

    QString text;
    HICON icon = nullptr;

protected:
    // The style is read again on every paint, so a changed style shows at the next one. Rectangles
    // and frames return before ApplyColours, so WM_CTLCOLORSTATIC plays no part in their colours.
    void paintEvent(QPaintEvent*) override
    {
        DWORD style = StyleOf(hwnd);
        // The masked bits hold one number, not a set of flags, which is why the kind is compared
        // with == and not tested bit by bit.
        DWORD kind = style & SS_TYPEMASK;
        QPainter p(this);
        QRect r = rect();
        switch (kind) {
        case SS_BLACKRECT: p.fillRect(r, SysColour(COLOR_WINDOWFRAME)); return;
        case SS_GRAYRECT: p.fillRect(r, SysColour(COLOR_BACKGROUND)); return;
        case SS_WHITERECT: p.fillRect(r, SysColour(COLOR_WINDOW)); return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            int index = kind == SS_BLACKFRAME ? COLOR_WINDOWFRAME : kind == SS_GRAYFRAME ? COLOR_BACKGROUND : COLOR_WINDOW;
            p.setPen(SysColour(index));
            // A one pixel pen draws the right and bottom edges just outside the given rectangle.
            // For a 100 by 20 widget the 99 by 19 rectangle covers exactly 100 by 20 pixels;
            // without the adjustment those two edges would be cut off.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            return;
        }
        default: break;
        }
        ApplyColours(this, hwnd, WM_CTLCOLORSTATIC);
        if (autoFillBackground())
            p.fillRect(r, palette().color(QPalette::Window));
        if (kind == SS_ICON) {
            if (icon)
                p.drawImage(0, 0, PdIconToArgb(icon));
            return;
        }
        // Left, centred and right texts wrap at word breaks. Every other kind that gets this far
        // is drawn left-aligned without wrapping.
        int flags = Qt::AlignTop;
        if (kind == SS_CENTER)
            flags |= Qt::AlignHCenter | Qt::TextWordWrap;
        else if (kind == SS_RIGHT)
            flags |= Qt::AlignRight | Qt::TextWordWrap;
        else if (kind == SS_LEFT)
            flags |= Qt::AlignLeft | Qt::TextWordWrap;
        else
            flags |= Qt::AlignLeft;
        // Unless SS_NOPREFIX is set, an ampersand marks the mnemonic: "&Open" is drawn as "Open"
        // with the O underlined, and "&&" gives one ampersand.
        if (!(style & SS_NOPREFIX))
            flags |= Qt::TextShowMnemonic;
        p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : SysColour(COLOR_GRAYTEXT));
        p.drawText(r, flags, text);
    }

private:
    HWND hwnd;
};

// Makes the window as large as the icon's image, so a 32 by 32 icon gives a 32 by 32 window. The
// flags leave its place, stacking order and activation alone. With a null icon, or one without
// images, the size stays as it is.
void SizeToIcon(HWND hwnd, HICON icon)
{
    if (const PdIconImages* images = icon ? PdGetIconImages(icon) : nullptr)
        SetWindowPos(hwnd, nullptr, 0, 0, images->image.width(), images->image.height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only the icon kind treats the window name as a resource; its text member stays empty. An icon
// that is not found leaves a null handle, and paintEvent then draws no picture.
QWidget* MakeStatic(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)
{
    auto* w = new StaticWidget(hwnd, parent);
    if ((cs.style & SS_TYPEMASK) == SS_ICON) {
        // The text names the icon resource.
        if (cs.lpszName && *cs.lpszName)
            w->icon = LoadIcon(cs.hInstance, cs.lpszName);
    } else {
        w->text = FromAnsi(cs.lpszName);
    }
    return w;
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* w = dynamic_cast<StaticWidget*>(PdWidgetFromHwnd(hwnd));
    LRESULT result = 0;
    // Font messages are taken first and, once handled, return their result without reaching the
    // switch or DefWindowProc.
    if (w && HandleFontMessage(w, msg, wParam, result))
        return result;
    switch (msg) {
    case WM_CREATE:
        // The size the creator asked for gives way to the icon's. The message still goes on to
        // DefWindowProc.
        if (w && w->icon)
            SizeToIcon(hwnd, w->icon);
        break;
    case WM_SETTEXT:
        // An icon control keeps its picture when its text is set, since its name was only used at
        // creation to load the icon. In both cases DefWindowProc also sees the message.
        if (w && (StyleOf(hwnd) & SS_TYPEMASK) != SS_ICON) {
            w->text = FromAnsi(reinterpret_cast<LPCSTR>(lParam));
            w->update();
        }
        break;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON: {
        if (!w)
            return 0;
        HICON old = w->icon;
        w->icon = reinterpret_cast<HICON>(wParam);
        // A null icon clears the picture but keeps the window's last size, because SizeToIcon then
        // does nothing.
        SizeToIcon(hwnd, w->icon);
        w->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return w ? reinterpret_cast<LRESULT>(w->icon) : 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterStaticClass()
{
    WNDCLASS wc;
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = "STATIC";
    PdRegisterWidgetClass(wc, MakeStatic);
}

} // namespace pdwin
