// Painting: update regions, WM_PAINT through BeginPaint/EndPaint, window
// and client DCs over the backing image, scrolling the client area.
#include <QPainter>
#include <set>

#include "platform/win/gdi.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/winwidget.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

QRegion clientArea(const WindowRecord& r) { return QRegion(QRect(QPoint(0, 0), r.client.size())); }

// Handles of windows that were made dirty and not yet painted; a window
// that is hidden, painted or gone leaves when it is next looked at.
std::set<std::uintptr_t>& pendingPaint()
{
    static std::set<std::uintptr_t> pending;
    return pending;
}

bool wantsPaint(const WindowRecord& r) { return r.ordinary() && (r.ncPaintNeeded || !r.update.isEmpty()); }

} // namespace

bool InSight(const WindowRecord& r)
{
    QRect area = r.rect;
    for (const WindowRecord* w = &r; w->isChild();) {
        const WindowRecord* p = Record(w->parent);
        if (!p)
            return false;
        area &= QRect(QPoint(0, 0), p->client.size());
        if (area.isEmpty())
            return false;
        area.translate(p->rect.topLeft() + p->client.topLeft());
        w = p;
    }
    return true;
}

namespace {

HDC surfaceDC(WindowRecord& r, bool wholeWindow, const QRegion& clipInClient)
{
    if (!r.ordinary() || BackingImage(r).isNull())
        return nullptr;
    PdSurfaceDCInfo info;
    info.image = &r.image;
    info.window = r.hwnd;
    if (wholeWindow) {
        info.origin = QPoint(0, 0);
        info.clip = QRegion(QRect(QPoint(0, 0), r.image.size()));
    } else {
        info.origin = r.client.topLeft();
        info.clip = clipInClient.translated(r.client.topLeft());
    }
    HWND hwnd = r.hwnd;
    info.changed = [hwnd](const QRect& area) {
        if (WindowRecord* rec = Record(hwnd))
            ShowImage(*rec, area);
    };
    return PdCreateSurfaceDC(info);
}

// The background brush of the class: a brush, or a system colour + 1.
void eraseBackground(WindowRecord& r, HDC hdc)
{
    HBRUSH brush = r.cls->wc.hbrBackground;
    if (!brush)
        return;
    RECT rc{0, 0, r.client.width(), r.client.height()};
    FillRect(hdc, &rc, brush);
}

} // namespace

void ShowImage(WindowRecord& r, const QRect& windowRect)
{
    // A child window is shown through its parent's client widget: Qt then
    // has one widget to update for any number of children, and paints them
    // in their stacking order; widgets of its own would each be checked
    // against every sibling. A light window has no widget but that one.
    if (r.light) {
        if (WindowRecord* p = Record(r.parent); p && p->childHost())
            p->childHost()->update(windowRect.translated(r.rect.topLeft()));
        return;
    }
    if (r.isChild() && r.frame)
        if (WindowRecord* p = Record(r.parent); p && p->childHost() && r.frame->parentWidget() == p->childHost()) {
            p->childHost()->update(windowRect.translated(r.rect.topLeft()));
            // On X the host's update does not reach a child that painted
            // while its parent did not: it would show its old image.
            r.frame->update(windowRect);
            return;
        }
    if (r.frame)
        r.frame->update(windowRect);
    if (r.clientArea)
        r.clientArea->update(windowRect.translated(-r.client.topLeft()));
}

void InvalidateAll(WindowRecord& r, bool erase)
{
    if (!r.ordinary())
        return;
    r.ncPaintNeeded = true;
    r.update = clientArea(r);
    r.eraseNeeded = r.eraseNeeded || erase;
    NotePaintPending(r);
    WakeLoop();
}

void NotePaintPending(const WindowRecord& r)
{
    // A child out of sight is noted when it comes into sight (moved,
    // scrolled, shown, or its parent sized), not now.
    if (wantsPaint(r) && (!r.isChild() || InSight(r)))
        pendingPaint().insert(reinterpret_cast<std::uintptr_t>(r.hwnd));
}

