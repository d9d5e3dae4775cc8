// The non-client area of ordinary windows: frame, caption, system-menu box,
// minimize and maximize boxes, scroll bars; hit testing; moving and sizing
// by the frame; scroll bar tracking; minimized windows' icons.
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/win/dialogs.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/winwidget.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// Works out where the frame, caption, boxes, menu bar and scroll bars of a window lie, and uses
// the same rectangles to paint them into its backing image, to answer hit tests and to follow the
// mouse. The rectangles count from the window's outer top left corner, so screen points are
// shifted by GetWindowRect first. TrackFrame and TrackScrollBar fill one shared Tracker, which
// TrackingMouse then advances on mouse input and clears on release. Scroll tracking only sends
// messages; the stored position changes when SetScrollPos or SetScrollRange is called. Those
// functions repaint just the bars, unless a bar appears or goes and the client area must be worked
// out again.
QColor sysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set. A test for
// non-zero would take a window with only a border for one with a caption.
bool hasCaption(const WindowRecord& r) { return (r.style & WS_CAPTION) == WS_CAPTION; }

QRect captionRect(const WindowRecord& r)
{
    if (!hasCaption(r))
        return {};
    const int f = FrameThickness(r);
    // With a frame of 4 and a window 200 wide, the caption runs from x 4 to 195, since QRect's
    // right edge is inclusive. The other rectangles build on this one.
    return QRect(f, f, r.rect.width() - 2 * f, GetSystemMetrics(SM_CYCAPTION) - 1);
}

QRect sysMenuBox(const WindowRecord& r)
{
    const QRect cap = captionRect(r);
    if (cap.isEmpty() || !(r.style & WS_SYSMENU))
        return {};
    // One row shorter than the caption, whose last row holds the dividing line that PaintNonClient
    // draws. The minimize and maximize boxes do the same.
    return QRect(cap.left(), cap.top(), GetSystemMetrics(SM_CXSIZE), cap.height() - 1);
}

QRect maxBox(const WindowRecord& r)
{
    const QRect cap = captionRect(r);
    if (cap.isEmpty() || !(r.style & WS_MAXIMIZEBOX))
        return {};
    const int w = GetSystemMetrics(SM_CXSIZE);
    // The + 1 makes up for the inclusive right edge: with cap.right() 195 and a box 18 wide, the
    // box covers x 178 to 195.
    return QRect(cap.right() - w + 1, cap.top(), w, cap.height() - 1);
}

QRect minBox(const WindowRecord& r)
{
    const QRect cap = captionRect(r);
    if (cap.isEmpty() || !(r.style & WS_MINIMIZEBOX))
        return {};
    const int w = GetSystemMetrics(SM_CXSIZE);
    // The minimize box moves one box width left only if there is a maximize box. In the example
    // above it then ends at x 177, directly beside the other's 178.
    const int right = (r.style & WS_MAXIMIZEBOX) ? cap.right() - w : cap.right();
    return QRect(right - w + 1, cap.top(), w, cap.height() - 1);
}

QRect menuBarRect(const WindowRecord& r)
{
    if (r.isChild() || !r.menu)
        return {};
    const int f = FrameThickness(r);
    // bottom() is the last caption row, so the menu starts on the next one; without a caption it
    // starts right inside the frame.
    const int top = hasCaption(r) ? captionRect(r).bottom() + 1 : f;
    return QRect(f, top, r.rect.width() - 2 * f, MenuBarHeight(r));
}

