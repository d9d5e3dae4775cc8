// The printers of the system's print service (CUPS, through Qt), for
// programs that list printers where WIN.INI's [devices] section names none.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct PdPrinter {
    std::string device;  // the queue name, as printing takes it
    std::string port;    // where it prints: the queue's location, else "CUPS"
    bool isDefault = false;
};

// The system's printers, the default one first, the others by name.
std::vector<PdPrinter> PdListSystemPrinters();

// Replaces the system's list (tests, machines without a print service);
// an empty function restores it. Returns the previous one.
using PdPrinterSource = std::function<std::vector<PdPrinter>()>;
PdPrinterSource PdSetPrinterSource(PdPrinterSource source);
