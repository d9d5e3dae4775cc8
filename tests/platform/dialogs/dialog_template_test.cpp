// Dialogs made from templates: sizes from dialog units, the controls of
// every kind, focus and WM_INITDIALOG.
#include "tests/platform/dialogs/dialog_fixture.h"

#include <QWidget>

namespace {

using pdtest::SampleResources;

// Converts the two corners one at a time, because ScreenToClient takes a point. The result is in
// the client coordinates of dlg, the same space as a mapped template position.
RECT ChildRect(HWND dlg, HWND ctl)
{
    RECT r;
    GetWindowRect(ctl, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dlg, &tl);
    ScreenToClient(dlg, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

TEST_F(SampleResources, ControlsArePlacedInDialogUnitsOfTheFont)
{
    ASSERT_NE(OpenSample(), nullptr);
    EXPECT_TRUE(pdtest::Log().initialized);
    LONG units = 0;
    // A dialog unit is a quarter of the base width and an eighth of the base height, so mapping 4
    // by 8 units yields the base units themselves in right and bottom.
    RECT probe{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &probe));
    units = MAKELONG(static_cast<WORD>(probe.right), static_cast<WORD>(probe.bottom));
    // 8-point Helv: a few pixels wide, a line high.
    EXPECT_GE(LOWORD(units), 4);
    EXPECT_LE(LOWORD(units), 12);
    EXPECT_GE(HIWORD(units), 9);
    EXPECT_LE(HIWORD(units), 24);

    RECT client;
    GetClientRect(dlg, &client);
    // The template's size is that of the client area, so the caption and border must not be
    // counted in the comparison.
    RECT expected{0, 0, 200, 150};
    MapDialogRect(dlg, &expected);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);

    // Position and size convert one by one, as the template holds them.
    struct Placed {
        int id;
        // Holds x, y, width and height, not edges: {36, 4, 100, 12} is 100 units wide, not 64.
        // With a base width of 6 pixels, x maps to 54 and the width to 150.
        RECT xycxcy;
        const char* cls;
    };
    const Placed placed[] = {
        {301, {36, 4, 100, 12}, "EDIT"},     {302, {4, 20, 60, 50}, "LISTBOX"},
        {303, {70, 20, 66, 60}, "COMBOBOX"}, {304, {4, 76, 60, 10}, "BUTTON"},
        {307, {140, 4, 9, 13}, "SCROLLBAR"}, {311, {150, 20, 40, 40}, "STATIC"},
        {1, {40, 128, 50, 14}, "BUTTON"},    {312, {150, 70, 40, 20}, "SampleSwatch"},
    };
    for (const Placed& p : placed) {
        HWND ctl = GetDlgItem(dlg, p.id);
        ASSERT_NE(ctl, nullptr) << p.id;
        RECT want = p.xycxcy;
        MapDialogRect(dlg, &want);
        RECT got = ChildRect(dlg, ctl);
        EXPECT_EQ(got.left, want.left) << p.id;
        EXPECT_EQ(got.top, want.top) << p.id;
        // After mapping, want.right still holds a width, so it is compared with a difference of
        // edges and not with got.right.
        EXPECT_EQ(got.right - got.left, want.right) << p.id;
        if (p.id == 303)  // a drop-down box is as high as its edit, not its list
            EXPECT_LT(got.bottom - got.top, want.bottom / 2);
        else
            EXPECT_EQ(got.bottom - got.top, want.bottom) << p.id;
        char cls[32];
        GetClassName(ctl, cls, sizeof cls);
        EXPECT_STREQ(cls, p.cls);
        EXPECT_EQ(GetDlgCtrlID(ctl), p.id);
    }
    // The icon control takes the size of its icon.
    RECT icon = ChildRect(dlg, GetDlgItem(dlg, 310));
    EXPECT_EQ(icon.right - icon.left, 32);
    EXPECT_NE(SendDlgItemMessage(dlg, 310, STM_GETICON, 0, 0), 0);
    char caption[64];
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Every Control");
}

TEST_F(SampleResources, InitDialogFocusesTheFirstTabStopAndTabOrderFollowsTheTemplate)
{
    ASSERT_NE(OpenSample(), nullptr);
    // No SetFocus call was made; the focus comes from RecordingProc returning TRUE for
    // WM_INITDIALOG.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 301));
    // A null start asks for the first tab stop.
    EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), GetDlgItem(dlg, 301));
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 301), FALSE), GetDlgItem(dlg, 302));
    // TRUE searches backwards, and from the first tab stop that wraps round to the last one, 312.
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 301), TRUE), GetDlgItem(dlg, 312));
    // Radio buttons form a group from the one marked WS_GROUP.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 305), FALSE), GetDlgItem(dlg, 306));
    // The search stays inside the group and wraps, so the second button leads back to the first.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 306), FALSE), GetDlgItem(dlg, 305));
}

TEST_F(SampleResources, MissingTemplateOrClassFails)
{
    EXPECT_EQ(CreateDialog(nullptr, "NOSUCHDIALOG", nullptr, pdtest::RecordingProc), nullptr);
    // A modal call reports failure as -1, not null, because its result is otherwise the number
    // given to EndDialog.
    EXPECT_EQ(DialogBox(nullptr, "NOSUCHDIALOG", nullptr, pdtest::RecordingProc), -1);
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "unknown.rc", "U DIALOG 0, 0, 50, 50\nBEGIN\n CONTROL \"\", 5, \"NoSuchClass\", 0, 1, 1, 5, 5\nEND\n");
    // The unknown class name gets through compiling and registering; it is only at creation that
    // the dialog fails.
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    EXPECT_EQ(CreateDialog(nullptr, "U", nullptr, pdtest::RecordingProc), nullptr);
}

TEST_F(SampleResources, ItemTextsAndNumbers)
{
    ASSERT_NE(OpenSample(), nullptr);
    SetDlgItemText(dlg, 301, "hello");
    char text[16];
    // The size of 4 counts the terminator, so three characters of "hello" fit and 3 is returned.
    EXPECT_EQ(GetDlgItemText(dlg, 301, text, 4), 3);
    EXPECT_STREQ(text, "hel");
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    // Blanks around a number are accepted. A minus sign needs the signed form, and a trailing
    // letter, an empty text or a value above 4294967295 gives 0 with ok set to FALSE.
    for (const Case& c : {Case{" 42 ", FALSE, TRUE, 42}, Case{"-7", TRUE, TRUE, static_cast<UINT>(-7)},
                          Case{"-7", FALSE, FALSE, 0}, Case{"4x", FALSE, FALSE, 0}, Case{"", FALSE, FALSE, 0},
                          Case{"99999999999", FALSE, FALSE, 0}}) {
        SetDlgItemText(dlg, 301, c.text);
        // Neither TRUE nor FALSE, so a call that leaves ok unwritten fails the comparison.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 301, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // The cast turns -12 into 4294967284; the TRUE argument has it read as signed again, which
    // gives "-12".
    SetDlgItemInt(dlg, 301, static_cast<UINT>(-12), TRUE);
    GetDlgItemText(dlg, 301, text, sizeof text);
    EXPECT_STREQ(text, "-12");
}

} // namespace