QFont captionFont()
{
    QFont f;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

void raisedBox(QPainter& p, const QRect& box)
{
    p.fillRect(box, sysColor(COLOR_BTNFACE));
    p.setPen(sysColor(COLOR_BTNHIGHLIGHT));
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    // The shadow is drawn after the highlight and so takes the two corners they share, top right
    // and bottom left.
    p.setPen(sysColor(COLOR_BTNSHADOW));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
}

// size is half the length of the base. For size 4 pointing up, the base runs from -4 to 4 at y +2
// and the tip is at y -3, all relative to centre. The painter is left with no pen and no brush, so
// a caller must set a pen again before it draws lines or text.
void triangle(QPainter& p, QPoint centre, int dir /* 0 up 1 down 2 left 3 right */, int size)
{
    QPolygon poly;
    switch (dir) {
    case 0: poly << centre + QPoint(-size, size / 2) << centre + QPoint(size, size / 2) << centre + QPoint(0, -size / 2 - 1); break;
    case 1: poly << centre + QPoint(-size, -size / 2) << centre + QPoint(size, -size / 2) << centre + QPoint(0, size / 2 + 1); break;
    case 2: poly << centre + QPoint(size / 2, -size) << centre + QPoint(size / 2, size) << centre + QPoint(-size / 2 - 1, 0); break;
    default: poly << centre + QPoint(-size / 2, -size) << centre + QPoint(-size / 2, size) << centre + QPoint(size / 2 + 1, 0); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(sysColor(COLOR_BTNTEXT));
    p.drawPolygon(poly);
    p.setBrush(Qt::NoBrush);
}

void paintScrollBar(QPainter& p, const WindowRecord& r, int bar)
{
    const QRect sb = ScrollBarRect(r, bar);
    if (sb.isEmpty())
        return;
    const ScrollBarState& s = bar == SB_VERT ? r.vscroll : r.hscroll;
    const bool vertical = bar == SB_VERT;
    const int arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
    p.fillRect(sb, sysColor(COLOR_SCROLLBAR));
    p.setPen(sysColor(COLOR_WINDOWFRAME));
    // drawRect with a one pixel pen reaches one pixel past the rectangle on the right and bottom;
    // the -1 keeps the outline inside. The same adjustment recurs wherever an outline is drawn
    // here.
    p.drawRect(sb.adjusted(0, 0, -1, -1));
    const QRect first = vertical ? QRect(sb.left(), sb.top(), sb.width(), arrow) : QRect(sb.left(), sb.top(), arrow, sb.height());
    const QRect last = vertical ? QRect(sb.left(), sb.bottom() - arrow + 1, sb.width(), arrow)
                                : QRect(sb.right() - arrow + 1, sb.top(), arrow, sb.height());
    for (const QRect& a : {first, last}) {
        raisedBox(p, a.adjusted(1, 1, -1, -1));
        p.setPen(sysColor(COLOR_WINDOWFRAME));
        p.drawRect(a.adjusted(0, 0, -1, -1));
    }
    // With an empty or reversed range the bar keeps its two boxes but gets no triangles and no
    // thumb. The test also keeps the division below from dividing by zero.
    const bool enabled = s.max > s.min;
    if (enabled) {
        triangle(p, first.center(), vertical ? 0 : 2, 4);
        triangle(p, last.center(), vertical ? 1 : 3, 4);
        // The thumb is as long as an arrow box, so its start can travel the length less three of
        // them. A bar of 200 with arrows of 16 leaves 152; position 25 in 0 to 100 gives offset
        // 38, and the thumb starts at 16 + 38 = 54.
        const int track = (vertical ? sb.height() : sb.width()) - 3 * arrow;
        const int offset = track > 0 ? static_cast<int>(static_cast<long long>(s.pos - s.min) * track / (s.max - s.min)) : 0;
        const QRect thumb = vertical ? QRect(sb.left(), sb.top() + arrow + offset, sb.width(), arrow)
                                     : QRect(sb.left() + arrow + offset, sb.top(), arrow, sb.height());
        raisedBox(p, thumb.adjusted(1, 1, -1, -1));
        p.setPen(sysColor(COLOR_WINDOWFRAME));
        p.drawRect(thumb.adjusted(0, 0, -1, -1));
    }
}

// First and Last are the arrow boxes, PageFirst and PageLast the track before and after the thumb.
// The names serve both directions, so First is the top or the left.
enum class ScrollPart { None, First, PageFirst, Thumb, PageLast, Last };

// Tells which part of the bar lies under a point in window coordinates. thumbStart is written only
// when the point is between the arrows and the range is not empty, so the caller must give it a
// value beforehand.
ScrollPart scrollPartAt(const WindowRecord& r, int bar, QPoint windowPos, int* thumbStart = nullptr)
{
    const QRect sb = ScrollBarRect(r, bar);
    if (!sb.contains(windowPos))
        return ScrollPart::None;
    const ScrollBarState& s = bar == SB_VERT ? r.vscroll : r.hscroll;
    const bool vertical = bar == SB_VERT;
    const int arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
    const int along = vertical ? windowPos.y() - sb.top() : windowPos.x() - sb.left();
    const int length = vertical ? sb.height() : sb.width();
    if (along < arrow)
        return ScrollPart::First;
    if (along >= length - arrow)
        return ScrollPart::Last;
    if (s.max <= s.min)
        return ScrollPart::None;
    const int track = length - 3 * arrow;
    // Must stay the same calculation as in paintScrollBar, or clicks would not match the thumb on
    // screen.
    const int thumb = arrow + (track > 0 ? static_cast<int>(static_cast<long long>(s.pos - s.min) * track / (s.max - s.min)) : 0);
    if (thumbStart)
        *thumbStart = thumb;
    if (along < thumb)
        return ScrollPart::PageFirst;
    if (along >= thumb + arrow)
        return ScrollPart::PageLast;
    return ScrollPart::Thumb;
}

// Position for the thumb dragged to `along` pixels from the bar's start.
int thumbPosition(const WindowRecord& r, int bar, int thumbStart)
{
    const QRect sb = ScrollBarRect(r, bar);
    const ScrollBarState& s = bar == SB_VERT ? r.vscroll : r.hscroll;
    const bool vertical = bar == SB_VERT;
    const int arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
    const int track = (vertical ? sb.height() : sb.width()) - 3 * arrow;
    if (track <= 0)
        return s.min;
    // The reverse of the painting formula: a thumb start of 92 with arrows of 16 gives offset 76,
    // and 76 of 152 in a range of 0 to 100 is position 50. The clamp lets a drag past either end
    // reach exactly min or max. Both directions round down, so position 1 is drawn at offset 1 but
    // reads back as 0.
    const int offset = std::clamp(thumbStart - arrow, 0, track);
    return s.min + static_cast<int>(static_cast<long long>(offset) * (s.max - s.min) / track);
}

// The drag in progress; kind None means there is none. Moving and sizing use hit, start, startRect
// and limits, while scrolling uses bar, part, grabOffset and thumbPos.
struct Tracker {
    enum class Kind { None, Move, Size, Scroll } kind = Kind::None;
    HWND hwnd = nullptr;
    LRESULT hit = 0;
    QPoint start;
    QRect startRect;
    MINMAXINFO limits{};
    int bar = 0;
    ScrollPart part = ScrollPart::None;
    // Distance from the start of the thumb to the point where it was pressed, so that the thumb
    // does not jump to the mouse when the drag begins.
    int grabOffset = 0;
    // The position last reported, kept so that SB_THUMBTRACK is sent again only when it changes.
    int thumbPos = 0;
    // Last known mouse point in screen coordinates, which the repeat timer compares with the bar.
    QPoint mouse;
};

// One instance for all windows: starting a new drag overwrites whatever was there.
Tracker& tracker()
{
    static Tracker t;
    return t;
}

void sendScroll(HWND hwnd, int bar, WORD code, int pos)
{
    // The position travels in the high word and keeps only 16 bits: -5 arrives as 65531 unless the
    // receiver reads it as signed. The zero lParam marks a window's own bar, not a scroll bar
    // control.
    SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, static_cast<WORD>(pos)), 0);
}

