/*
 * Turns Windows font descriptions into Qt fonts and back, and converts text between code page 1252
 * and Unicode. A LOGFONT passes through the face table, or failing that its pitch and family bits,
 * to a list of candidate families; weight, style and a fitted pixel size follow.
 * PdQFontFromLogFont keeps finished fonts in a table shared by its callers, and a font object asks
 * it for its Qt font on first use.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>

#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

namespace {

const QStringList kSans{"Nimbus Sans", "Liberation Sans", "Arimo", "DejaVu Sans"};
const QStringList kSerif{"Nimbus Roman", "Liberation Serif", "Tinos", "DejaVu Serif"};
const QStringList kMono{"Nimbus Mono PS", "Liberation Mono", "Cousine", "DejaVu Sans Mono"};
const QStringList kSystem{"DejaVu Sans", "Nimbus Sans", "Liberation Sans"};
const QStringList kSymbol{"Standard Symbols PS", "DejaVu Sans"};

// The faces of Windows 3.1 and the installed faces standing in for them.
const QStringList* MappedFaces(const char* face)
{
    struct Entry {
        const char* name;
        const QStringList* faces;
    };
    static const Entry table[] = {
        {"System", &kSystem},          {"MS Sans Serif", &kSans},   {"Helv", &kSans},
        {"Helvetica", &kSans},         {"Arial", &kSans},           {"MS Shell Dlg", &kSans},
        {"Small Fonts", &kSans},       {"Times New Roman", &kSerif}, {"Tms Rmn", &kSerif},
        {"MS Serif", &kSerif},         {"Times", &kSerif},          {"Roman", &kSerif},
        {"Courier New", &kMono},       {"Courier", &kMono},         {"Fixedsys", &kMono},
        {"Terminal", &kMono},          {"Modern", &kMono},          {"Symbol", &kSymbol},
    };
    for (const Entry& e : table)
        if (strcasecmp(face, e.name) == 0)
            return e.faces;
    return nullptr;
}

const QStringList& FacesByFamily(BYTE pitchAndFamily)
{
    // The low two bits hold the pitch, the high four the family. Fixed pitch is tested first, so
    // FIXED_PITCH with FF_ROMAN still gives the monospaced list.
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return kMono;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        return kSerif;
    return kSans;
}

std::string FaceName(const LOGFONT& lf)
{
    return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

// Also keeps cell * cell in PixelSizeForCell within int: 2048 * 2048 = 4194304.
constexpr int kMaxPixels = 2048;
constexpr int kDefaultCell = 16;

int CellHeight(const QFont& f)
{
    QFontMetrics m(f);
    return m.ascent() + m.descent();
}

// The pixel size whose cell (ascent + descent) is at most `cell`, as large as possible.
int PixelSizeForCell(QFont f, int cell)
{
    f.setPixelSize(cell);
    const int natural = std::max(1, CellHeight(f));
    // First guess by proportion: for a cell of 16, a font measuring 19 at 16 pixels gives 16 * 16
    // / 19 = 13.
    int px = std::max(1, cell * cell / natural);
    // Metrics do not scale evenly, so the guess is stepped down while its cell is too tall and up
    // while the next size still fits, for at most 8 rounds. Size 1 is the floor, even if its cell
    // is too tall.
    for (int i = 0; i < 8; ++i) {
        f.setPixelSize(px);
        const int h = CellHeight(f);
        if (h > cell && px > 1) {
            --px;
            continue;
        }
        f.setPixelSize(px + 1);
        if (CellHeight(f) <= cell)
            ++px;
        else
            break;
    }
    return px;
}

} // namespace

namespace {

// Family, weight and style are set before the height, because PixelSizeForCell measures the font
// as it stands. A height of -13 gives 13 pixels directly, 13 the size whose cell fits in 13.
QFont hostFontOf(const LOGFONT& lf)
{
    QFont f;
    const std::string face = FaceName(lf);
    QStringList families;
    if (const QStringList* mapped = face.empty() ? nullptr : MappedFaces(face.c_str()))
        families = *mapped;
    else {
        if (!face.empty())
            families << QString::fromLatin1(face.c_str());
        families << FacesByFamily(lf.lfPitchAndFamily);
    }
    f.setFamilies(families);
    f.setStyleStrategy(QFont::NoAntialias);
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        f.setFixedPitch(true);
    const bool system = strcasecmp(face.c_str(), "System") == 0;
    int weight = lf.lfWeight == FW_DONTCARE ? (system ? FW_BOLD : FW_NORMAL) : lf.lfWeight;
    weight = std::clamp(weight, 1, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Negative heights ask for the character (em) height, positive ones for the cell.
    if (lf.lfHeight < 0)
        f.setPixelSize(std::min(kMaxPixels, -std::max(lf.lfHeight, -kMaxPixels)));
    else
        f.setPixelSize(PixelSizeForCell(f, lf.lfHeight == 0 ? kDefaultCell : std::min(lf.lfHeight, kMaxPixels)));
    if (lf.lfWidth != 0) {
        // Stretch is a percentage of the natural width, so the pixel size must be final here: an
        // average of 8 and a requested 12 give 150.
        const int natural = std::max(1, QFontMetrics(f).averageCharWidth());
        f.setStretch(std::clamp(100 * std::abs(lf.lfWidth) / natural, 1, 4000));
    }
    return f;
}

} // namespace

QFont PdQFontFromLogFont(const LOGFONT& lf)
{
    // Programs make the same few fonts again for every face they paint:
    // each is matched to a host font once (the matching reads only these
    // fields and fixed tables).
    static std::unordered_map<std::string, QFont> made;
    // The name is followed by a tail of fixed length, so two different descriptions cannot form
    // the same key. A further field read by hostFontOf must be added here, or fonts differing in
    // it would share an entry.
    std::string key = FaceName(lf);
    for (const LONG v : {lf.lfHeight, lf.lfWidth, lf.lfWeight})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    for (const BYTE v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfPitchAndFamily})
        key.push_back(static_cast<char>(v));
    if (auto it = made.find(key); it != made.end())
        return it->second;
    // The table is emptied as a whole at 256 entries; fonts already returned are copies and stay
    // valid.
    if (made.size() >= 256)
        made.clear();
    return made.emplace(std::move(key), hostFontOf(lf)).first->second;
}

LOGFONT PdLogFontFromQFont(const QFont& font)
{
    LOGFONT lf;
    int px = font.pixelSize();
    // A font sized in points has no pixel size; it is converted at 96 dots per inch, so 10 points
    // give 13.33, rounded to 13.
    if (px <= 0)
        px = static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    lf.lfHeight = -px;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfPitchAndFamily = font.fixedPitch() ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    const QByteArray family = font.family().toLatin1();
    std::strncpy(lf.lfFaceName, family.constData(), LF_FACESIZE - 1);
    return lf;
}

namespace pdwin {

FontData MakeFont(const LOGFONT& lf)
{
    FontData d;
    d.log = lf;
    d.log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return d;
}

const QFont& FontData::Font() const
{
    // Matching waits until the font is first needed; the result stays in this object, which must
    // outlive the returned reference.
    if (!font)
        font = PdQFontFromLogFont(log);
    return *font;
}

} // namespace pdwin

QFont PdFontOf(HFONT font)
{
    if (const auto* f = LookupAs<FontData>(font))
        return f->Font();
    return std::get<FontData>(Stock(SYSTEM_FONT)->data).Font();
}

HFONT PdCreateFontFromQFont(const QFont& font)
{
    FontData d;
    d.log = PdLogFontFromQFont(font);
    // The Qt font is kept as given, apart from antialiasing, so Font() does not match it again
    // from the LOGFONT.
    d.font = font;
    d.font->setStyleStrategy(QFont::NoAntialias);
    return Make<HFONT>(d);
}

namespace {

// Code page 1252 at 0x80..0x9F; 0 marks the unassigned places.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

QString PdAnsiToQString(const char* text, int count)
{
    QString out;
    if (!text)
        return out;
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // 0x80 becomes U+20AC, while an unassigned byte such as 0x81 keeps its own value as the
        // character.
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80])
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

std::string PdQStringToAnsi(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // The table is searched from character to byte: U+2022 sits at index 21 and gives 0x95. A
        // character without an entry stays "?".
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u && u != 0)
                mapped = static_cast<char>(0x80 + i);
        out.push_back(mapped);
    }
    return out;
}
