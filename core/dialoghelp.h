// F1 in any of the desktop's dialogs does what the dialog's Help button
// does (an extension: the dialogs of Windows 3.1 had no help key).
#pragma once

#include "platform/win/windef.h"

// Presses the dialog's Help button (the push button labelled with the
// shared Help text), when it has a usable one.
void cvPressDialogHelp(HWND dialog);

// Makes F1 in every dialog press its Help button.
void cvInstallDialogHelp();
