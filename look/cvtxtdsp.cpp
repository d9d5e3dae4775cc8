/*
 * Draws a caption broken into lines at spaces, aligned within an area and turned by the font's
 * orientation. TextToScreen asks two hooks for the attributes and the area, counts the lines, then
 * fetches and places them one by one. Counting and fetching both walk the text from its start and
 * keep nothing between calls. Widths are measured with an unturned font, so the measuring font
 * must be selected before each measurement and the drawing font again before output.
 */
#include "look/cvtxtdsp.h"

#include "look/cvicoinf.h"
#include "platform/win/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

unsigned ExtentOf(HDC dc, const char* text, std::size_t length)
{
    // GetTextExtent packs the width into the low word and the height into the high word.
    return LOWORD(GetTextExtent(dc, text, static_cast<int>(length)));
}

// Cuts length back to end before the nearest space to its left while the
// line is wider than width; 0 when no prefix fits.
std::size_t FitWords(HDC dc, const char* p, std::size_t length, unsigned width)
{
    while (length > 0 && ExtentOf(dc, p, length) > width) {
        std::size_t space = length;
        while (space > 0 && p[space - 1] != ' ')
            --space;
        // The space itself is dropped: if "red apple" is too wide, space stops at 4 and length
        // becomes 3, leaving "red". A single word that is too wide gives 0.
        length = space > 0 ? space - 1 : 0;
    }
    return length;
}

// While the caption is measured the font must lie flat; it is drawn turned.
class FontSwap {
public:
    FontSwap(HDC dc, HFONT draw, HFONT measure) : dc_(dc), draw_(draw), measure_(measure) {}
    void Measure() const
    {
        // A null measuring font means the drawing font is already flat, so both switches do
        // nothing.
        if (measure_)
            SelectObject(dc_, measure_);
    }
    void Draw() const
    {
        if (measure_)
            SelectObject(dc_, draw_);
    }

private:
    HDC dc_;
    HFONT draw_;
    HFONT measure_;
};

} // namespace

// By default the attributes stay as the caller set them up.
void cvTextDisplay::GtCallingAtt(cvTextAtt&) {}

// A size that is not positive makes TextToScreen use the viewport and draw a single line.
POINT cvTextDisplay::GtTextDimensions(int) { return POINT{-1, -1}; }

int cvTextDisplay::GtNumStrings(const char* text, int width, HDC dc) const
{
    if (!text)
        return 0;
    const unsigned limit = static_cast<unsigned>(width);
    int count = 0;
    const char* p = text;
    while (*p) {
        std::size_t length = FitWords(dc, p, std::strlen(p), limit);
        if (length == 0) {
            // nothing fits: the first word whole
            while (p[length] && p[length] != ' ')
                ++length;
        }
        ++count;
        p += length;
        // Each pass moves p forward: either length is above 0 or p stands on a space, which is
        // skipped here. That is what ends the loop.
        if (*p == ' ')
            ++p;
    }
    return count;
}

std::unique_ptr<char[]> cvTextDisplay::GtPrtStr(HDC dc, int width, const char* text, int line) const
{
    if (!text)
        return nullptr;
    const unsigned limit = static_cast<unsigned>(width);
    const char* p = text;
    // Lines count from 1. Reaching line n means breaking all the lines before it again, and null
    // is returned when the text runs out first.
    for (int current = 1;; ++current) {
        std::size_t length = FitWords(dc, p, std::strlen(p), limit);
        if (length == 0 && *p) {
            // a word wider than the line is split; its last character
            // always starts the next piece
            while (p[length] && p[length + 1] != ' ' && p[length + 1] != '\0' &&
                   ExtentOf(dc, p, length + 1) < limit)
                ++length;
        }
        if (length == 0)
            return nullptr;
        if (current == line) {
            auto copy = std::make_unique<char[]>(length + 1);
            std::memcpy(copy.get(), p, length);
            copy[length] = '\0';
            return copy;
        }
        p += length;
        // Spaces at a break are dropped, so the next line starts with a word.
        while (*p == ' ')
            ++p;
    }
}

