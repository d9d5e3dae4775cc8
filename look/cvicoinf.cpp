/*
 * Keeps an object's caption attributes and its look, and converts both to and from fixed-size
 * records. Saving packs the fields into a byte array at fixed offsets and writes it in one call;
 * loading reads the whole array before it changes a field, so a short read leaves the fields as
 * they were. A look record starts with a caption record, which the base class converts, and
 * continues with the two boxes and the dimensions. Offsets in each ToRecord and FromRecord pair
 * must agree, or saved records load wrongly.
 */
#include "look/cvicoinf.h"

#include "platform/win/files.h"
#include "platform/win/le_bytes.h"
#include "platform/win/window.h"

#include <cstring>

namespace {

constexpr std::uint16_t kDefaultAlign = cvAlignTop | cvAlignLeft;
constexpr std::uint16_t kDefaultLookAlign = cvAlignTop | cvAlignHCentre;
// Image heights below this in current records are taken as unset.
constexpr int kShortImageHeight = 20;

// The cast restores the sign: a stored 0xFFF4 comes back as -12, as a negative font height needs.
std::int16_t Signed16(const std::uint8_t* at) { return static_cast<std::int16_t>(pdwin::GetU16(at)); }

// Only the low 16 bits are kept, so values outside -32768 to 32767 do not survive a save.
void PutSigned16(std::uint8_t* at, int v) { pdwin::PutU16(at, static_cast<std::uint16_t>(v)); }

// The variable-pitch system font as the active window's device context
// shows it.
LOGFONT DefaultCaptionFont()
{
    LOGFONT font{};
    font.lfWeight = FW_NORMAL;
    const HWND window = GetActiveWindow();
    const HDC dc = GetDC(window);
    // Without a device context the caller gets a font of normal weight with no height and no face
    // name.
    if (!dc)
        return font;
    // Metrics and face name describe the selected font, so the stock font is selected first. The
    // old font goes back before the context is released; a stock font needs no deleting.
    const HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm))
        font.lfHeight = tm.tmHeight;
    GetTextFace(dc, LF_FACESIZE, font.lfFaceName);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return font;
}

// N comes from the array's type, so the buffer and the byte count cannot differ. An error result
// also fails the comparison.
template <std::size_t N>
bool ReadRecord(HFILE file, std::uint8_t (&r)[N])
{
    return _lread(file, r, N) == N;
}

} // namespace

// ---- cvTextAtt

cvTextAtt::cvTextAtt() : textfont(DefaultCaptionFont()) {}

cvTextAtt::cvTextAtt(const LOGFONT& font) : textfont(font) {}

cvTextAtt::cvTextAtt(HFILE file)
{
    // A constructor has no return value, so a failed read is recorded by invalidating the object,
    // whose fields keep their initial values.
    if (cvRead(file) != 0)
        InvalidateObject();
}

int cvTextAtt::GtTextOrient() const { return textfont.lfOrientation; }

void cvTextAtt::StTextOrient(int tenthsOfDegree)
{
    // Both angles are set together so that the baseline and the characters turn alike; 900 is a
    // quarter turn.
    textfont.lfEscapement = tenthsOfDegree;
    textfont.lfOrientation = tenthsOfDegree;
}

void cvTextAtt::GtTextAtts(cvTextAtt& other) const { other.StTextAtts(*this); }

void cvTextAtt::StTextAtts(const cvTextAtt& other)
{
    textfont = other.textfont;
    normaltext = other.normaltext;
    normalbg = other.normalbg;
    hilighttext = other.hilighttext;
    hilightbg = other.hilightbg;
    aligntext = other.aligntext;
}

void cvTextAtt::InitAtts(const LOGFONT& font)
{
    textfont = font;
    DefaultColours();
}

// These values repeat the member initialisers in the class. Change both together, or InitAtts and
// the constructors will give different defaults.
void cvTextAtt::DefaultColours()
{
    normaltext = 0x00000000;
    normalbg = cvNoColor;
    hilighttext = 0x00FFFFFF;
    hilightbg = 0x00000000;
    aligntext = kDefaultAlign;
}

