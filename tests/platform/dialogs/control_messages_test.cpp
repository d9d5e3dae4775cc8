// The standard controls: their messages, and their notifications as
// WM_COMMAND with the Windows codes.
#include "tests/platform/dialogs/dialog_fixture.h"

#include "platform/win/gdi.h"
#include "platform/win/window_internal.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QImage>
#include <QScrollBar>

#include <string>

namespace {

using pdtest::SampleResources;

// Works dialog controls from two sides: with window messages, as a program does, and with Qt
// events and signals on the widget behind the handle, as a user would cause them. The dialog is
// either the fixture's sample or a small script that is compiled, registered and opened with the
// recording procedure. Results are read back by message, and CommandsFrom and Log show what the
// parent was told. For lists and combo boxes, the program's own messages stay silent while user
// actions notify.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST_F(SampleResources, ButtonsNotifyAndKeepTheirCheckState)
{
    ASSERT_NE(OpenSample(), nullptr);
    HWND check = GetDlgItem(dlg, 304);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 304), 0u);
    // BM_CLICK acts like a user's click: it switches the automatic check box and also notifies the
    // parent.
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 304), 1u);
    auto clicks = CommandsFrom(304);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].code, BN_CLICKED);
    EXPECT_EQ(clicks[0].control, check);

    // Automatic radio buttons of one group exclude each other.
    SendDlgItemMessage(dlg, 305, BM_CLICK, 0, 0);
    SendDlgItemMessage(dlg, 306, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 305), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 306), 1u);
    // Clears the buttons from 305 to 306 and checks the one named last, so the program can
    // override the user's choice.
    CheckRadioButton(dlg, 305, 306, 305);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 305), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 306), 0u);

    // A disabled button takes no click.
    EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    EXPECT_TRUE(CommandsFrom(IDOK).empty());
    // The same click after enabling shows that only the disabled state held it back.
    EnableWindow(GetDlgItem(dlg, IDOK), TRUE);
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    EXPECT_EQ(CommandsFrom(IDOK).size(), 1u);
}

TEST_F(SampleResources, NonAutomaticCheckBoxLeavesTheStateToItsOwner)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "manual.rc", "M DIALOG 0, 0, 60, 40\nBEGIN\n CHECKBOX \"x\", 9, 2, 2, 40, 10\n"
                     " STATE3 \"y\", 10, 2, 14, 40, 10\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    dlg = CreateDialog(nullptr, "M", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    // CHECKBOX, unlike AUTOCHECKBOX, only reports the click. The owner has to set the mark, so the
    // state stays 0 although one notification arrives.
    SendDlgItemMessage(dlg, 9, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 9), 0u);
    EXPECT_EQ(CommandsFrom(9).size(), 1u);
    // A STATE3 button has a third, undetermined state beside unchecked and checked, and the owner
    // may set it directly.
    CheckDlgButton(dlg, 10, BST_INDETERMINATE);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), static_cast<UINT>(BST_INDETERMINATE));
}

TEST_F(SampleResources, EditNotifiesChangesAndKeepsItsLimit)
{
    ASSERT_NE(OpenSample(), nullptr);
    HWND edit = GetDlgItem(dlg, 301);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    // Eight characters are typed but the limit lets five in. The three refused ones must not
    // notify, which is why five of each code are expected below.
    Type(PdWidgetFromHwnd(edit), "abcdefgh");
    char text[32];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), TRUE);
    // Collected before SetWindowText, so the counts cover typing alone.
    auto changes = CommandsFrom(301);
    int changeCount = 0, updateCount = 0;
    for (const auto& c : changes) {
        // The comparison adds 1 when the code matches and 0 otherwise.
        changeCount += c.code == EN_CHANGE;
        updateCount += c.code == EN_UPDATE;
        EXPECT_EQ(c.control, edit);
    }
    EXPECT_EQ(changeCount, 5);
    EXPECT_EQ(updateCount, 5);

    SetWindowText(edit, "a longer text than five");  // the program may set more
    EXPECT_EQ(GetWindowTextLength(edit), 23);
    // Text set by the program clears the modified flag that typing had raised.
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE);
    // The end is exclusive: 2 to 8 covers the six letters of "longer". EM_GETSEL returns the start
    // in the low word and the end in the high word.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, 8));
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), static_cast<LRESULT>(MAKELONG(2, 8)));
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "a X text than five");
}

