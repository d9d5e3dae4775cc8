/*
 * Draws and measures ANSI text for a device context, using Qt fonts. The output calls build a run
 * of text and pass it to one painter, which places it around a reference point, turns it by the
 * font's escapement and reports the changed area. The rectangle formatter first works out its
 * lines (split, prefixes removed, wrapped), then paints the non-empty ones through the same
 * painter. Measuring and painting use the same tab stops, so their positions agree. Font, colours,
 * alignment and current position come from the context's state.
 */
#include "platform/win/gdi_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstring>

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

namespace {

// Falls back to the stock system font when no font is selected or the selected object holds no
// font data. The result refers into the font object and is not a copy.
const FontData& FontOfDc(const Dc& dc)
{
    if (dc.state.font)
        if (const auto* f = std::get_if<FontData>(&dc.state.font->data))
            return *f;
    return std::get<FontData>(Stock(SYSTEM_FONT)->data);
}

// Tab stops: every `every` pixels, or at the listed positions (then every
// `every` past the last), measured from `origin`.
struct TabStops {
    int every = 0;
    std::vector<int> stops;
    int origin = 0;

    int Next(int x) const
    {
        // The first listed stop beyond x wins, so the list has to be in ascending order.
        for (int s : stops)
            if (origin + s > x)
                return origin + s;
        // Without a spacing the position stays where it is, so the tab adds no width.
        if (every <= 0)
            return x;
        // With origin 0 and every 48, x = 50 gives 50 / 48 = 1 and so 96. An x exactly on a stop
        // moves to the following one: 48 also gives 96.
        const int rel = x - origin;
        return origin + (rel / every + 1) * every;
    }
};

// A null list counts as no stops. With an average width of 6 the default spacing is 48. Listed
// stops are copied, so the caller's array is not needed afterwards.
TabStops MakeTabStops(int tabCount, const int* tabs, int origin, int averageWidth)
{
    TabStops t;
    t.origin = origin;
    if (tabCount <= 0 || !tabs) {
        t.every = 8 * averageWidth;
    } else if (tabCount == 1) {
        t.every = tabs[0];
    } else {
        t.stops.assign(tabs, tabs + tabCount);
        t.every = 0;
    }
    return t;
}

// The width of text with tabs moved to tab stops (no stops: tabs are glyphs).
int WidthOf(const QFontMetrics& fm, const QString& text, const TabStops* tabs, int startX = 0)
{
    if (!tabs)
        return fm.horizontalAdvance(text);
    // Adds the width of the text up to each tab, then jumps to the stop after it. With stops every
    // 48, a piece 50 wide, a tab and a piece 10 wide make 96 + 10 = 106.
    int x = startX;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
        x += fm.horizontalAdvance(text.mid(from, tab < 0 ? -1 : tab - from));
        if (tab < 0)
            break;
        x = std::max(tabs->Next(x), x);
        from = tab + 1;
    }
    return x - startX;
}

// One piece of text to draw: unrotated layout relative to the reference point.
struct TextRun {
    QString text;
    // Borrowed, like tabs: both must outlive the painting. One entry is needed for each character
    // of text, and dx takes precedence over tabs.
    const int* dx = nullptr; // per-character advances (ANSI count)
    const TabStops* tabs = nullptr;
    int underlineIndex = -1; // a prefix-underlined character
};

