// Where the desktop's dialogs stand: centred across the screen, their top at
// a given fraction of the free height (a third for the desktop, a half for
// the installer).
#pragma once

#include "platform/win/windef.h"

void cvPlaceDialog(HWND dialog, int heightDivisor = 3);