TEST_F(SampleResources, EditStylesConvertCaseAndHidePasswords)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "edits.rc", "E DIALOG 0, 0, 80, 40\nBEGIN\n EDITTEXT 1, 2, 2, 60, 12, ES_UPPERCASE\n"
                    " EDITTEXT 2, 2, 16, 60, 12, ES_PASSWORD\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    dlg = CreateDialog(nullptr, "E", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    // The style converts characters as they are typed, so reading the text back gives capitals.
    Type(PdWidgetFromHwnd(GetDlgItem(dlg, 1)), "Mixed");
    char text[16];
    GetDlgItemText(dlg, 1, text, sizeof text);
    EXPECT_STREQ(text, "MIXED");
    auto* password = dynamic_cast<QLineEdit*>(PdWidgetFromHwnd(GetDlgItem(dlg, 2)));
    ASSERT_NE(password, nullptr);
    // Only the display is hidden by the password style, so the test looks at the widget's echo
    // mode.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(SampleResources, SortedMultipleSelectionListBox)
{
    ASSERT_NE(OpenSample(), nullptr);
    HWND list = GetDlgItem(dlg, 302);
    // Added out of order on purpose; the list's sort style has to place them.
    for (const char* s : {"pear", "Apple", "banana", "apple pie"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
    // Sorting ignores case, and a string comes before a longer one that starts with it, so "Apple"
    // precedes "apple pie".
    const char* order[] = {"Apple", "apple pie", "banana", "pear"};
    for (int i = 0; i < 4; ++i) {
        char text[32];
        EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0), static_cast<LRESULT>(std::strlen(order[i])));
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, order[i]);
    }
    // A start index of -1 searches from the top. The match is on the beginning of the entry and
    // ignores case, so "APP" finds "Apple" at 0.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("APP")), 0);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("app")), 1);  // starts after 0
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BANANA")), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("kiwi")), LB_ERR);

    // Multiple selection: LB_SETCURSEL is not for it; LB_SETSEL is.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR);
    // LB_SETSEL takes the state first and the index second, while LB_SETCURSEL takes the index
    // first.
    SendMessage(list, LB_SETSEL, TRUE, 1);
    SendMessage(list, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    // Filled with -1, which is no valid index, so an entry that was not written would show.
    int items[4] = {-1, -1, -1, -1};
    EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(items)), 1);  // room for one only
    // An index of -1 applies the state to all items, which clears the whole selection.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
    // Messages change nothing the user did: no notification yet.
    EXPECT_TRUE(CommandsFrom(302).empty());

    SendMessage(list, LB_SETITEMDATA, 2, 0xCAFE);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 0xCAFE);
    // Returns the number of items left, not the index removed.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 3);
    // "banana" moved up from 2 to 1 when "Apple" went, and its data moved with it.
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 0xCAFE);
    // Three items are left, so 7 and the 9 below lie past the end and must change nothing.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz")), 0);  // no sorting here

    // The user's selection notifies LBN_SELCHANGE; a double click LBN_DBLCLK.
    auto* widget = dynamic_cast<QListWidget*>(PdWidgetFromHwnd(list));
    ASSERT_NE(widget, nullptr);
    // The list now reads zzz, apple pie, banana, pear. Selecting through the widget stands for the
    // user, so the parent is notified, unlike with LB_SETSEL.
    widget->item(2)->setSelected(true);
    auto notes = CommandsFrom(302);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().code, LBN_SELCHANGE);
    emit widget->itemDoubleClicked(widget->item(2));
    EXPECT_EQ(CommandsFrom(302).back().code, LBN_DBLCLK);
}

