// The installer as a whole, in this process: the background window runs the
// directories dialog, the progress dialog and the report, or the failure
// messages, and then ends the program.
#include "setup/initdesk.h"
#include "setup/setup_ids.h"
#include "setup/setupvars.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/setup/setup_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives a whole installer run by queueing steps for its dialogs, then checks the exit status, the
// report, the caught message boxes and the files on the temporary drives. The chosen Ending tells
// RunSetup which dialog its repeating step acts on. A SetupWorld has to exist first, since it
// resets the setup state and supplies the string file, and the strings have to be found before the
// application object is made. Steps are queued before app.Run(), which blocks until the program
// has ended.
enum class Ending { report, cancelWhileCopying };

// Runs the program on C:\PROG and C:\DATA; the report's text, if shown.
std::string RunSetup(SetupWorld& w, Ending ending, int& status)
{
    EXPECT_EQ(cvFindSetupStrings(), 0);
    std::string report;
    DialogDriver driver;
    // The step for the dialog that should come, taken again while another
    // one is on top.
    std::function<void(HWND)> last = [&](HWND d) {
        const bool isReport = GetDlgItem(d, IDC_REPORTTEXT) != nullptr;
        // The dialogs are told apart by the controls they contain. Waiting for a positive
        // disktotal keeps the cancel from being clicked before the copy has a total.
        const bool copying = GetDlgItem(d, IDC_PROGRESSBAR) != nullptr && disktotal > 0;
        if (ending == Ending::report && isReport) {
            EXPECT_EQ(DialogDriver::Text(d, IDC_REPORTHEADING), "120");
            report = DialogDriver::Text(d, IDC_REPORTTEXT);
            DialogDriver::Click(d, IDOK);
        } else if (ending == Ending::cancelWhileCopying && copying) {
            DialogDriver::Click(d, IDCANCEL);
        } else {
            // last is captured by reference and queues itself, so it has to stay in scope until
            // app.Run() returns.
            driver.Then(last);
        }
    };
    driver.Then([&](HWND d) {
        DialogDriver::Type(d, IDC_SETUPPROGS, "C:\\PROG");
        DialogDriver::Type(d, IDC_SETUPDATA, "C:\\DATA");
        DialogDriver::Click(d, IDC_SETUPCONTINUE);
    });
    driver.Then(last);
    cvSetupDlgApp app("Corvane Paperdesk", nullptr, nullptr, "", SW_SHOWNORMAL);
    app.Run();
    status = app.Status;
    // Stays empty when no report dialog came, as the failed and cancelled cases expect.
    return report;
}

TEST(SetupProgram, InstallsAndReportsWhereTo)
{
    SetupWorld w;
    w.Source();
    int status = -1;
    const std::string report = RunSetup(w, Ending::report, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, "121 \n\tC:\\PROG\n122 \n\tC:\\DATA\\cvicons\n123\n124\n");
    EXPECT_EQ(w.Texts(), (std::vector<std::string>{"150\n\nC:\\PROG", "153\n\nC:\\DATA"}));
    EXPECT_TRUE(fs::exists(w.drives.hostPath("PROG/deskdata.ini")));
}

TEST(SetupProgram, AFailedOrCancelledCopySaysHowFarItCame)
{
    struct Case {
        const char* name;
        bool withSize;
        Ending ending;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no size", false, Ending::report, {"150\n\nC:\\PROG", "153\n\nC:\\DATA", "260", "200", "202"}},
        {"cancelled", true, Ending::cancelWhileCopying, {"150\n\nC:\\PROG", "153\n\nC:\\DATA", "201", "202"}},
    };
    for (const Case& c : cases) {
        SetupWorld w;
        // Twenty times the default size, so that the copy is still running when the cancel
        // arrives.
        w.Source(400000);
        // Without cv.lbl there is no totalprogs to read, and box 260 comes before 200 and 202.
        if (!c.withSize)
            fs::remove(w.drives.hostPath("SRC/cv.lbl"));
        int status = -1;
        EXPECT_EQ(RunSetup(w, c.ending, status), "") << c.name;
        EXPECT_EQ(w.Texts(), c.boxes) << c.name;
        EXPECT_EQ(w.boxes.back().style, MB_ICONSTOP) << c.name;
        EXPECT_EQ(w.boxes.at(w.boxes.size() - 2).style, MB_ICONEXCLAMATION) << c.name;
        EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG/deskdata.ini"))) << c.name;
        // Nothing is undone: the directories stay.
        EXPECT_TRUE(fs::is_directory(w.drives.hostPath("DATA/cvicons"))) << c.name;
    }
}

TEST(SetupProgram, CancelInTheDirectoriesDialogEndsWithoutCopying)
{
    SetupWorld w;
    w.Source();
    ASSERT_EQ(cvFindSetupStrings(), 0);
    DialogDriver driver;
    // No second step is queued, as no further dialog should come.
    driver.Then([](HWND d) { DialogDriver::Click(d, IDCANCEL); });
    cvSetupDlgApp app("Corvane Paperdesk", nullptr, nullptr, "", SW_SHOWNORMAL);
    app.Run();
    EXPECT_EQ(app.Status, 0);
    EXPECT_TRUE(w.boxes.empty());
    EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG")));
}

}  // namespace
