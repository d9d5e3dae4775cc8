/*
 * Turns HDC handles into Dc records and reads or changes the drawing state kept in them: origins,
 * clip, colours and modes. An unknown handle gives the call's failure value, while
 * CreateCompatibleDC and GetDeviceCaps also accept null. Clipping has two layers, the area the DC
 * can show and the program's own region, and VisibleDevice combines them whenever a visibility
 * answer is needed. Both are compared in device coordinates, so rectangles from callers are mapped
 * first. Surface DCs are lent out by PdCreateSurfaceDC and must end with PdReleaseSurfaceDC, which
 * reports the area drawn on.
 */
#include "platform/win/gdi_dc.h"

#include <QGuiApplication>
#include <QScreen>

#include <strings.h>

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

namespace {

void Out(POINT* out, QPoint p)
{
    // Callers may pass null for a result they do not want, so the setters above this helper need
    // no check of their own.
    if (out)
        *out = POINT{p.x(), p.y()};
}

int RegionKind(const QRegion& r)
{
    // Emptiness is tested first because an empty region has no rectangles and would otherwise
    // count as complex.
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QSize ScreenSize()
{
    if (auto* screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(640, 480);
}

// The area the DC can show, in device coordinates, before the program's clip.
QRegion DeviceArea(const Dc& dc)
{
    switch (dc.kind) {
    case DcKind::Surface:
        // surfaceClip is kept in image coordinates. With origin (10,20), image pixel (10,20)
        // becomes device point (0,0).
        return dc.surfaceClip.translated(-dc.origin);
    case DcKind::Memory:
        if (auto* b = dc.state.bitmap ? std::get_if<BitmapData>(&dc.state.bitmap->data) : nullptr)
            return QRegion(b->image.rect());
        // A memory DC without a bitmap shows nothing, so clip queries on it report NULLREGION.
        return QRegion();
    case DcKind::Display:
        return QRegion(QRect(QPoint(0, 0), ScreenSize()));
    }
    return QRegion();
}

QRegion VisibleDevice(const Dc& dc)
{
    // Computed afresh on each call, so a new surface clip or another selected bitmap takes effect
    // without touching the program's clip.
    QRegion r = DeviceArea(dc);
    if (dc.state.clip)
        r &= *dc.state.clip;
    return r;
}

QRect LogicalRectToDevice(const DcState& s, int left, int top, int right, int bottom)
{
    // Sorts the corners, then subtracts 1 because right and bottom are exclusive here but
    // inclusive in QRect. With zero origins, left 10 and right 4 cover pixels 4 to 9. Equal sides
    // give an empty rectangle.
    const QPoint a = LogicalToDevice(s, left, top), b = LogicalToDevice(s, right, bottom);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

HDC MakeDisplayDc()
{
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Display;
    return RegisterDc(std::move(dc));
}

template <class T> T Swap(HDC hdc, T DcState::*field, T value, T failed)
{
    // The attribute setters share this: `field` picks the member of DcState, and `failed` is
    // returned when the handle is unknown. Values must be validated by the caller, since whatever
    // arrives is stored.
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return failed;
    return std::exchange(dc->state.*field, value);
}

template <class T> T Read(HDC hdc, T DcState::*field, T failed)
{
    Dc* dc = LookupDc(hdc);
    return dc ? dc->state.*field : failed;
}

} // namespace

HDC CreateCompatibleDC(HDC hdc)
{
    // A handle that is given must be live, but nothing is copied from it: the new DC starts with
    // the default state.
    if (hdc && !LookupDc(hdc))
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Memory;
    return RegisterDc(std::move(dc));
}

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    // Only the display exists; printing goes through the viewer.
    if (!driver || strcasecmp(driver, "DISPLAY") != 0)
        return nullptr;
    return MakeDisplayDc();
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData)
{
    return CreateDC(driver, device, output, initData);
}

BOOL DeleteDC(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    // Surface DCs are refused here because PdReleaseSurfaceDC must end them; otherwise the changed
    // callback would never hear of the drawing.
    if (!dc || dc->kind == DcKind::Surface)
        return FALSE;
    DestroyDc(hdc);
    return TRUE;
}

int SaveDC(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    // The level returned is the depth of the stack after the push, so the first save is level 1
    // and 0 can mean failure.
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || dc->saved.empty())
        return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A negative level counts back from the latest save. With three saved states, -1 becomes 3 and
    // -3 becomes 1, while -4 becomes 0 and is refused below.
    if (level < 0)
        level = count + 1 + level;
    if (level < 1 || level > count)
        return FALSE;
    // The state is copied out before the resize destroys it. The restored level is dropped as
    // well: restoring level 2 of 3 leaves one saved state.
    DcState state = dc->saved[static_cast<std::size_t>(level - 1)];
    dc->saved.resize(static_cast<std::size_t>(level - 1));
    // Held separately because `state` is moved from on the next line and the bitmap is still
    // needed for selecting it again.
    ObjectPtr bitmap = state.bitmap;
    dc->state = std::move(state);
    if (dc->kind == DcKind::Memory) {
        // For a memory DC the bitmap is not just a copied field: it is cleared and then selected
        // through SetSelectedBitmap.
        dc->state.bitmap = nullptr;
        SetSelectedBitmap(*dc, bitmap);
    }
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    // A null handle is accepted and answered for the display, since no value below depends on the
    // DC.
    if (hdc && !LookupDc(hdc))
        return 0;
    const QSize screen = ScreenSize();
    switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dots per inch: 25.4 / 96 equals 254 / 960. Multiplying first keeps the
    // precision, so 1920 pixels give 508.
    case HORZSIZE: return screen.width() * 254 / 960;
    case VERTSIZE: return screen.height() * 254 / 960;
    case HORZRES: return screen.width();
    case VERTRES: return screen.height();
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1; // more than 256 colours
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7E07;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT
             | RC_STRETCHDIB;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 pixel aspect, about 50.9, rounded up.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
    }
}