TEST_F(SampleResources, SingleSelectionListBox)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "single.rc", "S DIALOG 0, 0, 80, 80\nBEGIN\n LISTBOX 5, 2, 2, 60, 60\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    dlg = CreateDialog(nullptr, "S", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    HWND list = GetDlgItem(dlg, 5);
    for (const char* s : {"one", "two", "three"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Adding items selects none of them.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 2, 0), 1);
    // Searches like LB_FINDSTRING and selects the match too: "TW" finds "two" at 1.
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("TW")), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    // Counting selected items is for multiple-selection lists only.
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    // An index of -1 removes the selection. The result is LB_ERR although the message did its
    // work, so the next line asks for the selection itself.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(SampleResources, SortedDropDownListComboBox)
{
    ASSERT_NE(OpenSample(), nullptr);
    HWND combo = GetDlgItem(dlg, 303);
    for (const char* s : {"Top", "bottom", "Centre"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char text[16];
    // Case is ignored here too; a plain byte comparison would put "Centre" and "Top" before
    // "bottom".
    const char* order[] = {"bottom", "Centre", "Top"};
    for (int i = 0; i < 3; ++i) {
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, order[i]);
    }
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("c")), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    // A drop-down list has no edit field, so its window text is the selected entry.
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "Centre");
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("TOP")), 2);
    // The selection made by CB_SELECTSTRING above came from the program, so it must not notify.
    EXPECT_TRUE(CommandsFrom(303).empty());
    // The user picking an entry notifies CBN_SELCHANGE.
    auto* widget = dynamic_cast<QComboBox*>(PdWidgetFromHwnd(combo));
    ASSERT_NE(widget, nullptr);
    widget->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, the signal Qt keeps for a choice made by the
    // user, so the test emits it.
    emit widget->activated(2);
    ASSERT_FALSE(CommandsFrom(303).empty());
    EXPECT_EQ(CommandsFrom(303).front().code, CBN_SELCHANGE);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    // Like its list box counterpart, it returns the number of entries left.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text)), CB_ERR);
}

TEST_F(SampleResources, ScrollBarReportsToItsParentAndShowsWhatItIsTold)
{
    ASSERT_NE(OpenSample(), nullptr);
    HWND spin = GetDlgItem(dlg, 307);
    SendMessage(spin, SBM_SETRANGE, 5, 512);
    SendMessage(spin, SBM_SETPOS, 20, TRUE);
    auto* bar = dynamic_cast<QScrollBar*>(PdWidgetFromHwnd(spin));
    ASSERT_NE(bar, nullptr);
    // Triggers the action that a click on the arrow causes, so the notification takes the user's
    // path.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the upper arrow
    ASSERT_EQ(pdtest::Log().scrolls.size(), 1u);
    EXPECT_EQ(pdtest::Log().scrolls[0].first, WM_VSCROLL);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(pdtest::Log().scrolls[0].second)), SB_LINEUP);
    // Nobody set a new position, so the bar stays where it was.
    EXPECT_EQ(SendMessage(spin, SBM_GETPOS, 0, 0), 20);

    // A parent that answers by setting the position moves it.
    pdtest::Log().extra = [spin](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
        // Line up raises the value by one, as in a spin control, so 20 becomes 21. The bar moves
        // only because this handler sends SBM_SETPOS.
        if (msg == WM_VSCROLL && LOWORD(static_cast<DWORD>(wParam)) == SB_LINEUP)
            SendMessage(spin, SBM_SETPOS, static_cast<WPARAM>(SendMessage(spin, SBM_GETPOS, 0, 0) + 1), TRUE);
        return 0;
    };
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(SendMessage(spin, SBM_GETPOS, 0, 0), 21);
    int low = 0, high = 0;
    // The limits come back through the two pointers, not in the result.
    SendMessage(spin, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 512);
}

} // namespace

namespace {

TEST_F(SampleResources, StaticTakesItsColoursFromTheParent)
{
    // Static, so that the handler below can use it without a capture.
    static HBRUSH yellow = nullptr;
    yellow = CreateSolidBrush(RGB(255, 255, 0));
    // Installed before the dialog is opened, so that the first request for colours already finds
    // it.
    pdtest::Log().extra = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
        if (msg == WM_CTLCOLORSTATIC) {
            // The text colour is set on the device context that comes in wParam, while the
            // background is given by the returned brush.
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
            return reinterpret_cast<LRESULT>(yellow);
        }
        return 0;
    };
    ASSERT_NE(OpenSample(), nullptr);
    QWidget* label = PdWidgetFromHwnd(GetDlgItem(dlg, 309));
    ASSERT_NE(label, nullptr);
    QImage shot = label->grab().toImage();
    // Two pixels in from the lower right corner, to hit background and not text.
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), QColor(255, 255, 0));
    bool blueText = false;
    // Smoothed letters have few pixels of pure blue, so any clearly blue one will do. The yellow
    // background has a blue part of 0 and cannot match.
    for (int y = 0; y < shot.height() && !blueText; ++y)
        for (int x = 0; x < shot.width() && !blueText; ++x)
            blueText = shot.pixelColor(x, y).blue() > 200 && shot.pixelColor(x, y).red() < 80;
    EXPECT_TRUE(blueText);
    // The handler goes first, then the dialog, then the brush, so that nothing can still paint
    // with a deleted brush.
    pdtest::Log().extra = nullptr;
    DestroyWindow(dlg);
    dlg = nullptr;
    DeleteObject(yellow);
}

