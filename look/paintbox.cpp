/*
 * Paints a box with flat, sunken or raised edges from a set of four colours and a style, and
 * stores that set as a fixed-size record. PaintTheBox picks the painter by style, and each painter
 * ends with the frame. A colour may be cvNoColor, which leaves its part unpainted, or, for
 * highlight and shadow, cvDerivedColor, which is worked out from the background at paint time.
 * Saving and reading go through ToRecord and FromRecord, which must agree on the layout.
 */
#include "look/paintbox.h"

#include "look/gdiobjects.h"
#include "platform/win/files.h"
#include "platform/win/le_bytes.h"

namespace {

// The top byte of a COLORREF is not part of the RGB value, so it is masked off.
bool IsBlack(COLORREF c) { return (c & 0x00FFFFFF) == 0; }
bool IsWhite(COLORREF c) { return (c & 0x00FFFFFF) == 0x00FFFFFF; }

// The function gets each channel as 0 to 255 and must stay in that range, or its result spills
// into the next channel.
COLORREF PerChannel(COLORREF c, unsigned (*f)(unsigned))
{
    return f(c & 0xFF) | (f((c >> 8) & 0xFF) << 8) | (f((c >> 16) & 0xFF) << 16);
}

void Polygon6(HDC dc, COLORREF colour, const POINT (&points)[6])
{
    cvSolidTools tools(dc, cvRgbOf(colour), true);
    Polygon(dc, points, 6);
}

} // namespace

cvPaintBox::cvPaintBox(COLORREF colour)
{
    // The colour overload leaves the style alone, so the style is set separately.
    cvPaintBox::StBoxColors(colour);
    colors.style = cvBoxRaised;
}

cvPaintBox::cvPaintBox(const coloredbox& box) { cvPaintBox::StBoxColors(box); }

cvPaintBox::cvPaintBox(HFILE file, cvReadRecordTag)
{
    // A constructor has no return value, so a failed read is reported by marking the object
    // invalid.
    if (cvRead(file) != 0)
        InvalidateObject();
}

// No colour switches off the edges and frame too. Otherwise the edges are derived when painting,
// and the frame is black.
void cvPaintBox::StBoxColors(COLORREF colour)
{
    colors.background = colour;
    if (colour == cvNoColor) {
        colors.highlight = colors.shadow = colors.frame = cvNoColor;
    } else {
        colors.highlight = colors.shadow = cvDerivedColor;
        colors.frame = 0x00000000;
    }
}

void cvPaintBox::StBoxColors(const coloredbox& box) { colors = box; }

void cvPaintBox::StBoxStyle(int style) { colors.style = static_cast<std::int16_t>(style); }

void cvPaintBox::GtBoxColors(coloredbox& box) const { box = colors; }

// Moves each channel halfway to 255: 100 becomes 100 + 155 / 2 = 177. White cannot get lighter and
// takes light grey instead; black goes straight to white.
COLORREF cvPaintBox::CalcDefHilight(COLORREF background)
{
    if (IsWhite(background))
        return 0x00C0C0C0;
    if (IsBlack(background))
        return 0x00FFFFFF;
    return PerChannel(background, [](unsigned x) { return x + (255 - x) / 2; });
}

// Halves each channel, so 101 becomes 50. Black cannot get darker, and it shares a mid grey with
// white.
COLORREF cvPaintBox::CalcDefShadow(COLORREF background)
{
    if (IsWhite(background) || IsBlack(background))
        return 0x00808080;
    return PerChannel(background, [](unsigned x) { return x / 2; });
}

void cvPaintBox::PaintTheBox(HDC dc, POINT origin, POINT size, int border) const
{
    if (size.x <= 0 || size.y <= 0)
        return;
    switch (colors.style) {
    case cvBoxFlat:
        PaintFlat(dc, origin, size);
        break;
    case cvBoxDepressed:
        PaintDepressed(dc, origin, size, border);
        break;
    // Takes cvBoxRaisedSunken as well as plain raised, and also unknown styles, which a record can
    // contain because FromRecord does not check them.
    default:
        PaintRaised(dc, origin, size, border);
        break;
    }
}

