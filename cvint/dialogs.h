// Showing a DMS form: to the automation responder when one is installed,
// else as a modal Qt dialog built from the form.
#pragma once

#include "cvint/cvint_automation.h"

#include <string>

namespace cvdlg {

// Runs the form; returns the key of the button pressed ("" when closed).
std::string run(PdDmsDialog& dialog);

// The login the DMS takes as its user's.
std::string currentLogin();

}  // namespace cvdlg