WORD codeOf(ScrollPart part)
{
    switch (part) {
    case ScrollPart::First: return SB_LINEUP;
    case ScrollPart::PageFirst: return SB_PAGEUP;
    case ScrollPart::PageLast: return SB_PAGEDOWN;
    case ScrollPart::Last: return SB_LINEDOWN;
    // Thumb has no step code of its own. TrackScrollBar sends codeOf and starts its repeat timer
    // only for the other parts.
    default: return SB_ENDSCROLL;
    }
}

// Works from the rectangle at the start and the whole distance since then, not from the last step,
// so a drag that ran into a limit fits the mouse again when it comes back.
QRect trackedRect(const Tracker& t, QPoint screen)
{
    const QPoint d = screen - t.start;
    QRect r = t.startRect;
    if (t.kind == Tracker::Kind::Move)
        return r.translated(d);
    const LRESULT h = t.hit;
    if (h == HTLEFT || h == HTTOPLEFT || h == HTBOTTOMLEFT)
        r.setLeft(std::min(r.left() + d.x(), r.right() - t.limits.ptMinTrackSize.x + 1));
    if (h == HTRIGHT || h == HTTOPRIGHT || h == HTBOTTOMRIGHT)
        r.setRight(std::max(r.right() + d.x(), r.left() + t.limits.ptMinTrackSize.x - 1));
    if (h == HTTOP || h == HTTOPLEFT || h == HTTOPRIGHT)
        r.setTop(std::min(r.top() + d.y(), r.bottom() - t.limits.ptMinTrackSize.y + 1));
    if (h == HTBOTTOM || h == HTBOTTOMLEFT || h == HTBOTTOMRIGHT)
        r.setBottom(std::max(r.bottom() + d.y(), r.top() + t.limits.ptMinTrackSize.y - 1));
    // Applied after the minimum, so the maximum wins if a program gives limits that contradict
    // each other.
    if (r.width() > t.limits.ptMaxTrackSize.x)
        r.setWidth(t.limits.ptMaxTrackSize.x);
    if (r.height() > t.limits.ptMaxTrackSize.y)
        r.setHeight(t.limits.ptMaxTrackSize.y);
    return r;
}

