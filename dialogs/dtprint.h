// DesktopPrint: prints one local document file through the viewer library
// "SC59VW.DLL", loaded for the time of the print from the directory that
// "LoadDir" of section "SCCVIEWER59" in SCC.INI names.
//
// The current printer (a printer service's text "device on port", or empty,
// or string 1621, for the default printer) decides between the viewer's
// print on the default printer and its print on the device of the print
// options record.
//
// Documents that could not be printed (no viewer, no viewer window, a file
// the viewer cannot open, a print that failed) are remembered, and
// cvReportUnprinted names them all in one message, so that a run over many
// documents reports once.
#pragma once

#include "core/cvtext.h"
#include "platform/win/windef.h"

#include <array>
#include <string>
#include <vector>

class DesktopPrint {
public:
    static constexpr int optionsSize = 494;

    DesktopPrint(HWND parent, HINSTANCE module);

    // Prints the file; `name` says which document it is in the report
    // (the file name when null). 0 printed, -1 not.
    int cvPrintDoc(const char* localPath, const char* name = nullptr);
    // The viewer library, or null when it cannot be loaded. The current drive
    // and directories are as they were afterwards.
    HINSTANCE cvLoadSCCdll();
    // The print options record for the current printer.
    void SetupPrintStruct();
    const std::array<BYTE, optionsSize>& GtPrintOptions() const { return printOptions; }

    static void cvSetPrinter(const cvText& printer);
    // True when the current printer means the default printer.
    static bool cvIsDefaultPrinter();

    // Shows caption 707 with text 1622 and the documents not printed since
    // the last report, when there are any, and forgets them.
    static void cvReportUnprinted(HWND owner);
    static const std::vector<std::string>& GtUnprinted() { return unprinted; }

    static cvText CurrentPrinter;

private:
    HWND parentWindow;
    HINSTANCE module;
    HINSTANCE library = nullptr;
    std::array<BYTE, optionsSize> printOptions{};

    static std::vector<std::string> unprinted;
};
