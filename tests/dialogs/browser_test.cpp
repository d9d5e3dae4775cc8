// The file and directory browser over temporary drives, driven as a user
// would: typing into the name field, clicking and double-clicking entries.
#include "dialogs/filebrws.h"

#include "platform/win/dosruntime.h"

#include "tests/core_global/desk_world.h"
#include "tests/dialogs/dialog_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The ids the change icon dialog passes.
constexpr int kIds[cvBrowseTextCount] = {775, 778, 776, 779, 777, 780, 781, 250, 251, 253, 2033};

using D = DialogDriver;

// Returns the list box's entries from top to bottom, so a comparison with a vector checks their
// order as well as their names. LB_GETTEXT takes no buffer size, so an entry must fit the 128
// bytes together with its terminator.
std::vector<std::string> Entries(HWND dialog, int id)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[128] = {};
        SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// Starting at -1 searches from the top of the list. An entry that isn't there gives LB_ERR, which
// is -1.
int IndexOf(HWND dialog, int id, const char* entry)
{
    return static_cast<int>(
        SendDlgItemMessage(dialog, id, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry)));
}

// The selection is set first because the notification carries just the control's id and code, not
// the entry that was hit. For a missing entry the index is -1, which clears the selection.
void DoubleClick(HWND dialog, int list, const char* entry)
{
    SendDlgItemMessage(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(IndexOf(dialog, list, entry)), 0);
    D::Notify(dialog, list, LBN_DBLCLK);
}

// Type also sends EN_CHANGE, so the dialog reacts to the new text before OK arrives. Click sends
// the command straight to the dialog, so a disabled OK button wouldn't stop it; tests of the
// disabled state must ask IsWindowEnabled.
void TypeAndOk(HWND dialog, const char* text)
{
    D::Type(dialog, IDC_BROWSENAME, text);
    D::Click(dialog, IDOK);
}

class Browser : public testing::Test {
protected:
    // The names are in mixed case on purpose: the tests expect them back in lower case. D: gives
    // the directory list a second drive to offer, while E: and Q: stay unmapped and serve as
    // drives that don't exist.
    Browser()
    {
        world.drives.writeFile("DATA/Report.TXT", "r");
        world.drives.writeFile("DATA/prog.exe", "p");
        world.drives.writeFile("DATA/Sub/inner.txt", "i");
        world.drives.map('D');
    }

    // path is both the start value and the place where the result arrives, so a test reads it
    // after Run returns. Execute blocks until the dialog ends, so the steps must be queued before
    // this call. A filesMode of 1 picks files and 0 picks directories.
    int Run(const char* start, int filesMode)
    {
        std::snprintf(path, sizeof path, "%s", start);
        FileDirBrowseDlg dialog(nullptr, path, sizeof path, filesMode, kIds);
        return dialog.Execute();
    }

    DeskWorld world;
    D driver;
    char path[256] = {};
};

TEST_F(Browser, FilesModeStartsInTheFilesDirectoryNarrowsByPatternAndPicksByDoubleClick)
{
    std::string pattern;
    driver
        .Then([&](HWND d) {
            // Each text reads as its own string id, so these checks show which entry of kIds lands
            // on which control. Id 0 stands for the dialog's title.
            EXPECT_EQ(D::Text(d, 0), "775");
            EXPECT_EQ(D::Text(d, 101), "776");
            EXPECT_EQ(D::Text(d, 103), "777");
            EXPECT_EQ(D::Text(d, 102), "780");
            EXPECT_EQ(D::Text(d, 104), "781");
            EXPECT_EQ(D::Text(d, IDOK), "250");
            EXPECT_EQ(D::Text(d, IDCANCEL), "251");
            // The start path names a file: its directory becomes the current one, and the name
            // field shows *.* rather than report.txt.
            EXPECT_EQ(D::Text(d, IDC_BROWSECURDIR), "c:\\data");
            EXPECT_EQ(D::Text(d, IDC_BROWSENAME), "*.*");
            EXPECT_EQ(Entries(d, IDC_BROWSEFILES), (std::vector<std::string>{"prog.exe", "report.txt"}));
            const auto dirs = Entries(d, IDC_BROWSEDIRS);
            EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[sub]"), dirs.end());
            EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[-d-]"), dirs.end());
            // Only mapped drives are offered.
            for (const std::string& e : dirs)
                if (e.size() == 5 && e[1] == '-') {
                    // A drive entry such as [-d-] has five characters with a dash in second place.
                    // [sub] is also five long, but has an s there and is skipped.
                    EXPECT_TRUE(e == "[-c-]" || e == "[-d-]") << e;
                }

            TypeAndOk(d, "*.EXE");
            EXPECT_EQ(Entries(d, IDC_BROWSEFILES), std::vector<std::string>{"prog.exe"});
            EXPECT_EQ(D::Text(d, IDC_BROWSENAME), "*.exe");
            // Copied out while the dialog is open, because the object is gone once Run returns.
            pattern = dynamic_cast<FileDirBrowseDlg*>(TWindow::FromHandle(d))->GtFilePattern();
            // The pattern follows into another directory.
            DoubleClick(d, IDC_BROWSEDIRS, "[sub]");
            EXPECT_EQ(D::Text(d, IDC_BROWSECURDIR), "c:\\data\\sub");
            // The directory isn't empty: it holds inner.txt, which *.exe filters out. Had the
            // pattern gone back to *.*, the file would be listed.
            EXPECT_TRUE(Entries(d, IDC_BROWSEFILES).empty());
            DoubleClick(d, IDC_BROWSEDIRS, "[..]");
            // Double-clicking a file ends the dialog with IDOK, so this has to be the last action
            // of the step.
            DoubleClick(d, IDC_BROWSEFILES, "prog.exe");
        });
    EXPECT_EQ(Run("C:\\DATA\\REPORT.TXT", 1), IDOK);
    EXPECT_EQ(pattern, "*.exe");
    EXPECT_STREQ(path, "c:\\data\\prog.exe");
}

