// The installer's process-wide state: where it was started from, what the
// user asked for, and how far the copy has come. One installation runs per
// process, so plain globals serve, as in the program they come from.
#pragma once

#include <cstdint>
#include <string>

// The installation source, with a trailing backslash.
extern std::string driveLoc;
// The five fields as they were when Continue was pressed.
extern std::string Progtxt, Datatxt, EchoProgtxt, EchoDatatxt, CmdLntxt;
// The program, data and icon directories (no trailing backslash).
extern std::string finaldest, Datadest, Icondest;
// The hints of the five fields.
extern std::string cvgINSPROG, cvgINSDATA, cvgINSECHOP, cvgINSECHOD, cvgINSCMDLN;
// Set by a dialog that ended successfully.
extern std::int16_t TestContinue;
// Bytes to copy, bytes copied, and the last percentage shown.
extern std::int32_t totalprogs;
extern std::int32_t disktotal;
extern std::int16_t Progress;
// The pause of the background window and of the progress dialog before
// they go on, in milliseconds (tests shorten it).
extern unsigned cvSetupPause;

// The longest text a field or buffer takes.
inline constexpr int cvSetupTextSize = 256;

// Back to the state of a fresh start (for tests).
void cvResetSetupState();