// Paints a run with the DC's font and colours at image point `ref`, whose
// meaning comes from `align`; `opaqueRect` (image, unrotated) is filled first
// when given; `clip` (image) limits everything. Returns the run's width.
int PaintRun(const Target& t, const TextRun& run, QPoint ref, UINT align, bool opaqueCell,
             const QRect* opaqueRect, const QRegion& clip)
{
    const DcState& s = t.dc->state;
    const FontData& fd = FontOfDc(*t.dc);
    const QFontMetrics fm(fd.Font());
    int width = 0;
    if (run.dx) {
        // Summed in 64 bits so that large advances cannot overflow before the total is brought
        // back to an int.
        long long sum = 0;
        for (qsizetype i = 0; i < run.text.size(); ++i)
            sum += run.dx[i];
        width = Bounded(sum);
    } else
        width = WidthOf(fm, run.text, run.tabs);
    const int height = fm.ascent() + fm.descent();
    int x0 = 0;
    // TA_CENTER (6) contains the TA_RIGHT bit (2), so the whole mask is compared first; testing
    // TA_RIGHT first would treat centred text as right-aligned. TA_BASELINE (24) and TA_BOTTOM (8)
    // below need the same order.
    if ((align & TA_CENTER) == TA_CENTER)
        x0 = -width / 2;
    else if (align & TA_RIGHT)
        x0 = -width;
    // This is the top of the cell relative to the reference point. With ascent 12 and descent 3,
    // TA_BASELINE gives -12, TA_BOTTOM -15 and top alignment 0.
    int top = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = -fm.ascent();
    else if (align & TA_BOTTOM)
        top = -height;

    QPainter p(t.image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    // The clip is set and the opaque rectangle filled before the painter is moved and turned, so
    // both are in plain image coordinates.
    p.setClipRegion(clip);
    const QColor fg = QColor::fromRgb(ForSurface(PixelOf(s.textColor), t.mono));
    const QColor bg = QColor::fromRgb(ForSurface(PixelOf(s.bkColor), t.mono));
    if (opaqueRect)
        p.fillRect(*opaqueRect, bg);
    p.translate(ref);
    // Escapement is in tenths of a degree anticlockwise while QPainter turns clockwise, hence the
    // minus sign: 900 becomes rotate(-90). The cell background is filled after this and turns with
    // the text.
    const double angle = fd.log.lfEscapement / 10.0;
    if (angle != 0)
        p.rotate(-angle);
    const QRect cell(x0, top, width, height);
    if (opaqueCell)
        p.fillRect(cell, bg);
    p.setFont(fd.Font());
    p.setPen(fg);
    const int baseline = top + fm.ascent();
    if (run.dx) {
        // Characters are drawn one at a time because dx, not the font, decides where the next one
        // starts.
        int x = x0;
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            p.drawText(QPoint(x, baseline), QString(run.text[i]));
            x = BoundedSum(x, run.dx[i]);
        }
    } else if (run.tabs) {
        int x = x0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype tab = run.text.indexOf(QLatin1Char('\t'), from);
            const QString piece = run.text.mid(from, tab < 0 ? -1 : tab - from);
            p.drawText(QPoint(x, baseline), piece);
            x += fm.horizontalAdvance(piece);
            if (tab < 0)
                break;
            // Stops count from the start of the run, so x0 is taken off before the lookup and
            // added back. This keeps the drawn pieces in line with WidthOf.
            x = x0 + std::max(run.tabs->Next(x - x0), x - x0);
            from = tab + 1;
        }
    } else {
        p.drawText(QPoint(x0, baseline), run.text);
    }
    if (run.underlineIndex >= 0 && run.underlineIndex < run.text.size()) {
        // The offset is measured with the run's tabs, so the underline stays below its character
        // when a tab comes before it.
        const int ux = x0 + WidthOf(fm, run.text.left(run.underlineIndex), run.tabs);
        const int uw = fm.horizontalAdvance(run.text[run.underlineIndex]);
        if (uw > 0)
            p.fillRect(QRect(ux, baseline + 1, uw, 1), fg);
    }
    // What may have changed: the cell, widened for overhangs, as the image sees it.
    QRect touched = p.transform().mapRect(cell.adjusted(-height, -2, height, 2));
    if (opaqueRect)
        touched |= *opaqueRect;
    // The painter is ended only now because the changed area was mapped through its transform just
    // above.
    p.end();
    t.Touch(touched & clip.boundingRect());
    return width;
}

// The advance of a run along the text line, as a logical offset.
QPoint Advance(const FontData& fd, int width)
{
    // Image y grows downwards, so an anticlockwise turn makes y smaller: width 40 at 900 gives (0,
    // -40).
    const double rad = fd.log.lfEscapement / 10.0 * M_PI / 180.0;
    return QPoint(static_cast<int>(std::lround(width * std::cos(rad))),
                  static_cast<int>(std::lround(-width * std::sin(rad))));
}