// A corner gives two edges, such as HTTOPLEFT giving top and left; a code that is no sizing edge
// gives an empty set.
Qt::Edges edgesOf(LRESULT hit)
{
    Qt::Edges e;
    if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
        e |= Qt::LeftEdge;
    if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
        e |= Qt::RightEdge;
    if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
        e |= Qt::TopEdge;
    if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
        e |= Qt::BottomEdge;
    return e;
}

void paintIconView(WindowRecord& r, QPainter& p)
{
    const QRect all(QPoint(0, 0), r.image.size());
    p.fillRect(all, sysColor(COLOR_BACKGROUND));
    const int iconSize = GetSystemMetrics(SM_CXICON);
    const QRect iconRect((all.width() - iconSize) / 2, 2, iconSize, iconSize);
    QImage icon;
    if (r.cls->wc.hIcon)
        icon = PdIconToArgb(r.cls->wc.hIcon);
    if (!icon.isNull()) {
        p.drawImage(iconRect, icon);
    } else {
        // A small window picture for classes without an icon.
        p.fillRect(iconRect.adjusted(2, 4, -2, -4), sysColor(COLOR_WINDOW));
        p.setPen(sysColor(COLOR_WINDOWFRAME));
        p.drawRect(iconRect.adjusted(2, 4, -3, -5));
        p.fillRect(QRect(iconRect.left() + 3, iconRect.top() + 5, iconRect.width() - 6, 5), sysColor(COLOR_ACTIVECAPTION));
    }
    // Leaves one blank row below the icon and takes the rest. An icon of 32 at y 2 ends at row 33,
    // so the title starts at row 35.
    const QRect title(0, iconRect.bottom() + 2, all.width(), all.height() - iconRect.bottom() - 2);
    if (r.active)
        p.fillRect(title, sysColor(COLOR_ACTIVECAPTION));
    p.setPen(sysColor(r.active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    QFont f;
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               p.fontMetrics().elidedText(PdAnsiToQString(r.text.c_str(), static_cast<int>(r.text.size())),
                                          Qt::ElideRight, all.width()));
}

} // namespace

// The bars lie just outside the client rectangle, which must already have been made smaller to
// leave room for them. A hidden bar, or any bar of a minimized window, gives an empty rectangle,
// which painting skips and hit testing never matches.
QRect ScrollBarRect(const WindowRecord& r, int bar)
{
    if (r.style & WS_MINIMIZE)
        return {};
    if (bar == SB_VERT && r.vscroll.shown)
        return QRect(r.client.right() + 1, r.client.top(), GetSystemMetrics(SM_CXVSCROLL), r.client.height());
    if (bar == SB_HORZ && r.hscroll.shown)
        return QRect(r.client.left(), r.client.bottom() + 1, r.client.width(), GetSystemMetrics(SM_CYHSCROLL));
    return {};
}