void cvTextAtt::ToRecord(std::uint8_t (&r)[cvTextAttRecordSize]) const
{
    // The fields fill the record without gaps: 10 bytes of numbers, 8 single bytes, 32 of face
    // name, 16 of colours and 2 of alignment make 68.
    std::memset(r, 0, sizeof r);
    PutSigned16(r + 0, textfont.lfHeight);
    PutSigned16(r + 2, textfont.lfWidth);
    PutSigned16(r + 4, textfont.lfEscapement);
    PutSigned16(r + 6, textfont.lfOrientation);
    PutSigned16(r + 8, textfont.lfWeight);
    r[10] = textfont.lfItalic;
    r[11] = textfont.lfUnderline;
    r[12] = textfont.lfStrikeOut;
    r[13] = textfont.lfCharSet;
    r[14] = textfont.lfOutPrecision;
    r[15] = textfont.lfClipPrecision;
    r[16] = textfont.lfQuality;
    r[17] = textfont.lfPitchAndFamily;
    std::memcpy(r + 18, textfont.lfFaceName, LF_FACESIZE);
    pdwin::PutU32(r + 50, normaltext);
    pdwin::PutU32(r + 54, normalbg);
    pdwin::PutU32(r + 58, hilighttext);
    pdwin::PutU32(r + 62, hilightbg);
    pdwin::PutU16(r + 66, aligntext);
}

void cvTextAtt::FromRecord(const std::uint8_t (&r)[cvTextAttRecordSize])
{
    textfont.lfHeight = Signed16(r + 0);
    textfont.lfWidth = Signed16(r + 2);
    textfont.lfEscapement = Signed16(r + 4);
    textfont.lfOrientation = Signed16(r + 6);
    textfont.lfWeight = Signed16(r + 8);
    textfont.lfItalic = r[10];
    textfont.lfUnderline = r[11];
    textfont.lfStrikeOut = r[12];
    textfont.lfCharSet = r[13];
    textfont.lfOutPrecision = r[14];
    textfont.lfClipPrecision = r[15];
    textfont.lfQuality = r[16];
    textfont.lfPitchAndFamily = r[17];
    std::memcpy(textfont.lfFaceName, r + 18, LF_FACESIZE);
    // A stored name of 32 characters has no terminator; the font mapper
    // needs one.
    textfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    normaltext = pdwin::GetU32(r + 50);
    normalbg = pdwin::GetU32(r + 54);
    hilighttext = pdwin::GetU32(r + 58);
    hilightbg = pdwin::GetU32(r + 62);
    aligntext = pdwin::GetU16(r + 66);
}

int cvTextAtt::cvSave(HFILE file) const
{
    std::uint8_t r[cvTextAttRecordSize];
    ToRecord(r);
    return _lwrite(file, r, sizeof r) == sizeof r ? 0 : -1;
}

int cvTextAtt::cvRead(HFILE file)
{
    std::uint8_t r[cvTextAttRecordSize];
    if (!ReadRecord(file, r))
        return -1;
    FromRecord(r);
    return 0;
}

// ---- cvIconInfo

cvIconInfo::cvIconInfo() { StAlignText(kDefaultLookAlign); }

// The base class gets a zeroed font because the record supplies the real one; its default
// constructor would query a device context for nothing.
cvIconInfo::cvIconInfo(HFILE file, int fileVersion) : cvTextAtt(LOGFONT{})
{
    if (cvRead(file, fileVersion) != 0)
        InvalidateObject();
}

// ValidObject is a virtual base, so this class must copy it itself; if it were not named here, it
// would be default-constructed and the validity of other would be lost.
cvIconInfo::cvIconInfo(const cvIconInfo& other) : ValidObject(other), cvTextAtt(other) { StIconData(other); }

cvIconInfo& cvIconInfo::operator=(const cvIconInfo& other)
{
    // Copies the look fields only; the state kept by ValidObject is not assigned.
    StIconData(other);
    return *this;
}

COLORREF cvIconInfo::GtIconTextColor(int active) const { return active ? GtHilightText() : GtNormalText(); }

void cvIconInfo::StIconTextColor(COLORREF colour, int active)
{
    if (active)
        StHilightText(colour);
    else
        StNormalText(colour);
}

COLORREF cvIconInfo::GtIconTextBg(int active) const { return active ? GtHilightBg() : GtNormalBg(); }

void cvIconInfo::StIconTextBg(COLORREF colour, int active)
{
    if (active)
        StHilightBg(colour);
    else
        StNormalBg(colour);
}

void cvIconInfo::GtBoxColors(coloredbox& box, int active) const { GtPaintBox(active).GtBoxColors(box); }

