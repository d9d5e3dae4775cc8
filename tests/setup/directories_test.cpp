// The start of the installer and the directories dialog: where it finds its
// source, and every check Continue makes before anything is copied.
#include "dialogs/filebrws.h"
#include "setup/initdesk.h"
#include "setup/setup_ids.h"
#include "setup/setupvars.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/setup/setup_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(SetupStart, FindsItsStringFileBesideItselfOrInItsDesktopDirectory)
{
    {
        // The argument of SetupWorld places the source directory, and every block builds its own
        // world, so the variables set by one search do not help the next.
        SetupWorld w;
        ASSERT_EQ(cvFindSetupStrings(), 0);
        EXPECT_EQ(driveLoc, "C:\\SRC\\");
        // Strings in the test's file read as their own number, so "50" shows that string 50 was
        // loaded into this variable.
        EXPECT_EQ(cvgINSPROG, "50");
        EXPECT_EQ(cvgINSCMDLN, "55");
    }
    {
        SetupWorld w("SRC/DESKTOP");
        ASSERT_EQ(cvFindSetupStrings(), 0);
        EXPECT_EQ(driveLoc, "C:\\SRC\\DESKTOP\\");
        EXPECT_EQ(cvStrings().cvGetStringCopy(31), "31");
    }
    {
        SetupWorld w("ELSEWHERE");
        // The search reports failure by its result alone: it leaves driveLoc empty and shows no
        // box.
        EXPECT_EQ(cvFindSetupStrings(), -1);
        EXPECT_EQ(driveLoc, "");
        EXPECT_TRUE(w.boxes.empty());
    }
}

TEST(SetupStart, CreateDirMakesEveryMissingComponent)
{
    SetupWorld w;
    // None of the three directories exists yet, and the trailing backslash must not count as a
    // further, empty name.
    EXPECT_EQ(cvCreateDir("C:\\A\\B\\C\\"), 0);
    EXPECT_TRUE(fs::is_directory(w.drives.hostPath("A/B/C")));
    // A directory that is already there is a success, so the call can be repeated.
    EXPECT_EQ(cvCreateDir("C:\\A\\B"), 0);
    w.drives.writeFile("FILE", "x");
    // A file in the way fails the call both as a parent and as the last name; the empty path fails
    // as well.
    EXPECT_EQ(cvCreateDir("C:\\FILE\\SUB"), -1);
    EXPECT_EQ(cvCreateDir("C:\\FILE"), -1);
    EXPECT_EQ(cvCreateDir(""), -1);
}

// What is typed into the two required fields; the other fields of the dialog are left alone.
struct Fields {
    const char* progs;
    const char* data;
};

// Runs the dialog on the fields, presses Continue and answers the boxes
// with answers; whether the dialog ended.
bool Continue(SetupWorld& w, Fields f, std::vector<int> answers = {})
{
    EXPECT_EQ(cvFindSetupStrings(), 0);
    // The answers are used up box by box, in the order the boxes appear. With none given a box
    // gets OK, so the cases without answers agree to the making of directories.
    w.answers = std::move(answers);
    // TestContinue is a global that an earlier run may have left at 1, and the callers read it to
    // see whether Continue went through.
    TestContinue = 0;
    DialogDriver driver;
    driver.Then([&](HWND d) {
        DialogDriver::Type(d, IDC_SETUPPROGS, f.progs);
        DialogDriver::Type(d, IDC_SETUPDATA, f.data);
        DialogDriver::Click(d, IDC_SETUPCONTINUE);
    });
    const int result = cvSetupDlg(nullptr).Execute();
    // leftOpen is the driver's result for a dialog that is still open after its last step, which
    // here means that Continue refused the fields.
    return result != DialogDriver::leftOpen;
}