TEST_F(SampleResources, TabTypedIntoAControlMovesToTheNextTabStop)
{
    ASSERT_NE(OpenSample(), nullptr);
    SetFocus(GetDlgItem(dlg, 301));
    // Sent straight to the widget and not through a message loop, so the control itself has to
    // pass Tab on to the dialog.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(PdWidgetFromHwnd(GetDlgItem(dlg, 301)), &tab);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 302));
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(PdWidgetFromHwnd(GetDlgItem(dlg, 302)), &back);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 301));
}

} // namespace

namespace {

TEST_F(SampleResources, MultiLineEditKeepsWindowsLineEnds)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "multi.rc", "M DIALOG 0, 0, 100, 60\nBEGIN\n EDITTEXT 4, 2, 2, 90, 50, ES_MULTILINE | WS_VSCROLL\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    dlg = CreateDialog(nullptr, "M", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    HWND edit = GetDlgItem(dlg, 4);
    SetWindowText(edit, "first\r\nsecond line\r\nthird");
    // Two line ends make three lines.
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);
    char text[64];
    GetWindowText(edit, text, sizeof text);
    // The text must come back with its CR LF pairs, not with the bare line feeds that are usual in
    // Qt.
    EXPECT_STREQ(text, "first\r\nsecond line\r\nthird");
    EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);  // Enter makes a new line
}

} // namespace

namespace {

TEST_F(SampleResources, SimpleComboBoxShowsItsListBelowItsEdit)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "simple.rc", "C DIALOG 0, 0, 100, 80\nBEGIN\n COMBOBOX 6, 2, 2, 80, 60, CBS_SIMPLE | CBS_SORT\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    dlg = CreateDialog(nullptr, "C", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    HWND combo = GetDlgItem(dlg, 6);
    for (const char* s : {"gamma", "alpha", "beta"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    QListView* list = PdWidgetFromHwnd(combo)->findChild<QListView*>();
    ASSERT_NE(list, nullptr);
    // The model holds the entries sorted as alpha, beta, gamma, so row 1 used below is "beta".
    EXPECT_EQ(list->model()->rowCount(), 3);
    // In a simple combo box the list is always open, so it must have been given room.
    EXPECT_GT(list->height(), 0);
    emit list->doubleClicked(list->model()->index(1, 0));
    ASSERT_FALSE(CommandsFrom(6).empty());
    EXPECT_EQ(CommandsFrom(6).back().code, CBN_DBLCLK);
    char text[16];
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "beta");
    // The edit field takes text that matches no entry, unlike a drop-down list.
    SetWindowText(combo, "typed");
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "typed");
}

} // namespace

namespace {

TEST_F(SampleResources, FocusChangesNotifyTheParent)
{
    ASSERT_NE(OpenSample(), nullptr);
    SetFocus(GetDlgItem(dlg, 302));
    // Clears what opening the dialog and the first SetFocus logged, so that only the two moves
    // below count.
    pdtest::Log().commands.clear();
    SetFocus(GetDlgItem(dlg, 301));
    SetFocus(GetDlgItem(dlg, 302));
    auto codesOf = [this](int id) {
        std::vector<int> codes;
        for (const auto& c : CommandsFrom(id))
            codes.push_back(c.code);
        return codes;
    };
    EXPECT_EQ(codesOf(301), (std::vector<int>{EN_SETFOCUS, EN_KILLFOCUS}));
    // The list starts with the focus, so it first reports the loss and then the return; the edit
    // field reports them the other way round.
    std::vector<int> list = codesOf(302);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], LBN_KILLFOCUS);
    EXPECT_EQ(list[1], LBN_SETFOCUS);
}

} // namespace
