// The Windows 3.x look of the standard controls and message boxes
// (platform-internal): Qt's classic style with the platform's system colours,
// and push buttons, edit frames, check boxes and radio buttons drawn the way
// Windows 3.x draws them, so that a dialog matches the frames around it.
#pragma once

// Puts the look on the running application when it does not have it yet
// (nothing before a QApplication exists).
void PdUseClassicLook();
// Takes the colours anew from GetSysColor (after SetSysColors).
void PdRefreshClassicColours();