TEST(SetupContinue, EachFaultOfTheDirectoriesKeepsTheDialogOpenWithItsMessage)
{
    // The boxes are listed in order, with message numbers as texts. Programs are dealt with before
    // data, so the data cases begin with question 150. For "data cannot be made", 150 is agreed to
    // and C:\PROG made, 153 is agreed to, and then C:\AFILE\D fails because AFILE is a file, which
    // gives 154.
    struct Case {
        const char* name;
        Fields fields;
        std::vector<int> answers;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no programs", {"", "C:\\DATA"}, {}, {"152"}},
        {"programs is a file", {"C:\\AFILE", "C:\\DATA"}, {}, {"160"}},
        {"programs not to be made", {"C:\\PROG", "C:\\DATA"}, {IDCANCEL}, {"150\n\nC:\\PROG"}},
        {"programs cannot be made", {"C:\\AFILE\\PROG", "C:\\DATA"}, {}, {"150\n\nC:\\AFILE\\PROG", "151"}},
        {"no data", {"C:\\PROG", ""}, {}, {"150\n\nC:\\PROG", "156"}},
        {"data is a file", {"C:\\PROG", "C:\\AFILE"}, {}, {"150\n\nC:\\PROG", "161"}},
        {"data not to be made", {"C:\\PROG", "C:\\DATA"}, {IDOK, IDCANCEL}, {"150\n\nC:\\PROG", "153\n\nC:\\DATA"}},
        {"data cannot be made", {"C:\\PROG", "C:\\AFILE\\D"}, {}, {"150\n\nC:\\PROG", "153\n\nC:\\AFILE\\D", "154"}},
        {"icons in the way", {"C:\\PROG", "C:\\HASFILE"}, {}, {"150\n\nC:\\PROG", "155"}},
    };
    for (const Case& c : cases) {
        SetupWorld w;
        w.drives.writeFile("AFILE", "x");
        // A file with the name of the icon directory: C:\HASFILE itself exists, so there is no
        // question 153, and the check gets as far as message 155.
        w.drives.writeFile("HASFILE/cvicons", "x");
        EXPECT_FALSE(Continue(w, c.fields, c.answers)) << c.name;
        EXPECT_EQ(TestContinue, 0) << c.name;
        EXPECT_EQ(w.Texts(), c.boxes) << c.name;
        // A box that adds a path after a blank line is a question with OK and Cancel; a bare
        // message is an exclamation.
        for (const CaughtBox& b : w.boxes)
            EXPECT_EQ(b.style, b.text.find("\n\n") != std::string::npos ? MB_ICONQUESTION | MB_OKCANCEL
                                                                          : MB_ICONEXCLAMATION)
                << c.name;
        // Nothing made that was refused, and nothing undone that was made.
        const bool progMade = c.answers.empty() || c.answers.front() == IDOK;
        if (std::string(c.fields.progs) == "C:\\PROG") {
            EXPECT_EQ(fs::is_directory(w.drives.hostPath("PROG")), progMade) << c.name;
        }
        // No case gets to the point of making C:\DATA: either the programs fail first, the
        // question about it is refused, or another data directory is named.
        EXPECT_FALSE(fs::exists(w.drives.hostPath("DATA"))) << c.name;
    }
}

TEST(SetupContinue, NewDirectoriesAreMadeWithTheirIconDirectoryAndTrailingBackslashesDropped)
{
    SetupWorld w;
    ASSERT_TRUE(Continue(w, {"C:\\PROG\\", "C:\\DESK\\DATA\\"}));
    EXPECT_EQ(TestContinue, 1);
    // The questions already show the paths without their trailing backslash, so it is dropped
    // before the directories are checked.
    EXPECT_EQ(w.Texts(), (std::vector<std::string>{"150\n\nC:\\PROG", "153\n\nC:\\DESK\\DATA"}));
    EXPECT_EQ(Progtxt, "C:\\PROG");
    EXPECT_EQ(Datatxt, "C:\\DESK\\DATA");
    EXPECT_EQ(finaldest, "C:\\PROG");
    EXPECT_EQ(Datadest, "C:\\DESK\\DATA");
    EXPECT_EQ(Icondest, "C:\\DESK\\DATA\\cvicons");
    EXPECT_TRUE(fs::is_directory(w.drives.hostPath("DESK/DATA/cvicons")));
}