// Draws text at a logical point or the current position (TA_UPDATECP).
BOOL TextAt(HDC hdc, int x, int y, const TextRun& run, UINT options, const RECT* rect)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    const UINT align = dc->state.textAlign;
    const bool useCp = (align & TA_UPDATECP) != 0;
    // The current position replaces the caller's x and y before anything is drawn, and the step at
    // the end is added to that same start.
    if (useCp) {
        x = dc->state.position.x();
        y = dc->state.position.y();
    }
    Target t = TargetOf(hdc);
    int width = 0;
    if (t) {
        QRegion clip = t.clip;
        QRect box;
        // An empty or inverted rectangle is ignored, as a null one is: it neither fills nor clips.
        if (rect && rect->right > rect->left && rect->bottom > rect->top) {
            const QPoint a = t.Map(rect->left, rect->top), b = t.Map(rect->right, rect->bottom);
            // The right and bottom edges are exclusive, while QRect takes its last pixel: 10..20
            // covers pixels 10 to 19.
            box = QRect(a, b - QPoint(1, 1));
            if (options & ETO_CLIPPED)
                clip &= QRegion(box);
        }
        const bool opaqueRect = (options & ETO_OPAQUE) && !box.isEmpty();
        width = PaintRun(t, run, t.Map(x, y), align, dc->state.bkMode == OPAQUE, opaqueRect ? &box : nullptr, clip);
    } else {
        // With nothing to paint on, the text is still measured so that the current position can
        // move.
        const QFontMetrics fm(FontOfDc(*dc).Font());
        width = WidthOf(fm, run.text, run.tabs);
    }
    if (useCp) {
        const QPoint step = Advance(FontOfDc(*dc), width);
        dc->state.position = QPoint(BoundedSum(x, step.x()), BoundedSum(y, step.y()));
    }
    return TRUE;
}

// A negative count requires text to be null-terminated; any other count is taken as given.
int Count(LPCSTR text, int count)
{
    if (!text)
        return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

} // namespace

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    TextRun run;
    run.text = PdAnsiToQString(text, Count(text, count));
    return TextAt(hdc, x, y, run, 0, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx)
{
    TextRun run;
    run.text = PdAnsiToQString(text, text ? static_cast<int>(count) : 0);
    // An empty run drops dx, so its width is measured as ordinary text.
    run.dx = run.text.isEmpty() ? nullptr : dx;
    return TextAt(hdc, x, y, run, options, rect);
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabs, int tabOrigin)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    const QFontMetrics fm(FontOfDc(*dc).Font());
    // Stops are measured from tabOrigin; the run starts at x.
    const TabStops stops = MakeTabStops(tabCount, tabs, tabOrigin - x, fm.averageCharWidth());
    TextRun run;
    run.text = PdAnsiToQString(text, Count(text, count));
    run.tabs = &stops;
    TextAt(hdc, x, y, run, 0, nullptr);
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(WidthOf(fm, run.text, &stops)),
                                      static_cast<WORD>(fm.ascent() + fm.descent())));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int* tabs)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    const QFontMetrics fm(FontOfDc(*dc).Font());
    // Origin 0 measures the stops from the start of the text.
    const TabStops stops = MakeTabStops(tabCount, tabs, 0, fm.averageCharWidth());
    return MAKELONG(static_cast<WORD>(WidthOf(fm, PdAnsiToQString(text, Count(text, count)), &stops)),
                    static_cast<WORD>(fm.ascent() + fm.descent()));
}