void cvIconInfo::StBoxColors(const coloredbox& box, int active) { (active ? activebox : inactivebox).StBoxColors(box); }

void cvIconInfo::StBoxColors(COLORREF background, int active)
{
    (active ? activebox : inactivebox).StBoxColors(background);
}

int cvIconInfo::GtBoxStyle(int active) const { return GtPaintBox(active).GtBoxStyle(); }

void cvIconInfo::StBoxStyle(int style, int active) { (active ? activebox : inactivebox).StBoxStyle(style); }

COLORREF cvIconInfo::GtBkgColor(int active) const { return GtPaintBox(active).GtBoxBkgClr(); }

void cvIconInfo::GtIconData(cvIconInfo& other) const { other.StIconData(*this); }

void cvIconInfo::StIconData(const cvIconInfo& other)
{
    StTextAtts(other);
    textpos = other.textpos;
    boxdim = other.boxdim;
    borderwidth = other.borderwidth;
    imagesize = other.imagesize;
    // One temporary serves both boxes, so each box must be stored before the next one is fetched.
    coloredbox box;
    other.activebox.GtBoxColors(box);
    activebox.StBoxColors(box);
    other.inactivebox.GtBoxColors(box);
    inactivebox.StBoxColors(box);
}

void cvIconInfo::PaintTheBox(HDC dc, int active) const
{
    // The box is painted at the origin, so a caller that wants it elsewhere has to move the origin
    // of dc first.
    GtPaintBox(active).PaintTheBox(dc, POINT{0, 0}, boxdim, borderwidth);
}

void cvIconInfo::ToRecord(std::uint8_t (&r)[cvIconInfoRecordSize]) const
{
    // The base class takes an array of exactly 68 bytes, so its part is built in a temporary and
    // copied to the front of the record. The boxes go the same way.
    std::uint8_t text[cvTextAttRecordSize];
    cvTextAtt::ToRecord(text);
    std::memcpy(r, text, sizeof text);
    std::uint8_t box[cvBoxRecordSize];
    activebox.ToRecord(box);
    std::memcpy(r + 68, box, sizeof box);
    inactivebox.ToRecord(box);
    std::memcpy(r + 86, box, sizeof box);
    // The boxes start at 68 and 86, 18 bytes apart, which puts this byte at 104. Five 16-bit
    // numbers follow from 105 and end the record at 115.
    r[104] = textpos;
    PutSigned16(r + 105, boxdim.x);
    PutSigned16(r + 107, boxdim.y);
    PutSigned16(r + 109, borderwidth);
    PutSigned16(r + 111, imagesize.x);
    PutSigned16(r + 113, imagesize.y);
}

void cvIconInfo::FromRecord(const std::uint8_t (&r)[cvIconInfoRecordSize], int fileVersion)
{
    std::uint8_t text[cvTextAttRecordSize];
    std::memcpy(text, r, sizeof text);
    cvTextAtt::FromRecord(text);
    std::uint8_t box[cvBoxRecordSize];
    std::memcpy(box, r + 68, sizeof box);
    activebox.FromRecord(box);
    std::memcpy(box, r + 86, sizeof box);
    inactivebox.FromRecord(box);
    textpos = r[104];
    boxdim = POINT{Signed16(r + 105), Signed16(r + 107)};
    borderwidth = Signed16(r + 109);
    const int width = Signed16(r + 111);
    int height = Signed16(r + 113);
    // In the first version the stored height is ignored. Later records use the width only when the
    // height is below 20: 32 by 0 becomes 32 by 32, while 48 by 40 stays. Since the number is
    // signed, a negative height is replaced too.
    if (fileVersion == cvFirstFileVersion || height < kShortImageHeight)
        height = width;
    imagesize = POINT{width, height};
}

// This hides the base class's cvSave and does not override it: a call through a cvTextAtt
// reference writes only the 68-byte caption record.
int cvIconInfo::cvSave(HFILE file) const
{
    std::uint8_t r[cvIconInfoRecordSize];
    ToRecord(r);
    return _lwrite(file, r, sizeof r) == sizeof r ? 0 : -1;
}

// The record has 115 bytes whatever the version; fileVersion only decides how the image height is
// read.
int cvIconInfo::cvRead(HFILE file, int fileVersion)
{
    std::uint8_t r[cvIconInfoRecordSize];
    if (!ReadRecord(file, r))
        return -1;
    FromRecord(r, fileVersion);
    return 0;
}
