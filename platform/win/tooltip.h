// The system's hover hint: a small text box near the mouse that goes by
// itself when the mouse moves on or leaves the window.
#pragma once

#include "platform/win/windef.h"

#include <string>

// Shows text (code page 1252) at the screen point for the window; a null or
// empty text hides the hint.
void PdShowToolTip(HWND window, POINT screen, const char* text);
// The hint's text now, empty when none is shown (in code page 1252).
std::string PdToolTipText();
