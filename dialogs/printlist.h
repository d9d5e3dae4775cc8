// The printers a print service can name, in the form the printing code
// reads back: the default-printer entry first, then for every port of every
// printer "device on port" (the word from the desktop's string file). The
// printers are those of WIN.INI's [devices] section, or the system's when
// the section names none.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> cvPrinterEntries();
