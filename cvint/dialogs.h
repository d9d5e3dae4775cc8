// Showing a DMS form: to the automation responder when one is installed,
// else as a modal Qt dialog built from the form.
#pragma once

#include "cvint/cvint_automation.h"

#include <string>

namespace cvdlg {

// Runs the form; returns the key of the button pressed ("" when closed).
std::string run(PdDmsDialog& dialog);

// Where the DMS's string file is when it is neither beside the program nor
// in the store's directory (PdSetDmsStringsDirectory); may be empty.
std::string stringsDirectory();

// The login the DMS takes as its user's.
std::string currentLogin();

}  // namespace cvdlg