void PaintNonClient(WindowRecord& r)
{
    if (!r.ordinary() || BackingImage(r).isNull())
        return;
    QPainter p(&r.image);
    if (r.style & WS_MINIMIZE) {
        paintIconView(r, p);
        p.end();
        ShowImage(r, QRect(QPoint(0, 0), r.image.size()));
        return;
    }
    const QRect all(QPoint(0, 0), r.image.size());
    const int f = FrameThickness(r);
    // A child window is painted with inactive colours even when its record is marked active.
    const bool active = r.active && !r.isChild();
    if (f > 0) {
        const bool thick = (r.style & WS_THICKFRAME) != 0;
        // A sizing frame takes the border colours, a wider fixed frame the caption colour while
        // active, and a frame of one pixel is just a line.
        const QColor band = thick ? sysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                  : (f > 1 ? sysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER)
                                           : sysColor(COLOR_WINDOWFRAME));
        QRegion frameArea = QRegion(all) - QRegion(all.adjusted(f, f, -f, -f));
        // The fill below covers the whole window; without this clip it would wipe out what the
        // program drew in the client area.
        p.setClipRegion(frameArea);
        p.fillRect(all, band);
        p.setPen(sysColor(COLOR_WINDOWFRAME));
        p.drawRect(all.adjusted(0, 0, -1, -1));
        if (f > 1)
            p.drawRect(all.adjusted(f - 1, f - 1, -f, -f));
        if (thick && hasCaption(r)) {
            // Corner notches of the sizing frame.
            const int n = GetSystemMetrics(SM_CYCAPTION) + f - 1;
            p.drawLine(n, 0, n, f - 1);
            p.drawLine(all.width() - n - 1, 0, all.width() - n - 1, f - 1);
            p.drawLine(n, all.height() - f, n, all.height() - 1);
            p.drawLine(all.width() - n - 1, all.height() - f, all.width() - n - 1, all.height() - 1);
            p.drawLine(0, n, f - 1, n);
            p.drawLine(all.width() - f, n, all.width() - 1, n);
            p.drawLine(0, all.height() - n - 1, f - 1, all.height() - n - 1);
            p.drawLine(all.width() - f, all.height() - n - 1, all.width() - 1, all.height() - n - 1);
        }
        p.setClipping(false);
    }
    if (hasCaption(r)) {
        const QRect cap = captionRect(r);
        p.fillRect(cap, sysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        p.setPen(sysColor(COLOR_WINDOWFRAME));
        p.drawLine(cap.bottomLeft(), cap.bottomRight());
        QRect textArea = cap.adjusted(0, 0, 0, -1);
        if (QRect box = sysMenuBox(r); !box.isEmpty()) {
            p.fillRect(box, sysColor(COLOR_BTNFACE));
            p.setPen(sysColor(COLOR_WINDOWFRAME));
            p.drawLine(box.topRight() + QPoint(1, 0), box.bottomRight() + QPoint(1, 0));
            const QRect bar(box.left() + 3, box.center().y() - 1, box.width() - 6, 3);
            p.fillRect(bar.translated(1, 1), sysColor(COLOR_BTNSHADOW));
            p.fillRect(bar, sysColor(COLOR_BTNHIGHLIGHT));
            p.drawRect(bar.adjusted(0, 0, -1, -1));
            // Skips the dividing line, which is drawn one pixel to the right of the box.
            textArea.setLeft(box.right() + 2);
        }
        for (const QRect& box : {minBox(r), maxBox(r)}) {
            if (box.isEmpty())
                continue;
            raisedBox(p, box.adjusted(1, 0, 0, 0));
            p.setPen(sysColor(COLOR_WINDOWFRAME));
            p.drawLine(box.topLeft(), box.bottomLeft());
            // Taking the smaller value makes the text end before the leftmost box, whichever boxes
            // exist.
            textArea.setRight(std::min(textArea.right(), box.left() - 1));
        }
        if (QRect box = minBox(r); !box.isEmpty())
            triangle(p, box.center() + QPoint(1, 0), 1, 4);
        if (QRect box = maxBox(r); !box.isEmpty()) {
            // A maximized window shows an up and a down triangle, the sign for restoring.
            if (r.style & WS_MAXIMIZE) {
                triangle(p, box.center() + QPoint(1, -3), 0, 3);
                triangle(p, box.center() + QPoint(1, 4), 1, 3);
            } else {
                triangle(p, box.center() + QPoint(1, 0), 0, 4);
            }
        }
        // The triangles above leave the painter without a pen, so the text colour is set after
        // them. The font likewise comes before fontMetrics, which measures with the current font.
        p.setPen(sysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        p.setFont(captionFont());
        const QString title = PdAnsiToQString(r.text.c_str(), static_cast<int>(r.text.size()));
        p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(title, Qt::ElideRight, textArea.width()));
    }
    if (QRect bar = menuBarRect(r); !bar.isEmpty())
        PaintMenuBar(r, p, bar);
    paintScrollBar(p, r, SB_VERT);
    paintScrollBar(p, r, SB_HORZ);
    // Each bar is only as long as the client area, so where both are shown a square between their
    // ends belongs to neither and is filled here.
    if (r.vscroll.shown && r.hscroll.shown)
        p.fillRect(QRect(r.client.right() + 1, r.client.bottom() + 1, GetSystemMetrics(SM_CXVSCROLL),
                         GetSystemMetrics(SM_CYHSCROLL)),
                   sysColor(COLOR_BTNFACE));
    p.end();
    ShowImage(r, all);
}

