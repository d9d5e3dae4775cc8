// Where the image and the caption of a face go inside its box, for every
// caption position, and the drawing steps of a face. The object base calls
// these from its display operations.
#pragma once

#include "platform/win/windef.h"

class cvBitmap;
class cvIconInfo;
class cvTextDisplay;

// Caption position codes.
inline constexpr unsigned char cvTextBelow = 'B';
inline constexpr unsigned char cvTextCentred = 'C';
inline constexpr unsigned char cvTextLeft = 'L';
inline constexpr unsigned char cvTextNone = 'N';
inline constexpr unsigned char cvTextOnly = 'O';
inline constexpr unsigned char cvTextRight = 'R';
inline constexpr unsigned char cvTextAbove = 'T';

// The top-left corner of the image within the box.
POINT cvFaceImageStart(const cvIconInfo& look);
// The caption area for an orientation: x = length along the text, y = extent
// across the lines; both at least 0.
POINT cvFaceTextArea(const cvIconInfo& look, int orientation);
// The caption start point, unrotated (rotated = 0) or where the first line
// of the rotated text begins; (-1, -1) when there is no caption.
POINT cvFaceTextStart(const cvIconInfo& look, int rotated);

// Face drawing steps, at the device context's origin.
void cvDrawFaceBackground(HDC dc, const cvIconInfo& look, int active);
void cvDrawFaceImage(HDC dc, const cvIconInfo& look, const cvBitmap& picture, HBITMAP other);
// caption: the text; painter: answers the caption queries for this look.
void cvDrawFaceCaption(HDC dc, const cvIconInfo& look, int active, const char* caption, cvTextDisplay& painter);
void cvDrawFaceFocus(HDC dc, const cvIconInfo& look);
