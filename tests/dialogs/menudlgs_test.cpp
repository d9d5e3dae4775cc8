// The small dialogs of the menu commands, driven through their own loops.
#include "core/resetstate.h"
#include "core/deskset.h"
#include "core/dialoghelp.h"
#include "core/dtmsgs.h"
#include "core/menudlgs.h"
#include "core/menudlgs_ids.h"
#include "tests/dialogs/dialog_world.h"

#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

// A click on a button as the user makes it: the control checks itself.
void Press(HWND dialog, int id) { SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); }

// Each dialog is run by Execute while a step queued beforehand presses its buttons, and the
// outcome is read from the desktop's settings or from the variable handed to the dialog. The
// desktop state is shared between tests, so it is reset on both sides of each one; w is built
// before the constructor's body and destroyed after the destructor's, so both resets run while it
// exists.
class SmallDialogs : public ::testing::Test {
protected:
    SmallDialogs() { PdResetDesktopState(); }
    ~SmallDialogs() override { PdResetDesktopState(); }
    DialogWorld w;
};

struct Settings {
    int exit, remove, max, min, desel, closeall;
    bool operator==(const Settings&) const = default;
};

Settings Current()
{
    // A fresh object reads what another one stored, so the flags live outside the object and
    // Current can be called at any moment.
    const cvDesktopSettingFlags s;
    return {s.GtConfirmToExit(), s.GtConfirmRemove(), s.GtFolderMaxButton(), s.GtFolderMinButton(),
            s.GtDeselFocusLost(), s.GtCloseAllOnExit()};
}

TEST_F(SmallDialogs, SettingsShowAndStoreEveryBoxCancelKeepsThem)
{
    // Alternating values make two neighbouring boxes that were mixed up show as a failure.
    cvDesktopSettingFlags set;
    set.StConfirmToExit(1);
    set.StConfirmRemove(0);
    set.StFolderMaxButton(1);
    set.StFolderMinButton(0);
    set.StDeselFocusLost(1);
    set.StCloseAllOnExit(0);
    const Settings before = Current();
    // Cancel goes first: it must leave the settings alone, so the OK round meets the same starting
    // marks. The other way round, OK would have turned them over already.
    for (const int end : {IDCANCEL, IDOK}) {
        w.driver.Then([&](HWND d) {
            EXPECT_EQ(D::Text(d, 0), "450");
            EXPECT_EQ(D::Text(d, 106), "456");
            EXPECT_EQ(D::Text(d, IDC_SETTINGS_HELP), "253");
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(IsDlgButtonChecked(d, 101 + i), i % 2 == 0 ? BST_CHECKED : BST_UNCHECKED) << i;
                Press(d, 101 + i);  // every box turned over
            }
            D::Click(d, end);
        });
        cvDTSettingsDlg dialog(nullptr, "DesktopSettings");
        EXPECT_EQ(dialog.Execute(), end);
        if (end == IDCANCEL)
            EXPECT_EQ(Current(), before);
    }
    EXPECT_EQ(Current(), (Settings{0, 1, 0, 1, 0, 1}));
}

TEST_F(SmallDialogs, SearchTypeFollowsTheCallersValue)
{
    for (const std::int16_t start : {std::int16_t{0}, std::int16_t{1}}) {
        // Handed to the dialog by reference: it gives the button checked at the start and receives
        // the choice on OK.
        std::int16_t profile = start;
        w.driver.Then([&](HWND d) {
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_SEARCH_PROFILE), start ? BST_CHECKED : BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_SEARCH_FULLTEXT), start ? BST_UNCHECKED : BST_CHECKED);
            Press(d, start ? IDC_SEARCH_FULLTEXT : IDC_SEARCH_PROFILE);
            D::Click(d, IDOK);
        });
        cvSearchTypeDlg dialog(nullptr, "SearchType", profile);
        EXPECT_EQ(dialog.Execute(), IDOK);
        EXPECT_EQ(profile, start ? 0 : 1);
    }
}