TEST(SetupContinue, ExistingDirectoriesNeedNoQuestionWithOrWithoutTheirIconDirectory)
{
    for (const bool hasIcons : {true, false}) {
        SetupWorld w;
        // The existing icon directory is in upper case while the installer asks for cvicons; as
        // DOS names ignore case, it has to be accepted without a box.
        fs::create_directories(w.drives.hostPath(hasIcons ? "DATA/CVICONS" : "DATA"));
        fs::create_directories(w.drives.hostPath("PROG"));
        ASSERT_TRUE(Continue(w, {"C:\\PROG", "C:\\DATA"})) << hasIcons;
        EXPECT_TRUE(w.boxes.empty()) << hasIcons;
        EXPECT_EQ(TestContinue, 1);
        EXPECT_TRUE(fs::is_directory(w.drives.hostPath(hasIcons ? "DATA/CVICONS" : "DATA/cvicons")));
    }
}

TEST(SetupDialog, FocusShowsTheFieldsHintAndBrowseOpensTheBrowserWithThatFieldsCaption)
{
    SetupWorld w;
    ASSERT_EQ(cvFindSetupStrings(), 0);
    fs::create_directories(w.drives.hostPath("TARGET/SUB"));
    std::string hint, left, caption, captionFiles;
    std::string chosen;
    DialogDriver driver;
    // The steps run in turn, each on the dialog open at that moment: setup, browser, setup,
    // browser, setup. What they read is kept in variables outside and mostly checked once Execute
    // has returned.
    driver
        .Then([&](HWND d) {
            EXPECT_EQ(DialogDriver::Text(d, 0), "15");
            EXPECT_EQ(DialogDriver::Text(d, IDC_SETUPCONTINUE), "31");
            DialogDriver::Notify(d, IDC_SETUPECHODATA, EN_SETFOCUS);
            hint = DialogDriver::Text(d, IDC_SETUPHINT);
            DialogDriver::Notify(d, IDC_SETUPECHODATA, EN_KILLFOCUS);
            left = DialogDriver::Text(d, IDC_SETUPHINT);
            // Browse works for the field that last had the focus, so the focus message has to come
            // before the click; it decides the caption and where the choice is put.
            DialogDriver::Notify(d, IDC_SETUPDATA, EN_SETFOCUS);
            DialogDriver::Click(d, IDC_SETUPBROWSE);
        })
        .Then([&](HWND browser) {
            caption = DialogDriver::Text(browser, 0);
            // A typed directory is entered first; OK then takes it.
            DialogDriver::Type(browser, IDC_BROWSENAME, "C:\\TARGET\\SUB");
            DialogDriver::Click(browser, IDOK);
            DialogDriver::Click(browser, IDOK);
        })
        .Then([&](HWND d) {
            chosen = DialogDriver::Text(d, IDC_SETUPDATA);
            DialogDriver::Notify(d, IDC_SETUPCMDLN, EN_SETFOCUS);
            DialogDriver::Click(d, IDC_SETUPBROWSE);
        })
        .Then([&](HWND browser) {
            captionFiles = DialogDriver::Text(browser, 0);
            DialogDriver::Click(browser, IDCANCEL);
        })
        .Then([&](HWND d) { DialogDriver::Click(d, IDCANCEL); });
    EXPECT_EQ(cvSetupDlg(nullptr).Execute(), IDCANCEL);
    EXPECT_EQ(hint, "54");
    EXPECT_EQ(left, "");
    EXPECT_EQ(caption, "21");
    // The browser hands back the directory in lower case, although it was typed in capitals.
    EXPECT_EQ(chosen, "c:\\target\\sub");
    EXPECT_EQ(captionFiles, "24");
    EXPECT_EQ(TestContinue, 0);
}

}  // namespace
