// The window classes of the desktop's own controls (samples, colour boxes):
// registered once per module, with the arrow cursor and a system-colour
// background.
#pragma once

#include "platform/win/windef.h"

// Registers the class unless the module has it; TRUE when it is there.
// background is a system colour index (COLOR_WINDOW, COLOR_BTNFACE, ...).
BOOL cvRegisterControlClass(HINSTANCE instance, const char* name, int background, UINT style = 0);
