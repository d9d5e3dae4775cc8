// cvPaintBox: the rectangle behind an object's face (background, bevel of
// highlight and shadow, one-pixel frame) in one of four styles, and
// coloredbox, the plain record in which box colours travel.
#pragma once

#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>

// Colour values are COLORREFs with a flag byte on top. Bit 24 set means
// "not painted"; exactly cvDerivedColor means "computed from the background".
inline constexpr COLORREF cvNoColor = 0x01000000;
inline constexpr COLORREF cvDerivedColor = 0x02000000;
inline constexpr bool cvIsNoColor(COLORREF c) { return (c & 0x01000000) != 0; }

// Box styles.
inline constexpr int cvBoxFlat = 0;
inline constexpr int cvBoxRaisedSunken = 1;
inline constexpr int cvBoxRaised = 2;
inline constexpr int cvBoxDepressed = 3;

// Size of the box record in the desktop files.
inline constexpr int cvBoxRecordSize = 18;

struct coloredbox {
    COLORREF background = cvNoColor;
    COLORREF highlight = cvNoColor;
    COLORREF shadow = cvNoColor;
    COLORREF frame = cvNoColor;
    std::int16_t style = cvBoxRaised;
};

// Selects the reading constructor of cvPaintBox (a file handle and a colour
// are both plain integers).
enum cvReadRecordTag { cvReadRecord };

class cvPaintBox : public virtual ValidObject {
public:
    // StBoxColors(colour), then style 2.
    explicit cvPaintBox(COLORREF colour = cvNoColor);
    explicit cvPaintBox(const coloredbox& box);
    // Reads the 18-byte record; invalid when fewer bytes come back.
    cvPaintBox(HFILE file, cvReadRecordTag);
    cvPaintBox(const cvPaintBox&) = default;
    cvPaintBox& operator=(const cvPaintBox&) = default;
    virtual ~cvPaintBox() = default;

    // Background = colour; none makes all four colours none, any other
    // colour gives derived highlight and shadow and a black frame.
    virtual void StBoxColors(COLORREF colour);
    // Copies the four colours and the style in.
    virtual void StBoxColors(const coloredbox& box);
    virtual void StBoxStyle(int style);

    void GtBoxColors(coloredbox& box) const;
    COLORREF GtBoxBkgClr() const { return colors.background; }
    int GtBoxStyle() const { return colors.style; }

    // Paints the box at origin with size (x = width, y = height) and border
    // width; parts whose colour is none leave the target as it was.
    void PaintTheBox(HDC dc, POINT origin, POINT size, int border) const;

    // The 18-byte record. 0 on success, -1 on a short write or read.
    int cvSave(HFILE file) const;
    int cvRead(HFILE file);

    // Record bytes without a file (the same layout as cvSave writes).
    void ToRecord(std::uint8_t (&record)[cvBoxRecordSize]) const;
    void FromRecord(const std::uint8_t (&record)[cvBoxRecordSize]);

    // Derived colours of a background.
    static COLORREF CalcDefHilight(COLORREF background);
    static COLORREF CalcDefShadow(COLORREF background);

private:
    void PaintFlat(HDC dc, POINT origin, POINT size) const;
    void PaintDepressed(HDC dc, POINT origin, POINT size, int border) const;
    void PaintRaised(HDC dc, POINT origin, POINT size, int border) const;
    void PaintFrame(HDC dc, POINT origin, POINT size) const;

    coloredbox colors;
};
