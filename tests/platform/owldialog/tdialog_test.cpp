// TDialog and the control classes over the sample dialog resource.
#include "tests/platform/resources/script_runner.h"

#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"
#include "platform/win/resources.h"

#include <gtest/gtest.h>

namespace {

LRESULT SwatchProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Ties one object to each control of dialog 200 by its id. The constructor only makes the objects;
// their windows come with the dialog, and SetupWindow then fills them with known values that the
// tests read back.
class SampleDialog : public TDialog {
public:
    explicit SampleDialog(TWindow* parent) : TDialog(parent, 200)
    {
        // The 6 counts the terminator, so the edit holds five characters.
        name = new TEdit(this, 301, 6);
        list = new TListBox(this, 302);
        combo = new TComboBox(this, 303, 10);
        check = new TCheckBox(this, 304, nullptr);
        one = new TRadioButton(this, 305, nullptr);
        spin = new TScrollBar(this, 307);
        label = new TStatic(this, 309, 20);
    }

    void SetupWindow() override
    {
        // The base class goes first, because the lines below need the controls to be attached to
        // their windows.
        TDialog::SetupWindow();
        setupRan = true;
        label->SetText("Your name:");
        list->AddString("beta");
        list->AddString("alpha");
        combo->AddString("two");
        combo->AddString("one");
        // Index 0 is "one" although "two" was added first; the modeless test relies on this sorted
        // order.
        combo->SetSelIndex(0);
        check->Check();
        spin->SetRange(5, 512);
        spin->SetPosition(20);
        // The hook runs last, when the window exists and the controls are filled. Modal tests arm
        // their timers here, since Execute does not return until the dialog has ended.
        if (onSetup)
            onSetup(*this);
    }

    BOOL CanClose() override
    {
        ++canCloseAsked;
        return allowClose;
    }

    std::function<void(SampleDialog&)> onSetup;
    TEdit* name;
    TListBox* list;
    TComboBox* combo;
    TCheckBox* check;
    TRadioButton* one;
    TScrollBar* spin;
    TStatic* label;
    bool setupRan = false;
    bool allowClose = true;
    int canCloseAsked = 0;
};

class TDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The table is emptied before the freshly compiled script is registered, so each test sees
        // only the resources of sample.rc.
        PdClearResources();
        pdtest::RcRun run = pdtest::RunResourceCompiler(pdtest::DialogFixture("sample.rc"));
        ASSERT_EQ(run.status, 0) << run.messages;
        ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
        WNDCLASS wc;
        // A window class outlives the test that registered it, and registering the same name twice
        // fails, so later tests find it here and skip the call.
        if (!GetClassInfo(nullptr, "SampleSwatch", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = SwatchProc;
            wc.lpszClassName = "SampleSwatch";
            RegisterClass(&wc);
        }
    }
    void TearDown() override { PdClearResources(); }
};

