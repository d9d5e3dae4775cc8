// An object's look: cvTextAtt holds the caption attributes (font, four
// caption colours, alignment word); cvIconInfo adds the caption position, box
// dimension, border width, image size and the active and inactive boxes.
#pragma once

#include "core/dtmsgs.h"
#include "look/paintbox.h"
#include "platform/owl/validobject.h"
#include "platform/win/gdi.h"
#include "platform/win/windef.h"

#include <cstdint>

// Alignment flags of the caption.
inline constexpr unsigned cvAlignTop = 0x01;
inline constexpr unsigned cvAlignVCentre = 0x02;
inline constexpr unsigned cvAlignBottom = 0x04;
inline constexpr unsigned cvAlignLeft = 0x10;
inline constexpr unsigned cvAlignHCentre = 0x20;
inline constexpr unsigned cvAlignRight = 0x40;

// Record sizes in the desktop files.
inline constexpr int cvTextAttRecordSize = 68;
inline constexpr int cvIconInfoRecordSize = 115;

// The desktop file version whose look records hold one square image size.
inline constexpr int cvFirstFileVersion = 100;

class cvTextAtt : public virtual ValidObject {
public:
    // Default font: the height and face of ANSI_VAR_FONT on the active
    // window's device context, weight 400; default colours and alignment.
    cvTextAtt();
    explicit cvTextAtt(const LOGFONT& font);
    // Reads the 68-byte record; invalid on a short read.
    explicit cvTextAtt(HFILE file);
    cvTextAtt(const cvTextAtt&) = default;
    cvTextAtt& operator=(const cvTextAtt&) = default;
    virtual ~cvTextAtt() = default;

    void GtTextLf(LOGFONT& font) const { font = textfont; }
    void StTextLf(const LOGFONT& font) { textfont = font; }
    COLORREF GtNormalText() const { return normaltext; }
    void StNormalText(COLORREF c) { normaltext = c; }
    COLORREF GtNormalBg() const { return normalbg; }
    void StNormalBg(COLORREF c) { normalbg = c; }
    COLORREF GtHilightText() const { return hilighttext; }
    void StHilightText(COLORREF c) { hilighttext = c; }
    COLORREF GtHilightBg() const { return hilightbg; }
    void StHilightBg(COLORREF c) { hilightbg = c; }
    unsigned GtAlignText() const { return aligntext; }
    void StAlignText(unsigned short flags) { aligntext = flags; }
    // The font's orientation field; setting writes escapement and orientation.
    int GtTextOrient() const;
    void StTextOrient(int tenthsOfDegree);

    // Copy font, colours and alignment to / from another record.
    void GtTextAtts(cvTextAtt& other) const;
    void StTextAtts(const cvTextAtt& other);
    // Takes the font and resets colours and alignment to the defaults.
    void InitAtts(const LOGFONT& font);

    // The 68-byte record; 0 on success, -1 at the first short write or read.
    int cvSave(HFILE file) const;
    int cvRead(HFILE file);

    void ToRecord(std::uint8_t (&record)[cvTextAttRecordSize]) const;
    void FromRecord(const std::uint8_t (&record)[cvTextAttRecordSize]);

private:
    void DefaultColours();

    LOGFONT textfont{};
    COLORREF normaltext = 0x00000000;
    COLORREF normalbg = cvNoColor;
    COLORREF hilighttext = 0x00FFFFFF;
    COLORREF hilightbg = 0x00000000;
    std::uint16_t aligntext = cvAlignTop | cvAlignLeft;
};

class cvIconInfo : public cvTextAtt {
public:
    // The default look: 'B', 72 x 64, border 0, image 32 x 32, alignment
    // 0x0021, both boxes built from the none colour.
    cvIconInfo();
    // Reads the 115-byte record with the rules of the desktop file version
    // being read (version 100: one square image size). Invalid on failure.
    cvIconInfo(HFILE file, int fileVersion);
    cvIconInfo(const cvIconInfo& other);
    cvIconInfo& operator=(const cvIconInfo& other);
    ~cvIconInfo() override = default;

    unsigned char GtIconTextPos() const { return textpos; }
    void StIconTextPos(unsigned char code) { textpos = code; }
    POINT GtIconBoxDim() const { return boxdim; }
    void StIconBoxDim(POINT dim) { boxdim = dim; }
    int GtIconBorderWidth() const { return borderwidth; }
    void StIconBorderWidth(int width) { borderwidth = width; }
    POINT GtIconImageSize() const { return imagesize; }
    void StIconImageSize(POINT size) { imagesize = size; }

    // Highlight colours when active, normal ones otherwise.
    COLORREF GtIconTextColor(int active) const;
    void StIconTextColor(COLORREF colour, int active);
    COLORREF GtIconTextBg(int active) const;
    void StIconTextBg(COLORREF colour, int active);

    // The active or inactive box.
    void GtBoxColors(coloredbox& box, int active) const;
    void StBoxColors(const coloredbox& box, int active);
    void StBoxColors(COLORREF background, int active);
    int GtBoxStyle(int active) const;
    void StBoxStyle(int style, int active);
    COLORREF GtBkgColor(int active) const;
    const cvPaintBox& GtPaintBox(int active) const { return active ? activebox : inactivebox; }

    // Deep copy of every field to / from another look.
    void GtIconData(cvIconInfo& other) const;
    void StIconData(const cvIconInfo& other);

    // Paints that box at (0, 0) with the box dimension and border width.
    void PaintTheBox(HDC dc, int active) const;

    // The 115-byte record; 0 on success, -1 at the first short write or read.
    int cvSave(HFILE file) const;
    int cvRead(HFILE file, int fileVersion);

    void ToRecord(std::uint8_t (&record)[cvIconInfoRecordSize]) const;
    void FromRecord(const std::uint8_t (&record)[cvIconInfoRecordSize], int fileVersion);

private:
    unsigned char textpos = 'B';
    POINT boxdim{72, 64};
    int borderwidth = 0;
    POINT imagesize{32, 32};
    cvPaintBox activebox{cvNoColor};
    cvPaintBox inactivebox{cvNoColor};
};