void cvPaintBox::PaintFrame(HDC dc, POINT o, POINT s) const
{
    if (cvIsNoColor(colors.frame))
        return;
    cvSolidTools pen(dc, cvRgbOf(colors.frame), false);
    // LineTo leaves out its end point, so each line begins on the pixel the one before omitted,
    // and the four close the outline. The corners lie at size - 1, inside the box.
    MoveTo(dc, o.x + s.x - 1, o.y);
    LineTo(dc, o.x + s.x - 1, o.y + s.y - 1);
    LineTo(dc, o.x, o.y + s.y - 1);
    LineTo(dc, o.x, o.y);
    LineTo(dc, o.x + s.x - 1, o.y);
}

void cvPaintBox::PaintFlat(HDC dc, POINT o, POINT s) const
{
    // The last column and row are the frame's.
    if (!cvIsNoColor(colors.background))
        cvFillSolid(dc, o.x, o.y, o.x + s.x - 1, o.y + s.y - 1, colors.background);
    PaintFrame(dc, o, s);
}

void cvPaintBox::PaintDepressed(HDC dc, POINT o, POINT s, int b) const
{
    const COLORREF bg = colors.background;
    // Derived edges are pure white and black on most backgrounds, which is stronger than in
    // PaintRaised. On black or white those could vanish, so the calculated shades are used: white
    // gets C0C0C0 and 808080.
    const bool plainBg = bg == 0x00000000 || bg == 0x00FFFFFF;
    COLORREF hilight = colors.highlight;
    if (hilight == cvDerivedColor)
        hilight = plainBg ? CalcDefHilight(bg) : 0x00FFFFFF;
    COLORREF shadow = colors.shadow;
    if (shadow == cvDerivedColor)
        shadow = plainBg ? CalcDefShadow(bg) : 0x00000000;

    if (!cvIsNoColor(bg)) {
        cvFillSolid(dc, o.x, o.y, o.x + s.x, o.y + s.y, bg);
        // The sunken edges need a background, both edge colours and a border; if one is missing,
        // they are left out together.
        if (!cvIsNoColor(hilight) && !cvIsNoColor(shadow) && b != 0) {
            {
                cvSolidTools pen(dc, cvRgbOf(shadow), false);
                MoveTo(dc, o.x + b - 1, o.y + s.y - b + 1);
                LineTo(dc, o.x + b - 1, o.y + b - 1);
                LineTo(dc, o.x + s.x - b + 1, o.y + b - 1);
            }
            cvSolidTools pen(dc, cvRgbOf(hilight), false);
            // Drawn after the shadow, so the highlight takes the bottom left corner they share.
            // The last line aims at b - 2 because LineTo stops one pixel short.
            MoveTo(dc, o.x + b - 1, o.y + s.y - b + 1);
            LineTo(dc, o.x + s.x - b + 1, o.y + s.y - b + 1);
            LineTo(dc, o.x + s.x - b + 1, o.y + b - 2);
        }
    }
    PaintFrame(dc, o, s);
}