// Tabs are measured as ordinary characters here. On failure size is left untouched.
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !size)
        return FALSE;
    const QFontMetrics fm(FontOfDc(*dc).Font());
    size->cx = fm.horizontalAdvance(PdAnsiToQString(text, Count(text, count)));
    size->cy = fm.ascent() + fm.descent();
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count)
{
    SIZE s;
    if (!GetTextExtentPoint(hdc, text, count, &s))
        return 0;
    // Each half holds 16 bits, so larger extents stop at 0xFFFF; a width of 70000 would otherwise
    // wrap to 4464.
    return MAKELONG(static_cast<WORD>(std::min(s.cx, 0xFFFF)), static_cast<WORD>(std::min(s.cy, 0xFFFF)));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !metrics)
        return FALSE;
    const FontData& fd = FontOfDc(*dc);
    const QFontMetrics fm(fd.Font());
    TEXTMETRIC tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell height beyond the font's pixel size: ascent 13 plus descent 3 with a
    // pixel size of 13 gives 3.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - fd.Font().pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = fd.Font().weight();
    tm.tmItalic = fd.Font().italic() ? 1 : 0;
    tm.tmUnderlined = fd.Font().underline() ? 1 : 0;
    tm.tmStruckOut = fd.Font().strikeOut() ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    // QFontInfo describes the font actually matched, so the pitch reported can differ from the one
    // asked for in lfPitchAndFamily.
    const bool fixed = QFontInfo(fd.Font()).fixedPitch();
    // The high four bits hold the family. When none was requested, one is chosen from the pitch of
    // the matched font.
    BYTE family = fd.log.lfPitchAndFamily & 0xF0;
    if (family == FF_DONTCARE)
        family = fixed ? FF_MODERN : FF_SWISS;
    // The pitch bit is set for variable-pitch fonts.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | (fixed ? 0 : TMPF_FIXED_PITCH) | 0x04);
    tm.tmCharSet = fd.log.lfCharSet;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    *metrics = tm;
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !face || size <= 0)
        return 0;
    const FontData& fd = FontOfDc(*dc);
    // The face name may fill its array without a terminator, so its length is bounded. An empty
    // name is replaced by the family Qt matched.
    std::string name(fd.log.lfFaceName, strnlen(fd.log.lfFaceName, LF_FACESIZE));
    if (name.empty())
        name = QFontInfo(fd.Font()).family().toLatin1().toStdString();
    // One place is kept for the null. An 11-character name with size 8 copies 7 characters and
    // returns 7; size 1 stores just the null and returns 0.
    const int n = std::min(size - 1, static_cast<int>(name.size()));
    std::memcpy(face, name.data(), static_cast<std::size_t>(n));
    face[n] = '\0';
    return n;
}

// The caller provides last - first + 1 entries. Codes above 0xFF are refused because each one is
// converted as a single ANSI byte.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !widths || last < first || last > 0xFF)
        return FALSE;
    const QFontMetrics fm(FontOfDc(*dc).Font());
    for (UINT c = first; c <= last; ++c) {
        const char ch = static_cast<char>(c);
        widths[c - first] = fm.horizontalAdvance(PdAnsiToQString(&ch, 1));
    }
    return TRUE;
}

// ---- DrawText

namespace {

struct Line {
    QString text;
    // Index into text after the prefixes are removed, or -1 for none.
    int underline = -1;
};

// Removes "&" prefixes: "&&" shows "&", "&x" underlines x.
Line StripPrefix(const QString& raw, bool noPrefix)
{
    Line line;
    if (noPrefix) {
        line.text = raw;
        return line;
    }
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B" with none. The index
        // is taken before the character is appended, so it points at it. With several prefixes the
        // last one wins.
        if (raw[i] == QLatin1Char('&') && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != QLatin1Char('&'))
                line.underline = static_cast<int>(line.text.size());
        } else if (raw[i] == QLatin1Char('&')) {
            // A lone "&" at the end has nothing to mark and is dropped.
            continue;
        }
        line.text.append(raw[i]);
    }
    return line;
}

std::vector<QString> SplitLines(const QString& text, bool single)
{
    std::vector<QString> lines;
    if (single) {
        // Line breaks vanish without a blank in their place: "a\r\nb" becomes "ab".
        QString s = text;
        s.remove(QLatin1Char('\r'));
        s.remove(QLatin1Char('\n'));
        lines.push_back(s);
        return lines;
    }
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.push_back(current);
            current.clear();
            // A CR followed by LF is one break, not two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            continue;
        }
        current.append(c);
    }
    // The rest is added even when empty, so there is at least one line and a trailing break gives
    // an empty last one.
    lines.push_back(current);
    return lines;
}

// Breaks a line between words so that each piece fits `width` where it can;
// a word wider than the line stays whole. Blanks at a break are dropped.
std::vector<Line> WrapLine(const Line& line, int width, const std::function<int(const QString&)>& measure)
{
    std::vector<Line> out;
    const QString& s = line.text;
    qsizetype start = 0;
    // Each round takes a piece or skips the blanks at start, so the loop moves forward. For "one
    // two three" at one unit a character and width 8, the blank at 7 is the last that fits, giving
    // "one two" and then "three".
    while (start <= s.size()) {
        qsizetype end = s.size();
        if (measure(s.mid(start)) > width) {
            // The last blank before which the piece still fits.
            qsizetype lastFit = -1;
            for (qsizetype i = start; i < s.size(); ++i) {
                if (s[i] != QLatin1Char(' '))
                    continue;
                if (measure(s.mid(start, i - start)) <= width)
                    lastFit = i;
                else
                    break;
            }
            if (lastFit < 0) {
                // Not even the first word fits, so the piece runs to the next blank, or to the
                // end, and is wider than the line.
                const qsizetype blank = s.indexOf(QLatin1Char(' '), start);
                end = blank < 0 ? s.size() : blank;
            } else {
                end = lastFit;
            }
        }
        Line piece;
        piece.text = s.mid(start, end - start);
        // The underline index is moved to count from the start of the piece that contains it.
        if (line.underline >= start && line.underline < end)
            piece.underline = static_cast<int>(line.underline - start);
        out.push_back(piece);
        start = end;
        while (start < s.size() && s[start] == QLatin1Char(' '))
            ++start;
        if (start >= s.size())
            break;
    }
    if (out.empty())
        out.push_back(Line{});
    return out;
}

} // namespace