TEST_F(SmallDialogs, AlignGivesTheFirstCheckedButtonOrNone)
{
    // A value the constructor must overwrite, so the -1 checked below cannot be left over from
    // here.
    std::int16_t choice = 7;
    w.driver.Then([&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 101), BST_CHECKED);
        Press(d, 105);
        D::Click(d, IDOK);
    });
    {
        AlignIconsDlg dialog(nullptr, choice);
        EXPECT_EQ(choice, -1);
        EXPECT_EQ(dialog.Execute(), IDOK);
    }
    // The result counts from button 101, so 105 gives 105 - 101 = 4.
    EXPECT_EQ(choice, 4);  // horizontal centre

    w.driver.Then([](HWND d) { D::Click(d, IDCANCEL); });
    // The constructor sets choice back from 4 to -1, and Cancel leaves it there.
    AlignIconsDlg cancelled(nullptr, choice);
    EXPECT_EQ(cancelled.Execute(), IDCANCEL);
    EXPECT_EQ(choice, -1);
}

TEST_F(SmallDialogs, AddServiceNoticeEndsTheModeWhenItGoes)
{
    struct Folder : TWindow {
        Folder() : TWindow(nullptr, "folder") {}
        void Ceased(TMessage&) { ++ceased; }
        const TResponseTable& GetResponseTable() const override
        {
            // Extends the base table, so messages other than DM_CEASESERVICESETUP are still
            // handled as in TWindow. Being static, it is built on the first call and then reused.
            static const TResponseTable table(TWindow::GetResponseTable(), {
                OnMessage(DM_CEASESERVICESETUP, &Folder::Ceased),
            });
            return table;
        }
        int ceased = 0;
    } folder;
    ASSERT_TRUE(folder.Create());
    auto* notice = new cvAddServiceIconDlg(&folder, "AddService", folder.HWindow);
    // Opened with Create and not Execute, so control returns at once and the click below needs no
    // queued step.
    ASSERT_TRUE(notice->Create());
    // Single breaks of the text become blanks.
    EXPECT_EQ(D::Text(notice->HWindow, IDC_ADDSERVICE_TEXT), "951");
    EXPECT_EQ(folder.ceased, 0);
    D::Click(notice->HWindow, IDOK);
    EXPECT_EQ(folder.ceased, 1);
    folder.Destroy();
}

TEST_F(SmallDialogs, F1DoesWhatTheHelpButtonDoes)
{
    // The help handler is global; the former one is kept and put back after the dialog has ended.
    const PdDialogHelpHandler before = PdSetDialogHelpHandler(nullptr);
    cvInstallDialogHelp();
    std::size_t boxesBefore = 0, boxesAfterF2 = 0;
    std::int16_t choice = -1;
    w.driver
        .Then([&](HWND d) {
            boxesBefore = w.boxes.size();
            // Posted, not sent, so that the key passes through the dialog's message loop. The next
            // step then counts the boxes after F2 has been dealt with and before F1 is posted.
            PostMessage(GetDlgItem(d, IDC_ALIGN_FIRST), WM_KEYDOWN, VK_F2, 0);
        })
        .Then([&](HWND d) {
            boxesAfterF2 = w.boxes.size();
            PostMessage(GetDlgItem(d, IDC_ALIGN_FIRST), WM_KEYDOWN, VK_F1, 0);
        })
        .Then([](HWND d) { D::Click(d, IDCANCEL); });
    AlignIconsDlg dialog(nullptr, choice);
    dialog.Execute();
    PdSetDialogHelpHandler(before);
    // The help call has no help file beside the test program: it says so,
    // which shows that F1 reached the Help button's handler and F2 did not.
    EXPECT_EQ(boxesAfterF2, boxesBefore);
    ASSERT_GT(w.boxes.size(), boxesAfterF2);
    EXPECT_NE(w.boxes.back().text.find("CVDSKTOP.HLP"), std::string::npos) << w.boxes.back().text;
}

TEST(AboutBox, VersionLineHasAZeroPaddedDay)
{
    // The compiler's date format pads a day below ten with a blank, so "Jun  2" has to become "Jun
    // 02" while "Dec 24" stays as it is.
    EXPECT_EQ(cvAboutVersionLine("Version", "Jun  2 1995"), "Version 4.1   Jun 02 1995");
    EXPECT_EQ(cvAboutVersionLine("Version", "Dec 24 2026"), "Version 4.1   Dec 24 2026");
}

}  // namespace
