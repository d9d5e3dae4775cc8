// Shell mode from system.ini, and what the exit dialog says.
#include <gtest/gtest.h>

#include "core/resetstate.h"
#include "core/deskset.h"
#include "core/dtstart.h"
#include "core/dtstring.h"
#include "core/exitdlg.h"
#include "desktop_process.h"
#include "platform/win/dialogs.h"
#include "platform/win/resources.h"
#include "tests/support/temp_drives.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks, inside the test process, which system.ini contents make cvRunsAsShell answer 1, and what
// cvExitDesktopDialog shows for three pairings of shell and closeAll. The dialog test registers
// the compiled startup resources before it creates a dialog, and takes the expected texts from the
// desktop's own strings, so it follows a change of wording.
TEST(ShellMode, OnlyTheLowerCaseProgramNameInTheShellLineCounts)
{
    const struct {
        const char* systemIni;
        int shell;
    } cases[] = {
        {"[boot]\nshell=cvdsktop.exe\n", 1},
        {"[boot]\nshell=c:\\paperdesk\\cvdsktop.exe /user=ann\n", 1},
        {"[boot]\nshell=CVDSKTOP.EXE\n", 0},
        {"[boot]\nshell=progman.exe\n", 0},
        {"[386Enh]\nshell=cvdsktop.exe\n", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemIni != nullptr ? c.systemIni : "no system.ini");
        // New drives for each case, so the last one, which writes nothing, does not meet an
        // earlier system.ini.
        TempDrives drives;
        if (c.systemIni != nullptr)
            drives.writeFile("WINDOWS/system.ini", c.systemIni);
        EXPECT_EQ(cvRunsAsShell(), c.shell);
    }
}

// The dialog resource as the build compiles it.
void RegisterStartupResources()
{
    // Static, so pdrc runs once and the bytes outlive this call: PdRegisterResources gets only a
    // pointer and a size.
    static const std::string blob = [] {
        const std::string script = std::string(PD_FIXTURES_DIR) + "/../../resources/startup.rc";
        const std::string out = std::filesystem::temp_directory_path() / "startup_test.res";
        const std::string command = std::string(PD_BIN_DIR) + "/pdrc --blob " + script + " " + out;
        // EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_TRUE(PdRegisterResources(blob.data(), blob.size()));
}

std::string ItemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

TEST(ExitDialog, SaysWhatEndsAndOffersToSave)
{
    RegisterStartupResources();
    // Were the strings missing, both sides of the comparisons below could be empty and agree.
    ASSERT_FALSE(DesktopWorld::Text(1580).empty()) << "the desktop's string file is registered";
    const auto text = [](int id) { return cvStrings().cvGetStringCopy(id); };
    const struct {
        int shell, closeAll;
        // With closeAll the question is text 1534, two spaces and text 1535, cut to 79 characters:
        // texts of 60 and 40 characters make 102 and would lose the last 23.
        std::string caption, question;
    } cases[] = {
        {0, 0, text(1580), text(1535)},
        {1, 0, text(1532), text(1533)},
        {0, 1, text(1580), (text(1534) + "  " + text(1535)).substr(0, 79)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + " / " + c.question);
        cvDesktopSettingFlags().StCloseAllOnExit(c.closeAll);
        cvExitDesktopDialog dialog(nullptr, c.shell);
        ASSERT_TRUE(dialog.Create());
        char caption[128] = {};
        GetWindowText(dialog.HWindow, caption, sizeof caption);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(ItemText(dialog.HWindow, cvExitDesktopDialog::questionText), c.question);
        EXPECT_EQ(ItemText(dialog.HWindow, cvExitDesktopDialog::saveSettingsBox), text(1581));
        EXPECT_EQ(IsDlgButtonChecked(dialog.HWindow, cvExitDesktopDialog::saveSettingsBox), BST_CHECKED);
        EXPECT_EQ(ItemText(dialog.HWindow, IDOK), text(250));
        EXPECT_EQ(ItemText(dialog.HWindow, IDCANCEL), text(251));
        RECT r;
        GetWindowRect(dialog.HWindow, &r);
        // Centred across, and a third of the spare height down: on a 640 by 480 screen a 300 by
        // 180 dialog lies at 170, 100.
        EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
        EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 3);
        dialog.Destroy();
    }
    PdResetDesktopState();
}

}  // namespace