int SetMapMode(HDC hdc, int mode)
{
    // The previous mode can only be MM_TEXT, so the value returned on success is fixed.
    if (!LookupDc(hdc) || mode != MM_TEXT)
        return 0;
    return MM_TEXT;
}

int GetMapMode(HDC hdc) { return LookupDc(hdc) ? MM_TEXT : 0; }

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    // std::exchange stores the new origin and hands back the old one, so `previous` receives the
    // value from before the call.
    Out(previous, std::exchange(dc->state.viewportOrg, QPoint(Bounded(x), Bounded(y))));
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    Out(previous, std::exchange(dc->state.windowOrg, QPoint(Bounded(x), Bounded(y))));
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* origin)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    Out(origin, dc->state.viewportOrg);
    return TRUE;
}

BOOL GetWindowOrgEx(HDC hdc, POINT* origin)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    Out(origin, dc->state.windowOrg);
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    // Must come before the assignment, or the caller would get the moved origin instead of the
    // previous one.
    Out(previous, dc->state.viewportOrg);
    dc->state.viewportOrg = QPoint(BoundedSum(dc->state.viewportOrg.x(), dx), BoundedSum(dc->state.viewportOrg.y(), dy));
    return TRUE;
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    Out(previous, dc->state.windowOrg);
    dc->state.windowOrg = QPoint(BoundedSum(dc->state.windowOrg.x(), dx), BoundedSum(dc->state.windowOrg.y(), dy));
    return TRUE;
}

namespace {

// Keeps the low 16 bits of each coordinate, so (-1, 2) packs to 0x0002FFFF. A result of 0 can mean
// failure or the origin (0,0); the Ex forms tell them apart.
DWORD PackedResult(BOOL ok, POINT p) { return ok ? MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)) : 0; }

} // namespace

DWORD SetViewportOrg(HDC hdc, int x, int y)
{
    POINT p;
    return PackedResult(SetViewportOrgEx(hdc, x, y, &p), p);
}