void cvTextDisplay::TextToScreen(POINT start, COLORREF colour, HDC dc, const char* text)
{
    if (!text)
        return;
    cvTextAtt atts{LOGFONT{}};
    GtCallingAtt(atts);
    LOGFONT font;
    atts.GtTextLf(font);
    const unsigned align = atts.GtAlignText();
    const int orient = font.lfOrientation;

    const POINT area = GtTextDimensions(orient);
    int length = area.x;
    int extent = area.y;
    bool singleLine = false;
    if (length <= 0 || extent <= 0) {
        // The extents are signed 16-bit halves of one value, width in the low word and height in
        // the high word.
        const DWORD viewport = GetViewportExt(dc);
        length = static_cast<std::int16_t>(LOWORD(viewport));
        extent = static_cast<std::int16_t>(HIWORD(viewport));
        singleLine = true;
    }

    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // Masking the top byte leaves a plain RGB value, since GDI reads that byte as a palette flag.
    const COLORREF oldColour = SetTextColor(dc, colour & 0x00FFFFFF);

    // acos(-1) is pi and 1800 tenths of a degree are half a turn, so an orientation of 900 gives
    // pi / 2, with ca about 0 and sa 1.
    const double angle = std::acos(-1.0) * orient / 1800.0;
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);

    const HFONT drawFont = CreateFontIndirect(&font);
    HFONT measureFont = nullptr;
    if (orient != 0) {
        LOGFONT flat = font;
        flat.lfEscapement = 0;
        flat.lfOrientation = 0;
        measureFont = CreateFontIndirect(&flat);
    }
    const HFONT oldFont = SelectObject(dc, drawFont);
    const FontSwap fonts(dc, drawFont, measureFont);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int lineHeight = tm.tmHeight;

    fonts.Measure();
    const int lines = GtNumStrings(text, length, dc);
    fonts.Draw();
    // Only whole lines that fit are drawn: 3 lines of height 16 in an extent of 40 give 2, with 8
    // left as slack. The height test avoids dividing by zero.
    int drawn = singleLine ? 1 : (lineHeight > 0 ? std::min(lines, extent / lineHeight) : 0);
    const int slack = extent - lineHeight * drawn;

    int x = start.x;
    int y = start.y;
    // Slack is applied across the lines, in the direction (sa, ca). Upright text moves down; at
    // 900 it moves to the right.
    if (align & cvAlignVCentre) {
        x += static_cast<int>(slack * sa / 2);
        y += static_cast<int>(slack * ca / 2);
    } else if (align & cvAlignBottom) {
        x += static_cast<int>(slack * sa);
        y += static_cast<int>(slack * ca);
    }

    for (int i = 0; i < drawn; ++i) {
        fonts.Measure();
        const auto line = GtPrtStr(dc, length, text, i + 1);
        if (!line) {
            fonts.Draw();
            continue;
        }
        const int lineLength = static_cast<int>(std::strlen(line.get()));
        const int gap = length - static_cast<int>(ExtentOf(dc, line.get(), static_cast<std::size_t>(lineLength)));
        fonts.Draw();
        // Line i is placed i line heights from the first in that same direction, so turned lines
        // stay parallel.
        int px = static_cast<int>(x + i * lineHeight * sa);
        int py = static_cast<int>(y + i * lineHeight * ca);
        // The gap is applied along the line, in the direction (ca, -sa). A gap of 30 centred moves
        // upright text 15 to the right, and text at 900 moves 15 up, as y grows downwards.
        if (align & cvAlignHCentre) {
            px += static_cast<int>(gap * ca / 2);
            py -= static_cast<int>(gap * sa / 2);
        } else if (align & cvAlignRight) {
            px += static_cast<int>(gap * ca);
            py -= static_cast<int>(gap * sa);
        }
        TextOut(dc, px, py, line.get(), lineLength);
    }

    // The old font is selected back first because a font must not be deleted while a device
    // context still holds it.
    SelectObject(dc, oldFont);
    DeleteObject(drawFont);
    if (measureFont)
        DeleteObject(measureFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SetTextAlign(dc, oldAlign);
}
