// cvTextDisplay: the caption painter. Word-wraps, aligns and rotates a
// caption inside the area its user reports through the two virtual queries.
#pragma once

#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <memory>

class cvTextAtt;

class cvTextDisplay : public virtual ValidObject {
public:
    cvTextDisplay() = default;
    virtual ~cvTextDisplay() = default;

    // Fills atts with the caption attributes of the thing drawn; the base
    // leaves them as they are.
    virtual void GtCallingAtt(cvTextAtt& atts);
    // The caption area for an orientation: x = length along the text,
    // y = extent across the lines. The base answers (-1, -1).
    virtual POINT GtTextDimensions(int orientation);

    // Paints text with its first line's start at start in colour.
    void TextToScreen(POINT start, COLORREF colour, HDC dc, const char* text);
    // Number of lines text breaks into at width.
    int GtNumStrings(const char* text, int width, HDC dc) const;
    // Line number line (from 1) of text at width, or null.
    std::unique_ptr<char[]> GtPrtStr(HDC dc, int width, const char* text, int line) const;

    // Writes nothing.
    int cvSave(HFILE) const { return 0; }
};