DWORD SetWindowOrg(HDC hdc, int x, int y)
{
    POINT p;
    return PackedResult(SetWindowOrgEx(hdc, x, y, &p), p);
}

DWORD GetViewportOrg(HDC hdc)
{
    POINT p;
    return PackedResult(GetViewportOrgEx(hdc, &p), p);
}

DWORD GetWindowOrg(HDC hdc)
{
    POINT p;
    return PackedResult(GetWindowOrgEx(hdc, &p), p);
}

DWORD OffsetViewportOrg(HDC hdc, int dx, int dy)
{
    POINT p;
    return PackedResult(OffsetViewportOrgEx(hdc, dx, dy, &p), p);
}

DWORD OffsetWindowOrg(HDC hdc, int dx, int dy)
{
    POINT p;
    return PackedResult(OffsetWindowOrgEx(hdc, dx, dy, &p), p);
}

BOOL GetViewportExtEx(HDC hdc, SIZE* extent)
{
    if (!LookupDc(hdc))
        return FALSE;
    if (extent)
        *extent = SIZE{1, 1};
    return TRUE;
}

BOOL GetWindowExtEx(HDC hdc, SIZE* extent) { return GetViewportExtEx(hdc, extent); }
// The packed extent is 0x00010001, so unlike the packed origins it cannot be confused with the
// failure value 0.
DWORD GetViewportExt(HDC hdc) { return LookupDc(hdc) ? MAKELONG(1, 1) : 0; }
DWORD GetWindowExt(HDC hdc) { return GetViewportExt(hdc); }

BOOL LPtoDP(HDC hdc, POINT* points, int count)
{
    Dc* dc = LookupDc(hdc);
    // A null array is an error only when there are points to convert; a count of zero or less
    // succeeds and does nothing.
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        Out(&points[i], LogicalToDevice(dc->state, points[i].x, points[i].y));
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        Out(&points[i], DeviceToLogical(dc->state, points[i].x, points[i].y));
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    const QRegion r(LogicalRectToDevice(dc->state, left, top, right, bottom));
    // Without a program clip, the first intersection starts from the whole device area. The result
    // is stored in device coordinates, so moving an origin later does not move the clip.
    dc->state.clip = dc->state.clip ? (*dc->state.clip & r) : (DeviceArea(*dc) & r);
    return RegionKind(VisibleDevice(*dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    const QRegion r(LogicalRectToDevice(dc->state, left, top, right, bottom));
    // Subtraction needs a region to start from, so a missing clip is replaced by the device area
    // first. Cutting a hole out of the middle leaves several rectangles and returns COMPLEXREGION.
    dc->state.clip = (dc->state.clip ? *dc->state.clip : DeviceArea(*dc)) - r;
    return RegionKind(VisibleDevice(*dc));
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    // With no program clip there is nothing to move, and the call still reports the kind of the
    // visible region.
    if (dc->state.clip)
        dc->state.clip->translate(Bounded(dx), Bounded(dy));
    return RegionKind(VisibleDevice(*dc));
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return ERROR;
    if (!rgn) {
        // No clip is different from an empty one: after the reset the whole device area is
        // visible, while an empty region hides everything.
        dc->state.clip.reset();
    } else {
        const auto* r = LookupAs<RegionData>(rgn);
        // Returns before the assignment, so a bad region handle leaves the old clip in force.
        if (!r)
            return ERROR;
        dc->state.clip = r->region;
    }
    return RegionKind(VisibleDevice(*dc));
}

int GetClipBox(HDC hdc, RECT* rect)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !rect)
        return ERROR;
    const QRegion visible = VisibleDevice(*dc);
    const QRect b = visible.boundingRect();
    // An empty area is reported as all zeros instead of being mapped, so the origins do not show
    // up in it.
    if (b.isEmpty()) {
        *rect = RECT{};
    } else {
        // Maps only the top left corner and adds the size, which makes right and bottom exclusive.
        // Device columns 0 to 99 with window origin x 5 give left 5 and right 105.
        const QPoint a = DeviceToLogical(dc->state, b.left(), b.top());
        *rect = RECT{a.x(), a.y(), a.x() + b.width(), a.y() + b.height()};
    }
    return RegionKind(visible);
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    Dc* dc = LookupDc(hdc);
    return dc && VisibleDevice(*dc).contains(LogicalToDevice(dc->state, x, y));
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    Dc* dc = LookupDc(hdc);
    // Reversed rectangles are refused here, because LogicalRectToDevice would sort their corners
    // and make them look valid.
    if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return FALSE;
    return VisibleDevice(*dc).intersects(LogicalRectToDevice(dc->state, rect->left, rect->top, rect->right, rect->bottom));
}

