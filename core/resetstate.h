// The desktop's program-wide state back to that of a program that has just
// started, so that one process can start the desktop many times (tests do).
#pragma once

// Deletes what the global state owns (the main folder and everything in it,
// the formats, the dataset and menu lists, the menu bar), forgets the known
// folders, the settings, the directories, the user, the DMS dataset and the
// save interruption, the windows' focus and drag state, and puts every
// counter back to its first value. The
// string files and the module pictures come from stay: they are the
// program's resources, set up by whoever starts it, not its state.
void PdResetDesktopState();