// Goes from the inner parts outwards, and the first match wins. The sizing frame comes after the
// caption and menu.
LRESULT DefaultHitTest(WindowRecord& r, QPoint screen)
{
    RECT wr;
    // The position is taken from GetWindowRect because a child's r.rect is relative to its parent,
    // not to the screen.
    GetWindowRect(r.hwnd, &wr);
    const QPoint pos = screen - QPoint(wr.left, wr.top);
    const QRect all(QPoint(0, 0), r.rect.size());
    if (!all.contains(pos))
        return HTNOWHERE;
    // A minimized window counts as caption all over, so its icon can be dragged from any point.
    if (r.style & WS_MINIMIZE)
        return HTCAPTION;
    if (r.client.contains(pos))
        return HTCLIENT;
    if (ScrollBarRect(r, SB_VERT).contains(pos))
        return HTVSCROLL;
    if (ScrollBarRect(r, SB_HORZ).contains(pos))
        return HTHSCROLL;
    if (sysMenuBox(r).contains(pos))
        return HTSYSMENU;
    if (minBox(r).contains(pos))
        return HTMINBUTTON;
    if (maxBox(r).contains(pos))
        return HTMAXBUTTON;
    if (captionRect(r).contains(pos))
        return HTCAPTION;
    if (menuBarRect(r).contains(pos))
        return HTMENU;
    const int f = FrameThickness(r);
    if ((r.style & WS_THICKFRAME) && !(r.style & WS_MAXIMIZE)) {
        // Corners reach along both edges and are tested before the plain edges, which would match
        // there too. With a frame of 4 and a corner of 24, the point (2, 10) is HTTOPLEFT, while
        // (2, 100) in a tall window is HTLEFT.
        const int corner = GetSystemMetrics(SM_CYCAPTION) + f;
        const bool left = pos.x() < f, right = pos.x() >= all.width() - f;
        const bool top = pos.y() < f, bottom = pos.y() >= all.height() - f;
        const bool nearLeft = pos.x() < corner, nearRight = pos.x() >= all.width() - corner;
        const bool nearTop = pos.y() < corner, nearBottom = pos.y() >= all.height() - corner;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if (r.vscroll.shown && r.hscroll.shown &&
        QRect(r.client.right() + 1, r.client.bottom() + 1, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)).contains(pos))
        return (r.style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
    return f > 0 ? HTBORDER : HTNOWHERE;
}

void DefaultPaintIcon(WindowRecord& r) { PaintNonClient(r); }

// Returns true when the mouse input belonged to a drag. The window passed in is ignored: the drag
// stays with the window it began on, wherever the mouse is.
bool TrackingMouse(HWND, QPoint screen, bool released)
{
    Tracker& t = tracker();
    if (t.kind == Tracker::Kind::None)
        return false;
    t.mouse = screen;
    WindowRecord* r = Record(t.hwnd);
    // The window may have been destroyed during the drag, for instance by its own scroll handler.
    if (!r) {
        t.kind = Tracker::Kind::None;
        return false;
    }
    if (t.kind == Tracker::Kind::Move || t.kind == Tracker::Kind::Size) {
        const QRect target = trackedRect(t, screen);
        // The rectangle may be relative to a parent while the mouse is in screen coordinates; this
        // works because only the distance moved is added.
        SetWindowPos(t.hwnd, nullptr, target.x(), target.y(), target.width(), target.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (t.part == ScrollPart::Thumb) {
        RECT wr;
        GetWindowRect(t.hwnd, &wr);
        const QPoint inWindow = screen - QPoint(wr.left, wr.top);
        // Where the thumb would start now. If it was at 54 and pressed at 60, the grab offset is
        // 6, and a mouse at 98 puts its start at 92.
        const int along = (t.bar == SB_VERT ? inWindow.y() - ScrollBarRect(*r, SB_VERT).top()
                                            : inWindow.x() - ScrollBarRect(*r, SB_HORZ).left()) - t.grabOffset;
        const int pos = thumbPosition(*r, t.bar, along);
        if (pos != t.thumbPos) {
            t.thumbPos = pos;
            sendScroll(t.hwnd, t.bar, SB_THUMBTRACK, pos);
        }
    }
    if (released) {
        HWND hwnd = t.hwnd;
        // Copied and cleared before the last messages go out: their handlers may run any code,
        // including the start of another drag, which must not be cleared afterwards.
        const Tracker ended = t;
        t.kind = Tracker::Kind::None;
        if (ended.kind == Tracker::Kind::Scroll) {
            if (ended.part == ScrollPart::Thumb)
                sendScroll(hwnd, ended.bar, SB_THUMBPOSITION, ended.thumbPos);
            sendScroll(hwnd, ended.bar, SB_ENDSCROLL, 0);
        }
        WakeLoop();
    }
    return true;
}

void TrackFrame(HWND hwnd, LRESULT hit, QPoint screen)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !r->frame || (r->style & WS_MAXIMIZE))
        return;
    // A top-level window is first offered to the window system; if that takes the drag, the
    // Tracker stays untouched. Children, and windows it refuses, are moved by TrackingMouse.
    if (!r->isChild()) {
        if (QWindow* w = r->frame->windowHandle()) {
            const bool handled = hit == HTCAPTION ? w->startSystemMove() : w->startSystemResize(edgesOf(hit));
            if (handled)
                return;
        }
    }
    // If the button is already up, no release would come to end the drag.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    Tracker& t = tracker();
    t = Tracker{};
    t.kind = hit == HTCAPTION ? Tracker::Kind::Move : Tracker::Kind::Size;
    t.hwnd = hwnd;
    t.hit = hit;
    t.start = screen;
    t.startRect = r->rect;
    t.limits.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    t.limits.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * FrameThickness(*r),
                               GetSystemMetrics(SM_CYSCREEN) + 2 * FrameThickness(*r)};
    t.limits.ptMaxSize = t.limits.ptMaxTrackSize;
    // The limits hold the defaults before this is sent, so the program need only change those it
    // cares about.
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&t.limits));
}