TEST_F(TDialogTest, ModelessDialogAttachesItsControlObjects)
{
    // The object is on the heap because cancelling a modeless dialog deletes it.
    auto* d = new SampleDialog(nullptr);
    ASSERT_TRUE(d->Create());
    EXPECT_FALSE(d->IsModal);
    EXPECT_TRUE(d->setupRan);
    ASSERT_NE(d->HWindow, nullptr);
    EXPECT_EQ(TWindow::FromHandle(d->HWindow), d);
    EXPECT_EQ(d->name->HWindow, GetDlgItem(d->HWindow, 301));
    char text[32];
    EXPECT_EQ(d->label->GetText(text, sizeof text), 10);
    EXPECT_STREQ(text, "Your name:");
    EXPECT_EQ(d->list->GetCount(), 2);
    d->list->GetString(text, 0);
    EXPECT_STREQ(text, "alpha");  // the resource sorts
    // SetSel works on a multiple-selection list, where 0 means success; the count on the next line
    // confirms the selection.
    EXPECT_EQ(d->list->SetSel(1, TRUE), 0);
    EXPECT_EQ(d->list->GetSelCount(), 1);
    EXPECT_EQ(d->combo->GetSelIndex(), 0);
    EXPECT_EQ(d->combo->GetSelString(text, sizeof text), 3);
    EXPECT_STREQ(text, "one");
    EXPECT_EQ(d->check->GetCheck(), BST_CHECKED);
    d->check->Toggle();
    EXPECT_EQ(IsDlgButtonChecked(d->HWindow, 304), 0u);

    // The edit takes at most textLen - 1 characters from the user; the
    // program's SetText is cut the same way.
    d->name->SetText("abcdefgh");
    EXPECT_EQ(d->name->GetText(text, sizeof text), 5);
    EXPECT_STREQ(text, "abcde");
    d->name->SetSelection(1, 3);
    int start = 0, end = 0;
    d->name->GetSelection(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);

    // The spin bar moves by its magnitudes when its dialog passes on the scroll.
    SendMessage(d->HWindow, WM_VSCROLL, MAKELONG(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(d->spin->HWindow));
    // Setup left the position at 20. A line adds 1 and gives 21, and the page up below takes off
    // 10 and gives 11.
    EXPECT_EQ(d->spin->GetPosition(), 21);
    SendMessage(d->HWindow, WM_VSCROLL, MAKELONG(SB_PAGEUP, 0), reinterpret_cast<LPARAM>(d->spin->HWindow));
    EXPECT_EQ(d->spin->GetPosition(), 11);
    // The range set up is 5 to 512, so a position beyond it stops at the upper end.
    d->spin->SetPosition(1000);
    EXPECT_EQ(d->spin->GetPosition(), 512);

    // Cancel on a modeless dialog destroys the window and the object.
    HWND h = d->HWindow;
    // The handle was copied beforehand because d must not be used after this call.
    SendMessage(h, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(TDialogTest, ExecuteReturnsOkOnlyWhenCanCloseAgrees)
{
    SampleDialog d(nullptr);
    d.allowClose = false;
    d.onSetup = [](SampleDialog& self) {
        // Enter twice: refused the first time, allowed the second.
        PostMessage(self.HWindow, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
        // The callback captures nothing and has to find the dialog again through its window
        // handle.
        SetTimer(self.HWindow, 1, 30, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
            // Timers repeat, so this one is stopped before it can post another IDOK.
            KillTimer(hwnd, id);
            auto* dlg = dynamic_cast<SampleDialog*>(TWindow::FromHandle(hwnd));
            dlg->allowClose = true;
            PostMessage(hwnd, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDOK)));
        });
    };
    EXPECT_EQ(d.Execute(), IDOK);
    EXPECT_TRUE(d.IsModal);
    // One refusal and one consent make exactly two questions.
    EXPECT_EQ(d.canCloseAsked, 2);
    // The dialog object is on the stack and outlives its window, so it can still be inspected
    // here.
    EXPECT_EQ(d.HWindow, nullptr);
}

TEST_F(TDialogTest, ExecuteEndsWithTheValueOfCloseWindowAndFailsWithoutResource)
{
    SampleDialog d(nullptr);
    d.onSetup = [](SampleDialog& self) {
        SetTimer(self.HWindow, 2, 10, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
            KillTimer(hwnd, id);
            // The value given to CloseWindow becomes the result of Execute. The call comes from a
            // timer because Execute must already be in its loop.
            dynamic_cast<TDialog*>(TWindow::FromHandle(hwnd))->CloseWindow(42);
        });
    };
    EXPECT_EQ(d.Execute(), 42);

    // The name matches no dialog resource, so no window appears. Execute returns -1 and Status
    // keeps the reason.
    TDialog missing(nullptr, "NOSUCHDIALOG");
    EXPECT_EQ(missing.Execute(), -1);
    EXPECT_EQ(missing.Status, EM_INVALIDWINDOW);
}

TEST_F(TDialogTest, ControlsMadeByObjectsInAPlainWindow)
{
    TDialog host(nullptr, 200);
    ASSERT_TRUE(host.Create());
    // The host's window already exists, so these controls are not created along with it and each
    // needs its own Create.
    auto* button = new TButton(&host, 900, "Made", 5, 5, 60, 20, FALSE);
    // A text length of 4 leaves three characters and the terminator, which cuts "longer" to "lon".
    auto* edit = new TEdit(&host, 901, "x", 5, 30, 60, 20, 4, FALSE);
    ASSERT_TRUE(button->Create());
    ASSERT_TRUE(edit->Create());
    EXPECT_EQ(GetDlgItem(host.HWindow, 900), button->HWindow);
    edit->SetText("longer");
    char text[16];
    edit->GetText(text, sizeof text);
    EXPECT_STREQ(text, "lon");
    // This constructor takes no position or size, as it attaches to a control that the dialog
    // already has. There is none with id 999, so Create fails and sets Status.
    auto* missing = new TStatic(&host, 999, 0);
    EXPECT_FALSE(missing->Create());
    EXPECT_EQ(missing->Status, EM_INVALIDCHILD);
    host.Destroy();
}

} // namespace