void cvPaintBox::PaintRaised(HDC dc, POINT o, POINT s, int b) const
{
    const int W = s.x;
    const int H = s.y;
    // Composed off screen so that the polygons' diagonal edges can be taken
    // back from a copy of what was underneath.
    cvMemoryCanvas saved(dc, W, H);
    cvMemoryCanvas work(dc, W, H);
    // If either canvas cannot be made, the box is not painted at all.
    if (!saved.Ok() || !work.Ok())
        return;
    BitBlt(saved.Dc(), 0, 0, W, H, dc, o.x, o.y, SRCCOPY);
    BitBlt(work.Dc(), 0, 0, W, H, dc, o.x, o.y, SRCCOPY);
    const HDC w = work.Dc();
    SetPolyFillMode(w, ALTERNATE);

    if (b != 0) {
        const COLORREF bg = colors.background;
        const bool hasHilight = !cvIsNoColor(colors.highlight);
        const bool hasShadow = !cvIsNoColor(colors.shadow);
        const COLORREF hilight = colors.highlight == cvDerivedColor ? CalcDefHilight(bg) : colors.highlight;
        const COLORREF shadow = colors.shadow == cvDerivedColor ? CalcDefShadow(bg) : colors.shadow;
        if (hasHilight)
            Polygon6(w, hilight, {{0, 0}, {W - 1, 0}, {W - 1 - b, b}, {b, H - 1 - b}, {0, H - 1}, {0, 0}});
        if (hasShadow)
            Polygon6(w, shadow,
                     {{0, H - 1}, {W - 1, H - 1}, {W - 1, 0}, {W - 1 - b, b}, {b, H - 1 - b}, {0, H - 1}});
        // Splits the border into an outer raised ring and an inner sunken one. The inside is
        // restored from the saved copy, then drawn with the two colours swapped. A border of 4
        // gives h = 2, two pixels for each ring.
        if (colors.style == cvBoxRaisedSunken) {
            const int h = b / 2;
            if (W - b > 0 && H - b > 0)
                BitBlt(w, h, h, W - b, H - b, saved.Dc(), h, h, SRCCOPY);
            if (hasShadow)
                Polygon6(w, shadow,
                         {{h, h}, {W - 1 - h, h}, {W - 1 - b, b}, {b, H - 1 - b}, {h, H - 1 - h}, {h, h}});
            if (hasHilight)
                Polygon6(w, hilight,
                         {{h, H - 1 - h},
                          {W - 1 - h, H - 1 - h},
                          {W - 1 - h, h},
                          {W - 1 - b, b},
                          {b, H - 1 - b},
                          {h, H - 1 - h}});
        }
        // Puts back what lay under the middle, so a box without background shows it. The size test
        // covers borders that leave no middle.
        if (W - 2 * b > 0 && H - 2 * b > 0)
            BitBlt(w, b, b, W - 2 * b, H - 2 * b, saved.Dc(), b, b, SRCCOPY);
    }
    if (!cvIsNoColor(colors.background))
        cvFillSolid(w, b, b, W - b, H - b, colors.background);
    // The canvas has its own origin, so the frame starts at 0, 0. It goes last to lie over the
    // edges.
    PaintFrame(w, POINT{0, 0}, s);
    BitBlt(dc, o.x, o.y, W, H, w, 0, 0, SRCCOPY);
}

// Four 32-bit colours at 0, 4, 8 and 12, then a 16-bit style at 16. Writing by offset keeps struct
// padding out of the file; a change here needs the same one in FromRecord.
void cvPaintBox::ToRecord(std::uint8_t (&r)[cvBoxRecordSize]) const
{
    pdwin::PutU32(r + 0, colors.background);
    pdwin::PutU32(r + 4, colors.highlight);
    pdwin::PutU32(r + 8, colors.shadow);
    pdwin::PutU32(r + 12, colors.frame);
    pdwin::PutU16(r + 16, static_cast<std::uint16_t>(colors.style));
}

void cvPaintBox::FromRecord(const std::uint8_t (&r)[cvBoxRecordSize])
{
    colors.background = pdwin::GetU32(r + 0);
    colors.highlight = pdwin::GetU32(r + 4);
    colors.shadow = pdwin::GetU32(r + 8);
    colors.frame = pdwin::GetU32(r + 12);
    colors.style = static_cast<std::int16_t>(pdwin::GetU16(r + 16));
}

int cvPaintBox::cvSave(HFILE file) const
{
    std::uint8_t r[cvBoxRecordSize];
    ToRecord(r);
    // A partial write counts as a failure too.
    return _lwrite(file, r, sizeof r) == sizeof r ? 0 : -1;
}

int cvPaintBox::cvRead(HFILE file)
{
    std::uint8_t r[cvBoxRecordSize];
    // A short read returns before the colours are touched, so the box keeps what it had.
    if (_lread(file, r, sizeof r) != sizeof r)
        return -1;
    FromRecord(r);
    return 0;
}