int DrawText(HDC hdc, LPCSTR text, int count, RECT* io, UINT format)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !io || !text)
        return 0;
    // Layout works on a bounded copy; the caller's rectangle is written only for DT_CALCRECT.
    RECT bounded{Bounded(io->left), Bounded(io->top), Bounded(io->right), Bounded(io->bottom)};
    RECT* rect = &bounded;
    int tabChars = 8;
    // With DT_TABSTOP bits 8 to 15 hold the tab width in characters, so they must not be read as
    // flags afterwards. Format 0x4C0 means a width of 4; left in place, 0x400 would look like
    // DT_CALCRECT.
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= 0xFF;
    }
    const FontData& fd = FontOfDc(*dc);
    const QFontMetrics fm(fd.Font());
    TabStops tabs;
    tabs.every = tabChars * fm.averageCharWidth();
    const TabStops* tabsUsed = (format & DT_EXPANDTABS) ? &tabs : nullptr;

    QString all = PdAnsiToQString(text, Count(text, count));
    // Done before wrapping, so a line can also break where a tab stood.
    if (!tabsUsed)
        all.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const bool single = (format & DT_SINGLELINE) != 0;
    const int boxWidth = rect->right - rect->left;
    auto measure = [&](const QString& s) { return WidthOf(fm, s, tabsUsed); };

    std::vector<Line> lines;
    for (const QString& raw : SplitLines(all, single)) {
        // Prefixes go before wrapping so that the measured widths do not include the "&" signs.
        const Line stripped = StripPrefix(raw, (format & DT_NOPREFIX) != 0);
        if ((format & DT_WORDBREAK) && !single) {
            for (Line& piece : WrapLine(stripped, boxWidth, measure))
                lines.push_back(std::move(piece));
        } else {
            lines.push_back(stripped);
        }
    }

    const int lineHeight = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const int total = Bounded(static_cast<long long>(lineHeight) * static_cast<long long>(lines.size()));
    int widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, measure(l.text));

    // Answered before the target is looked up, so measuring needs no surface. Left and top stay as
    // they were, and wrapping has used the width passed in.
    if (format & DT_CALCRECT) {
        io->right = BoundedSum(rect->left, widest);
        io->bottom = BoundedSum(rect->top, total);
        return total;
    }

    // Vertical placement applies to single-line text only. A box from 0 to 30 with a height of 16
    // starts at (30 - 16) / 2 = 7.
    int y = rect->top;
    if (single && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - total) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect->bottom - total;

    Target t = TargetOf(hdc);
    if (!t)
        return total;
    QRegion clip = t.clip;
    if (!(format & DT_NOCLIP)) {
        const QPoint a = t.Map(rect->left, rect->top), b = t.Map(rect->right, rect->bottom);
        clip &= QRegion(QRect(a, b - QPoint(1, 1)));
    }
    for (const Line& l : lines) {
        const int w = measure(l.text);
        int x = rect->left;
        // When both flags are set, DT_CENTER wins over DT_RIGHT. A line wider than the box gets a
        // negative offset and starts left of it.
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        TextRun run;
        run.text = l.text;
        run.tabs = tabsUsed;
        run.underlineIndex = l.underline;
        // An empty line paints nothing but still moves y down. The alignment is passed as left and
        // top because x and y are already worked out, so the context's own text alignment plays no
        // part.
        if (!run.text.isEmpty())
            PaintRun(t, run, t.Map(x, y), TA_LEFT | TA_TOP, dc->state.bkMode == OPAQUE, nullptr, clip);
        y = BoundedSum(y, lineHeight);
    }
    return total;
}