COLORREF SetTextColor(HDC hdc, COLORREF color) { return Swap(hdc, &DcState::textColor, color, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return Read(hdc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF color) { return Swap(hdc, &DcState::bkColor, color, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return Read(hdc, &DcState::bkColor, CLR_INVALID); }

int SetBkMode(HDC hdc, int mode)
{
    // Checked before the swap so a bad mode leaves the state alone. No valid mode is 0, which
    // keeps 0 free to mean failure.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Swap(hdc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return Read(hdc, &DcState::bkMode, 0); }

int SetROP2(HDC hdc, int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return Swap(hdc, &DcState::rop2, mode, 0);
}
int GetROP2(HDC hdc) { return Read(hdc, &DcState::rop2, 0); }

int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Swap(hdc, &DcState::polyFillMode, mode, 0);
}
int GetPolyFillMode(HDC hdc) { return Read(hdc, &DcState::polyFillMode, 0); }

int SetStretchBltMode(HDC hdc, int mode)
{
    if (mode < BLACKONWHITE || mode > COLORONCOLOR)
        return 0;
    return Swap(hdc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc) { return Read(hdc, &DcState::stretchMode, 0); }

UINT SetTextAlign(HDC hdc, UINT flags)
{
    // Bits outside the mask are dropped, not refused. The default alignment is also 0, so a return
    // of 0 does not prove failure.
    return Swap(hdc, &DcState::textAlign, flags & (TA_UPDATECP | TA_CENTER | TA_BASELINE), 0u);
}
UINT GetTextAlign(HDC hdc) { return Read(hdc, &DcState::textAlign, 0u); }

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    if (!LookupDc(hdc))
        return CLR_INVALID;
    return ColorOf(PixelOf(color));
}

// ---- Surface DCs for the window layer

HDC PdCreateSurfaceDC(const PdSurfaceDCInfo& info)
{
    // Only 32-bit RGB images are taken as a drawing surface.
    if (!info.image || info.image->format() != QImage::Format_RGB32)
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Surface;
    dc->image = info.image;
    dc->origin = info.origin;
    // Cutting the clip to the image keeps the visible area inside its pixels, whatever clip the
    // window layer passes.
    dc->surfaceClip = info.clip & QRegion(info.image->rect());
    dc->window = info.window;
    dc->changed = info.changed;
    return RegisterDc(std::move(dc));
}

BOOL PdReleaseSurfaceDC(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || dc->kind != DcKind::Surface)
        return FALSE;
    // The dirty area and the callback are taken out first because DestroyDc ends the record. The
    // callback then runs with this DC already gone, and only if something was drawn.
    const QRect dirty = dc->dirty;
    auto changed = std::move(dc->changed);
    DestroyDc(hdc);
    if (changed && !dirty.isEmpty())
        changed(dirty);
    return TRUE;
}

HWND PdWindowFromDC(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    return dc && dc->kind == DcKind::Surface ? dc->window : nullptr;
}

void PdSetSurfaceDCClip(HDC hdc, const QRegion& clip)
{
    Dc* dc = LookupDc(hdc);
    // Replaces the window layer's clip only; the program's own clip stays and is still intersected
    // by VisibleDevice.
    if (dc && dc->kind == DcKind::Surface)
        dc->surfaceClip = clip & QRegion(dc->image->rect());
}

bool PdIsDC(HDC hdc) { return LookupDc(hdc) != nullptr; }
