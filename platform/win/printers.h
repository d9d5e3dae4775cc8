// The printers of the system (CUPS queues), for the profile's "devices"
// section: each one reads there as "name=CUPS,CUPS:" (driver CUPS, port
// CUPS:) unless WIN.INI has an entry of that name.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr char PdSystemPrinterEntry[] = "CUPS,CUPS:";

// The queue names that can be profile keys (none holds '=', ';', '[' or a
// line break), in the system's order.
std::vector<std::string> PdSystemPrinters();

// Test hook: while set, the printers come from `source` instead.
void PdSetSystemPrinterSource(std::function<std::vector<std::string>()> source);