// Runs a whole press on a scroll bar and returns only when it is over, handling other messages
// meanwhile in a modal loop.
void TrackScrollBar(HWND hwnd, int bar, QPoint windowPos)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return;
    int thumbStart = 0;
    const ScrollPart part = scrollPartAt(*r, bar, windowPos, &thumbStart);
    if (part == ScrollPart::None)
        return;
    const ScrollBarState& s = bar == SB_VERT ? r->vscroll : r->hscroll;
    // The first step happens at once on the press. Pressing the thumb sends nothing until it
    // moves.
    if (part != ScrollPart::Thumb)
        sendScroll(hwnd, bar, codeOf(part), 0);
    // The click was already over, so the sequence is closed here without a loop.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        sendScroll(hwnd, bar, SB_ENDSCROLL, 0);
        return;
    }
    Tracker& t = tracker();
    t = Tracker{};
    t.kind = Tracker::Kind::Scroll;
    t.hwnd = hwnd;
    t.bar = bar;
    t.part = part;
    t.thumbPos = s.pos;
    t.grabOffset = (bar == SB_VERT ? windowPos.y() - ScrollBarRect(*r, SB_VERT).top()
                                   : windowPos.x() - ScrollBarRect(*r, SB_HORZ).left()) - thumbStart;
    // Arrows and page areas repeat while the button is held over them.
    QTimer repeat;
    repeat.setInterval(400);
    // Capturing locals by reference holds because the timer is itself local and the modal loop
    // ends before this function returns.
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        // The first repeat waits 400 ms, the later ones 50 ms.
        repeat.setInterval(50);
        WindowRecord* rec = Record(hwnd);
        if (!rec || tracker().kind != Tracker::Kind::Scroll)
            return;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The part is looked up anew each time, so paging stops once the program has moved the
        // thumb under the mouse, and pauses while the mouse is elsewhere.
        if (scrollPartAt(*rec, bar, tracker().mouse - QPoint(wr.left, wr.top)) == part)
            sendScroll(hwnd, bar, codeOf(part), 0);
    });
    // Set here in screen coordinates so that the timer has a valid point even if the mouse never
    // moves.
    t.mouse = windowPos;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    t.mouse += QPoint(wr.left, wr.top);
    if (part != ScrollPart::Thumb)
        repeat.start();
    PdRunModalLoop([] { return tracker().kind != Tracker::Kind::Scroll || QGuiApplication::mouseButtons() == Qt::NoButton; });
    // Still set when the loop ended because no button was down but no release had been handled.
    // Ending it here ensures that the program gets its closing SB_ENDSCROLL, and SB_THUMBPOSITION
    // for a thumb.
    if (tracker().kind == Tracker::Kind::Scroll) {
        TrackingMouse(hwnd, tracker().mouse, true);
    }
}

} // namespace pdwin

