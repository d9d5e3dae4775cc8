// Cursors: standard shapes as Qt cursors, cursors from bits and images as
// GDI icon records, the current cursor and its visibility.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <map>

#include "platform/win/gdi_internal.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// The one cursor state shared by all functions here. standardById finds the handle already made
// for an id, and standardHandles finds the shape for a handle; PdStandardCursor fills both
// together, and they must stay in step.
struct CursorState {
    HCURSOR current = nullptr;
    // Starts at 0, which counts as shown; -1 is the first hidden value.
    int showCount = 0;
    std::map<std::uintptr_t, Qt::CursorShape> standard;   // id -> shape
    std::map<HCURSOR, Qt::CursorShape> standardHandles;
    std::map<std::uintptr_t, HCURSOR> standardById;
};

CursorState& state()
{
    static CursorState s;
    return s;
}

// The known flag tells a real arrow from an unknown id, as both return ArrowCursor: 32512 sets it
// to true, 99 to false. The numbers are the IDC_ values in cursor.h.
Qt::CursorShape shapeFor(std::uintptr_t id, bool* known)
{
    *known = true;
    switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640: return Qt::SizeAllCursor;
    case 32641: return Qt::ArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    default: *known = false; return Qt::ArrowCursor;
    }
}

// Picks what Qt shows for a handle: blank for none or while hidden, and the arrow for a handle
// without images. Standard handles must be looked up before the images, because their own record
// is fully transparent and would show nothing.
QCursor qtCursorOf(HCURSOR h)
{
    CursorState& s = state();
    if (!h || s.showCount < 0)
        return QCursor(Qt::BlankCursor);
    if (auto it = s.standardHandles.find(h); it != s.standardHandles.end())
        return QCursor(it->second);
    const PdIconImages* images = PdGetIconImages(h);
    if (!images)
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(PdIconToArgb(h)), images->hotSpot.x(), images->hotSpot.y());
}

} // namespace

void ApplyCursor(HCURSOR cursor)
{
    // One cursor for the whole screen, as on Windows: the top-level widgets
    // carry it and every child widget shows its parent's (a cursor per child
    // would cost a call for each of thousands of icons on every move).
    const QCursor c = qtCursorOf(cursor);
    for (HWND top : TopLevelOrder())
        if (WindowRecord* rec = Record(top); rec && rec->frame)
            rec->frame->setCursor(c);
}

} // namespace pdwin

using namespace pdwin;

HCURSOR PdStandardCursor(LPCSTR id)
{
    // A name given as a string is a pointer, not an id, and has no entry among the shapes.
    if (!IS_INTRESOURCE(id))
        return nullptr;
    const auto key = reinterpret_cast<std::uintptr_t>(id);
    bool known = false;
    const Qt::CursorShape shape = shapeFor(key, &known);
    if (!known)
        return nullptr;
    CursorState& s = state();
    // Each id gets one handle on first use, so loading the same cursor again returns an equal
    // handle and adds no record.
    if (auto it = s.standardById.find(key); it != s.standardById.end())
        return it->second;
    // A small record stands for the shape, so that the handle is a real one.
    QImage arrow(GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be filled. The picture is never shown,
    // since qtCursorOf goes by the shape.
    arrow.fill(Qt::transparent);
    HCURSOR h = PdCreateCursorFromArgb(arrow, QPoint(0, 0));
    // A failure is not stored, so the next call tries again.
    if (!h)
        return nullptr;
    s.standardById[key] = h;
    s.standardHandles[h] = shape;
    return h;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andBits, const void* xorBits)
{
    if (width < 1 || height < 1 || width > 256 || height > 256 || !andBits || !xorBits)
        return nullptr;
    const auto* andRows = static_cast<const unsigned char*>(andBits);
    const auto* xorRows = static_cast<const unsigned char*>(xorBits);
    // Rows are padded to whole 16-bit words: a width of 16 takes 2 bytes a row, a width of 17
    // takes 4.
    const int stride = (width + 15) / 16 * 2;
    QImage image(width, height, QImage::Format_RGB32);
    QImage mask(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // For x = 10, y = 1 and a stride of 4 this is byte 1 * 4 + 1 = 5, and the bit is 7 - 2
            // = 5, counted from the least significant end.
            const int byte = y * stride + x / 8;
            const int bit = 7 - x % 8;
            const bool a = (andRows[byte] >> bit) & 1;
            const bool xo = (xorRows[byte] >> bit) & 1;
            image.setPixel(x, y, xo ? 0xFFFFFFFFu : 0xFF000000u);
            mask.setPixel(x, y, a ? 0xFFFFFFFFu : 0xFF000000u);
        }
    // The hot spot is pulled inside the image: 40 in a width of 32 becomes 31. The size check
    // above also keeps the upper bound from falling below 0, which std::clamp requires.
    return PdCreateCursorFromImages(image, mask, QPoint(std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1)));
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorState& s = state();
    // Destroying a standard cursor would leave its handle in the maps, to be given out again.
    // Destroying the current one would leave state().current pointing at a record that is gone.
    if (!cursor || cursor == s.current || s.standardHandles.count(cursor))
        return FALSE;
    return PdDestroyCursorRecord(cursor);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& s = state();
    HCURSOR old = s.current;
    // Setting the same cursor again skips the walk over all top-level windows. While the cursor is
    // hidden, the new one is still remembered and appears when ShowCursor brings the count back to
    // 0.
    if (cursor != old) {
        s.current = cursor;
        ApplyCursor(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return state().current; }

int ShowCursor(BOOL show)
{
    CursorState& s = state();
    const bool wasShown = s.showCount >= 0;
    s.showCount += show ? 1 : -1;
    // Only the step between -1 and 0 changes what is seen: going from 0 to -1 hides the cursor,
    // from -1 to -2 changes nothing, and from -1 to 0 shows it again.
    if (wasShown != (s.showCount >= 0))
        ApplyCursor(s.current);
    return s.showCount;
}

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    const QPoint p = QCursor::pos();
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL ClipCursor(LPCRECT) { return TRUE; }
