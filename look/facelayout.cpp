/*
 * Computes where a face's image and caption go inside its box and paints the background, image,
 * caption and focus outline as separate steps. The geometry functions work from the look's box
 * size, border, image size and caption position and hold no state. The caption start builds on the
 * caption area, and the caption step uses both, filling the area before the text goes over it.
 */
#include "look/facelayout.h"

#include "look/cvbitmap.h"
#include "look/cvicoinf.h"
#include "look/cvtxtdsp.h"
#include "look/gdiobjects.h"

#include <algorithm>
#include <utility>

namespace {

constexpr COLORREF kFocusColour = 0x00808080;

bool OneOf(unsigned char p, const char* codes)
{
    for (; *codes; ++codes)
        if (p == static_cast<unsigned char>(*codes))
            return true;
    return false;
}

} // namespace

// The first block places the image across the box, the second down it; 'N' and 'C' pass through
// both and end up centred. Beside a caption the image goes to the opposite edge: with H = 100, h =
// 40 and b = 3, cvTextAbove gives y = 57 and cvTextBelow y = 3.
POINT cvFaceImageStart(const cvIconInfo& look)
{
    const unsigned char p = look.GtIconTextPos();
    const int W = look.GtIconBoxDim().x;
    const int H = look.GtIconBoxDim().y;
    const int b = look.GtIconBorderWidth();
    const int w = look.GtIconImageSize().x;
    const int h = look.GtIconImageSize().y;
    POINT at{0, 0};
    if (OneOf(p, "NTBC")) {
        at.x += (W - w) / 2;
        if (p == cvTextAbove || p == cvTextBelow) {
            if (H - 2 * b > h)
                at.y += p == cvTextAbove ? H - h - b : b;
            else
                at.y += (H - h) / 2;
        }
    }
    if (OneOf(p, "NLRC")) {
        at.y += (H - h) / 2;
        if (p == cvTextLeft || p == cvTextRight) {
            if (W - 2 * b > w)
                at.x += p == cvTextLeft ? W - w - b : b;
            else
                at.x += (W - w) / 2;
        }
    }
    return at;
}

POINT cvFaceTextArea(const cvIconInfo& look, int orientation)
{
    const unsigned char p = look.GtIconTextPos();
    const int b = look.GtIconBorderWidth();
    const POINT image = look.GtIconImageSize();
    POINT area{look.GtIconBoxDim().x - 2 * b, look.GtIconBoxDim().y - 2 * b};
    // The image's share is taken off only while something remains; otherwise the caption keeps the
    // full area inside the borders.
    if ((p == cvTextLeft || p == cvTextRight) && area.x > image.x)
        area.x -= image.x;
    else if ((p == cvTextBelow || p == cvTextAbove) && area.y > image.y)
        area.y -= image.y;
    // Quarter turns run the text along the box's height, so 94 x 54 is answered as 54 x 94.
    if (orientation == 900 || orientation == 2700)
        std::swap(area.x, area.y);
    area.x = std::max(area.x, 0);
    area.y = std::max(area.y, 0);
    return area;
}

POINT cvFaceTextStart(const cvIconInfo& look, int rotated)
{
    constexpr POINT none{-1, -1};
    const unsigned char p = look.GtIconTextPos();
    const int b = look.GtIconBorderWidth();
    if (p == cvTextNone)
        return none;
    // Asked unrotated because the offsets below are in box coordinates, whichever way the text
    // runs.
    const POINT area = cvFaceTextArea(look, 0);
    if (area.x == 0 || area.y == 0)
        return none;
    POINT at{b, b};
    if (p == cvTextBelow)
        at.y += look.GtIconImageSize().y;
    if (p == cvTextRight)
        at.x += look.GtIconImageSize().x;
    // Turned text begins at another corner of the same area: from (3, 3) with area 80 x 20, 900
    // gives (3, 23), 1800 (83, 23) and 2700 (83, 3).
    if (rotated) {
        switch (look.GtTextOrient()) {
        case 900:
            at.y += area.y;
            break;
        case 1800:
            at.x += area.x;
            at.y += area.y;
            break;
        case 2700:
            at.x += area.x;
            break;
        default:
            break;
        }
    }
    return at;
}

void cvDrawFaceBackground(HDC dc, const cvIconInfo& look, int active) { look.PaintTheBox(dc, active); }

void cvDrawFaceImage(HDC dc, const cvIconInfo& look, const cvBitmap& picture, HBITMAP other)
{
    if (look.GtIconTextPos() == cvTextOnly)
        return;
    const POINT at = cvFaceImageStart(look);
    const POINT size = look.GtIconImageSize();
    picture.DisplayBmap(at.x, at.y, 1, dc, size.x, size.y, other);
}

void cvDrawFaceCaption(HDC dc, const cvIconInfo& look, int active, const char* caption, cvTextDisplay& painter)
{
    if (look.GtIconTextPos() == cvTextNone || !caption || !*caption)
        return;
    const COLORREF background = look.GtIconTextBg(active);
    const POINT start = cvFaceTextStart(look, 0);
    if (!cvIsNoColor(background) && start.x != -1) {
        const POINT area = cvFaceTextArea(look, 0);
        cvFillSolid(dc, start.x, start.y, start.x + area.x, start.y + area.y, background);
    }
    const POINT rotated = cvFaceTextStart(look, 1);
    if (rotated.x != -1)
        painter.TextToScreen(rotated, look.GtIconTextColor(active), dc, caption);
}

void cvDrawFaceFocus(HDC dc, const cvIconInfo& look)
{
    const int W = look.GtIconBoxDim().x;
    const int H = look.GtIconBoxDim().y;
    HPEN pen = CreatePen(PS_DOT, 1, kFocusColour);
    HPEN old = SelectObject(dc, pen);
    MoveTo(dc, 0, 0);
    LineTo(dc, W - 1, 0);
    LineTo(dc, W - 1, H - 1);
    LineTo(dc, 0, H - 1);
    LineTo(dc, 0, 0);
    // The pen has to be selected out before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}