TEST_F(Browser, FilesModeOkStaysOpenForPatternsDirectoriesAndMissingFiles)
{
    driver.Then([&](HWND d) {
        // Disabled while the name field is empty.
        D::Type(d, IDC_BROWSENAME, "");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
        D::Type(d, IDC_BROWSENAME, "*.*");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
        // A pattern is applied to the list instead of being returned, so OK leaves the dialog
        // open.
        D::Click(d, IDOK);
        EXPECT_TRUE(IsWindow(d));
        TypeAndOk(d, "data");  // a directory: moves into it
        EXPECT_EQ(D::Text(d, IDC_BROWSECURDIR), "c:\\data");
        TypeAndOk(d, "missing.txt");
        EXPECT_TRUE(IsWindow(d));
        TypeAndOk(d, "e:\\elsewhere.txt");  // no such drive
        EXPECT_TRUE(IsWindow(d));
        // One step up from c:\data already reaches the root; the other three must have no effect.
        TypeAndOk(d, "..\\..\\..\\..");  // never above the root
        EXPECT_EQ(D::Text(d, IDC_BROWSECURDIR), "c:\\");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run("", 1), IDCANCEL);
    EXPECT_STREQ(path, "");  // Cancel writes nothing
}

TEST_F(Browser, TypedFileNameIsQualifiedAndLowerCased)
{
    // The name is relative to the start directory C:\, which supplies the drive and root of the
    // result. If OK didn't accept it, the driver would end the dialog with leftOpen and the IDOK
    // check would fail.
    driver.Then([&](HWND d) { TypeAndOk(d, "DATA\\REPORT.TXT"); });
    EXPECT_EQ(Run("C:\\", 1), IDOK);
    EXPECT_STREQ(path, "c:\\data\\report.txt");
}

TEST_F(Browser, DirectoriesModeReturnsTheShownDirectoryWithoutTrailingBackslash)
{
    driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "778");
        EXPECT_EQ(D::Text(d, 101), "779");
        DoubleClick(d, IDC_BROWSEDIRS, "[data]");
        // A single click only shows the entry in the name field.
        SendDlgItemMessage(d, IDC_BROWSEDIRS, LB_SETCURSEL, static_cast<WPARAM>(IndexOf(d, IDC_BROWSEDIRS, "[sub]")), 0);
        // LB_SETCURSEL sends no notification of its own, so the selection change is reported by
        // hand.
        D::Notify(d, IDC_BROWSEDIRS, LBN_SELCHANGE);
        // The name field combines the entry without its brackets and the pattern, while the
        // current directory stays where it was until the double-click.
        EXPECT_EQ(D::Text(d, IDC_BROWSENAME), "sub\\*.*");
        EXPECT_EQ(D::Text(d, IDC_BROWSECURDIR), "c:\\data");
        DoubleClick(d, IDC_BROWSEDIRS, "[sub]");
        D::Click(d, IDOK);
    });
    EXPECT_EQ(Run("c:\\", 0), IDOK);
    EXPECT_STREQ(path, "c:\\data\\sub");
}

TEST_F(Browser, UnlistableStartFallsBackToTheCurrentDirectory)
{
    // Must come before Run, since this is the directory the dialog falls back to when Q: can't be
    // listed.
    ASSERT_EQ(_chdir("C:\\DATA"), 0);
    driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, IDC_BROWSECURDIR), "c:\\data");
        EXPECT_EQ(D::Text(d, IDC_BROWSENAME), "*.*");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run("Q:\\NOWHERE\\*.*", 1), IDCANCEL);
}

TEST(BrowserPaths, FileNameExtensionAndWildcards)
{
    // The extension runs from the first dot of the name, so name.tar.gz gives .tar.gz. A colon
    // ends the directory part just as a backslash does. A path without a name or extension gives
    // an empty string, not null, which EXPECT_STREQ would tell apart.
    struct Case {
        const char *path, *name, *ext;
        bool wild;
    } cases[] = {
        {"c:\\dir\\name.tar.gz", "name.tar.gz", ".tar.gz", false},
        {"c:name.txt", "name.txt", ".txt", false},
        {"plain", "plain", "", false},
        {"c:\\dir\\*.ex?", "*.ex?", ".ex?", true},
        {"c:\\dir\\", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FileDirBrowseDlg::GetFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(FileDirBrowseDlg::GetExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(FileDirBrowseDlg::HasWildCards(c.path), c.wild) << c.path;
    }
}

} // namespace