void NotePaintPendingBelow(const WindowRecord& r)
{
    // Children out of sight wait until they come into it; theirs with them.
    for (HWND child : r.children)
        if (WindowRecord* c = Record(child); c && c->visible && (!c->ordinary() || InSight(*c))) {
            NotePaintPending(*c);
            NotePaintPendingBelow(*c);
        }
}

HWND NextWindowToPaint(HWND filter)
{
    auto& pending = pendingPaint();
    for (auto it = pending.begin(); it != pending.end();) {
        WindowRecord* r = Record(reinterpret_cast<HWND>(*it));
        if (!r || !wantsPaint(*r) || !IsWindowVisible(r->hwnd) || !InSight(*r)) {
            it = pending.erase(it);
            continue;
        }
        // A minimized window shows its icon, painted by the platform.
        if (r->style & WS_MINIMIZE) {
            r->update = QRegion();
            r->ncPaintNeeded = false;
            PaintNonClient(*r);
            it = pending.erase(it);
            continue;
        }
        if (!filter || r->hwnd == filter || IsChild(filter, r->hwnd))
            return r->hwnd;
        ++it;
    }
    return nullptr;
}

void PaintLightChildren(QPainter& p, const WindowRecord& r, const QRect& area)
{
    for (auto it = r.children.rbegin(); it != r.children.rend(); ++it) {
        const WindowRecord* c = Record(*it);
        if (!c || !c->light || !c->visible || c->image.isNull() || !c->rect.intersects(area))
            continue;
        const QRect part = area & QRect(c->rect.topLeft(), c->image.size());
        if (!part.isEmpty())
            p.drawImage(part.topLeft(), c->image, part.translated(-c->rect.topLeft()));
    }
}

// Erases with the class background as DefWindowProc does.
LRESULT DefaultErase(HWND hwnd, HDC hdc)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !r->cls->wc.hbrBackground)
        return 0;
    eraseBackground(*r, hdc);
    return 1;
}

} // namespace pdwin

using namespace pdwin;

QImage* PdBackingImage(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && r->ordinary() ? &BackingImage(*r) : nullptr;
}

QRect PdClientRectInWindow(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && r->ordinary() ? r->client : QRect();
}

void PdImageChanged(HWND hwnd, const QRect& windowRect)
{
    if (WindowRecord* r = Record(hwnd))
        ShowImage(*r, windowRect);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !ps)
        return nullptr;
    if (r->ncPaintNeeded) {
        r->ncPaintNeeded = false;
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        if (!(r = Record(hwnd)))
            return nullptr;
    }
    const QRegion update = r->update & clientArea(*r);
    const bool erase = r->eraseNeeded;
    r->update = QRegion();
    r->eraseNeeded = false;
    HDC hdc = surfaceDC(*r, false, update);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    const QRect b = update.boundingRect();
    ps->rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    ps->fErase = TRUE;
    if (erase && hdc)
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (ps && ps->hdc)
        PdReleaseSurfaceDC(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd || hwnd == GetDesktopWindow())
        return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    WindowRecord* r = Record(hwnd);
    return r ? surfaceDC(*r, false, clientArea(*r)) : nullptr;
}

HDC GetWindowDC(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r ? surfaceDC(*r, true, {}) : nullptr;
}

int ReleaseDC(HWND, HDC hdc)
{
    if (!hdc)
        return 0;
    if (PdReleaseSurfaceDC(hdc))
        return 1;
    return DeleteDC(hdc) ? 1 : 0;
}