using namespace pdwin;

namespace {

// Points into the window's record, so it must not be kept after the window goes. Gives null for a
// missing window and for values other than SB_VERT and SB_HORZ.
ScrollBarState* barState(HWND hwnd, int bar)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return nullptr;
    if (bar == SB_VERT)
        return &r->vscroll;
    if (bar == SB_HORZ)
        return &r->hscroll;
    return nullptr;
}

// A bar that appears or goes changes the client area.
void barsChanged(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return;
    const QSize before = r->client.size();
    RecalcFrame(*r);
    InvalidateAll(*r, true);
    // The size message goes out only if the client area really changed and the window is visible.
    if (r->client.size() != before && r->visible)
        SendMoveSize(hwnd, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

// Only the bars: what the program drew into the frame stays.
void redrawBars(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    // Without an image there is nothing to update, and a minimized window shows its icon instead
    // of bars.
    if (!r || !r->ordinary() || r->image.isNull() || (r->style & WS_MINIMIZE))
        return;
    QPainter p(&r->image);
    QRect area;
    for (int bar : {SB_VERT, SB_HORZ}) {
        paintScrollBar(p, *r, bar);
        area |= ScrollBarRect(*r, bar);
    }
    p.end();
    ShowImage(*r, area);
}

} // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    ScrollBarState* s = barState(hwnd, bar);
    if (!s)
        return 0;
    const int old = s->pos;
    // A range may be stored reversed, and std::clamp needs its lower bound first, hence the min
    // and max.
    s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
    if (redraw)
        redrawBars(hwnd);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    ScrollBarState* s = barState(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    // Refuses a span above 32767 in either direction: 0 to 40000 fails, -16000 to 16000 passes.
    if (maxPos - minPos > 32767 || minPos - maxPos > 32767)
        return FALSE;
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
        return TRUE;
    }
    ScrollBarState* s = barState(hwnd, bar);
    if (!s)
        return FALSE;
    const bool wasShown = s->shown;
    s->min = minPos;
    s->max = maxPos;
    // Pulls the old position into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    // Equal ends hide the bar. If that changes the bar's visibility, the frame is recalculated
    // even when redraw is false, because the client area depends on it.
    s->shown = minPos != maxPos;
    if (s->shown != wasShown)
        barsChanged(hwnd);
    else if (redraw)
        redrawBars(hwnd);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    ScrollBarState* s = barState(hwnd, bar);
    if (!s)
        return FALSE;
    // Either pointer may be null for a window's own bar. Nothing is written when the window does
    // not exist.
    if (minPos)
        *minPos = s->min;
    if (maxPos)
        *maxPos = s->max;
    return TRUE;
}

// Changes visibility but not the range, so a bar shown with an empty range appears without a
// thumb. A later SetScrollRange decides the visibility again.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    bool changed = false;
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == b || bar == SB_BOTH)
            if (ScrollBarState* s = barState(hwnd, b); s && s->shown != (show != 0)) {
                s->shown = show != 0;
                changed = true;
            }
    if (!Record(hwnd))
        return FALSE;
    // Done once after both bars are set, so SB_BOTH causes one recalculation and at most one size
    // message.
    if (changed)
        barsChanged(hwnd);
    return TRUE;
}
