// The current user's rights.
#pragma once

// Learns from the DMS whether the user is a system manager and the user's
// access code, and sets cvGlobal::groupaccess: the rights of the user's
// group in DESKTOP.ACC, else the default rights of DESKTOP.DAC, else none.
// With rebuildMenu non-zero the menu bar is built again for those rights.
void ReadUserInformation(int rebuildMenu);