namespace {

QRegion regionOf(const WindowRecord& r, LPCRECT rect)
{
    if (!rect)
        return clientArea(r);
    return QRegion(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))) & clientArea(r);
}

} // namespace

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase)
{
    if (!hwnd) {
        for (HWND top : TopLevelOrder())
            if (WindowRecord* r = Record(top))
                InvalidateAll(*r, true);
        return TRUE;
    }
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    if (!r->ordinary())
        return r->widget ? (r->widget->update(), TRUE) : FALSE;
    // Nothing of the client area: nothing to do (thousands of icons out of
    // sight hiding at once).
    if (rect && !QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                     .intersects(QRect(QPoint(0, 0), r->client.size())))
        return TRUE;
    r->update |= regionOf(*r, rect);
    r->eraseNeeded = r->eraseNeeded || erase;
    NotePaintPending(*r);
    WakeLoop();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    if (!rect)
        r->update = QRegion();
    else
        r->update -= regionOf(*r, rect);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    if (!rgn)
        return InvalidateRect(hwnd, nullptr, erase);
    r->update |= PdRegionOf(rgn) & clientArea(*r);
    r->eraseNeeded = r->eraseNeeded || erase;
    NotePaintPending(*r);
    WakeLoop();
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    if (!rgn)
        return ValidateRect(hwnd, nullptr);
    r->update -= PdRegionOf(rgn);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    const QRect b = r->update.boundingRect();
    if (rect)
        *rect = r->update.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return r->update.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    // The window and then those below it that wait for painting, each once,
    // parents first; the others need nothing. A window without children (an
    // icon among thousands waiting) need not look through all the others.
    std::vector<HWND> due;
    if (r->children.empty()) {
        if (pendingPaint().count(reinterpret_cast<std::uintptr_t>(hwnd)))
            due.push_back(hwnd);
    } else {
        for (auto it = pendingPaint().begin(); it != pendingPaint().end(); ++it) {
            HWND h = reinterpret_cast<HWND>(*it);
            if (h == hwnd || IsChild(hwnd, h))
                due.push_back(h);
        }
    }
    for (HWND h : due)
        if (WindowRecord* w = Record(h); w && wantsPaint(*w) && IsWindowVisible(h) && InSight(*w))
            SendMessage(h, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT update, HRGN rgn, UINT flags)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (rgn)
            InvalidateRgn(hwnd, rgn, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, update, (flags & RDW_ERASE) != 0);
        if (flags & RDW_FRAME) {
            r->ncPaintNeeded = true;
            NotePaintPending(*r);
        }
        if (flags & RDW_ALLCHILDREN)
            for (HWND child : r->children)
                RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & RDW_VALIDATE) {
        if (rgn)
            ValidateRgn(hwnd, rgn);
        else
            ValidateRect(hwnd, update);
    }
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r || r->isChild())
        return FALSE;
    const int before = r->client.top();
    RecalcFrame(*r);
    if (r->client.top() != before) {
        InvalidateAll(*r, true);
        SendMoveSize(hwnd, (r->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    }
    if ((r = Record(hwnd))) {
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
    }
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !r->ordinary())
        return FALSE;
    QRect area = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                      : QRect(QPoint(0, 0), r->client.size());
    area &= QRect(QPoint(0, 0), r->client.size());
    QRect clipArea = clip ? QRect(QPoint(clip->left, clip->top), QPoint(clip->right - 1, clip->bottom - 1)) : area;
    clipArea &= area;
    // Copy the pixels that stay visible; what is uncovered needs painting.
    const QRect source = area & clipArea.translated(-dx, -dy);
    const QImage moved = r->image.copy(source.translated(r->client.topLeft()));
    if (!r->image.isNull()) {
        QPainter p(&r->image);
        p.setClipRect(clipArea.translated(r->client.topLeft()));
        p.drawImage(source.translated(dx, dy).translated(r->client.topLeft()), moved);
    }
    QRegion uncovered = QRegion(clipArea) - QRegion(source.translated(dx, dy));
    // Pending updates move with the contents.
    r->update = (r->update.translated(dx, dy) & QRegion(area)) | (r->update - QRegion(area)) | uncovered;
    r->eraseNeeded = true;
    NotePaintPending(*r);
    if (!rect)
        for (HWND child : std::vector<HWND>(r->children))
            if (WindowRecord* c = Record(child)) {
                c->rect.translate(dx, dy);
                PlaceWidgets(*c);
                // Its image is made anew when it comes back into sight.
                if (!InSight(*c)) {
                    if (!c->image.isNull()) {
                        c->image = QImage();
                        InvalidateAll(*c, true);
                    }
                    continue;
                }
                NotePaintPending(*c);
                NotePaintPendingBelow(*c);
            }
    ShowImage(*r, r->client);
    WakeLoop();
    return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
