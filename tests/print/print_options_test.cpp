// The print options record for a printer service's text, and which texts
// mean the default printer.
#include "tests/print/print_fixture.h"

#include <array>
#include <cstring>

namespace {

using Record = std::array<BYTE, DesktopPrint::optionsSize>;

// Builds the options record byte by byte, so the test fixes its layout independently of the code
// that fills it.
Record Expected(HWND parent, const char* device, const char* port, const char* driver)
{
    Record r{};
    // Stores 16 bits with the low byte first: 494 is 0x01EE, so EE goes to the first byte and 01
    // to the second.
    auto word = [&](int at, unsigned v) {
        r[static_cast<std::size_t>(at)] = static_cast<BYTE>(v);
        r[static_cast<std::size_t>(at) + 1] = static_cast<BYTE>(v >> 8);
    };
    word(0, 494);
    word(2, 2);
    // The record has room for the low 16 bits of the window handle only.
    word(6, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parent)) & 0xFFFF);
    word(396, 1);
    word(398, 1);
    // The three texts start 128 bytes apart, at 10, 138 and 266. The record begins zeroed, which
    // gives each its terminator and leaves an absent text as zeros.
    std::memcpy(r.data() + 10, device, std::strlen(device));
    std::memcpy(r.data() + 138, port, std::strlen(port));
    std::memcpy(r.data() + 266, driver, std::strlen(driver));
    return r;
}

TEST_F(PrintDesk, OptionsRecordForPrinterTexts)
{
    // The driver in the expected record is the part of this entry before the comma. Generic has no
    // entry and no port in its text, so both fields stay empty.
    WriteProfileString("devices", "HP LaserJet III", "HPPCL5A,LPT1:");
    WriteProfileString("devices", "Epson LX-800", "EPSON9, LPT2:");
    // 70 characters are more than the record takes for a device name, so the table expects a
    // shorter run.
    const std::string long63(70, 'x');
    struct Case {
        std::string printer;
        const char *device, *port, *driver;
    } cases[] = {
        {"HP LaserJet III on LPT1:", "HP LaserJet III", "LPT1:", "HPPCL5A"},
        // The separator is the word between blanks, not the letters inside
        // a device's name.
        {"Epson LX-800 on LPT2:", "Epson LX-800", "LPT2:", "EPSON9"},
        {"Generic", "Generic", "", ""},
        {long63, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "", ""},
    };
    for (const Case& c : cases) {
        // The printer is set for the class as a whole, so this must come before SetupPrintStruct
        // reads it.
        DesktopPrint::cvSetPrinter(cvText(c.printer.c_str()));
        EXPECT_FALSE(DesktopPrint::cvIsDefaultPrinter()) << c.printer;
        DesktopPrint print(parent, nullptr);
        print.SetupPrintStruct();
        EXPECT_EQ(print.GtPrintOptions(), Expected(parent, c.device, c.port, c.driver)) << c.printer;
    }
    // The empty text and the words "Default Printer" both mean the default.
    for (const char* text : {"", "Default Printer"}) {
        DesktopPrint::cvSetPrinter(cvText(text));
        EXPECT_TRUE(DesktopPrint::cvIsDefaultPrinter()) << text;
    }
}

// Finding the viewer library may involve changing directories, so this checks that drive, and the
// directory on both C: and V:, are the same after success and failure.
TEST_F(PrintDesk, CurrentDirectoriesStayWhateverLoadDirNames)
{
    drives.writeFile("WORK/x", "");
    drives.writeFile("SUB/x", "");
    // Each drive keeps a current directory of its own. Neither call switches the drive, so C:
    // stays current even after the one for V:.
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
    ASSERT_EQ(_chdir("V:\\"), 0);
    struct Case {
        const char* loadDir;
        bool loads;
    } cases[] = {{"V:\\", true}, {"v:", true}, {"C:\\NOWHERE", false}, {"SUB", false}, {"", false}};
    for (const Case& c : cases) {
        // LoadDir is rewritten for each case before the print object exists. "V:\" and "v:" both
        // load; a missing directory, a relative name and an empty entry give null.
        SetLoadDir(c.loadDir);
        DesktopPrint print(parent, nullptr);
        HINSTANCE lib = print.cvLoadSCCdll();
        EXPECT_EQ(lib != nullptr, c.loads) << c.loadDir;
        if (lib)
            FreeLibrary(lib);
        char dir[260];
        // _getdrive counts from A as 1, so 3 is C:.
        EXPECT_EQ(_getdrive(), 3) << c.loadDir;
        EXPECT_STREQ(_getdcwd(3, dir, sizeof dir), "C:\\WORK") << c.loadDir;
        EXPECT_STREQ(_getdcwd(22, dir, sizeof dir), "V:\\") << c.loadDir;
    }
}

} // namespace
