// The icon colors dialog: parts, colour boxes, states, the sample's hit
// test and the reduction to solid colours.
#include "look/iconclrs.h"

#include "tests/dialogs/dialog_world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using D = DialogDriver;

// Checks the icon colors dialog and the two rules beneath it, the reduction to solid colours and
// the sample's hit test. The dialog tests queue steps that send clicks to colour boxes and to the
// sample, then call Run on the fixture's look. Comparing the look's record bytes with an expected
// copy or an earlier record shows what OK stored or Cancel left alone. The state is passed by
// reference and can change while the dialog is open. The custom colours are global, so a test that
// changes them must put them back.
std::string LookRecord(const cvIconInfo& look)
{
    std::uint8_t r[cvIconInfoRecordSize];
    look.ToRecord(r);
    return std::string(reinterpret_cast<const char*>(r), sizeof r);
}

cvIconColorsDlg* Dialog(HWND d) { return dynamic_cast<cvIconColorsDlg*>(TWindow::FromHandle(d)); }

void ClickSample(HWND d, int x, int y)
{
    SendMessage(GetDlgItem(d, 115), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
}
// The point (3, 3) just has to lie inside the box; the control's id decides which colour is
// picked.
void ClickBox(HWND d, int id) { SendMessage(GetDlgItem(d, id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3, 3)); }

class Colours : public testing::Test {
protected:
    Colours()
    {
        look.StBoxColors(0x00808000, 0);
        look.StBoxStyle(cvBoxRaised, 0);
        look.StIconTextColor(0x00000000, 0);
        look.StIconTextBg(0x00FFFFFF, 0);
    }
    // Both look and state are handed over, so a test can inspect them after the dialog has ended.
    int Run(int& state)
    {
        cvIconColorsDlg dialog(nullptr, look, state, "Kind");
        return dialog.Execute();
    }
    DialogWorld world;
    cvIconInfo look;
};

TEST_F(Colours, PickedColoursGoIntoTheShownStateOnOk)
{
    // Starts as a copy of the fixture's look and gets the same changes the steps below make, so a
    // field that changes by mistake also shows up in the comparison.
    cvIconInfo expected(look);
    expected.StIconTextColor(0x0000FF00, 0);  // 0x0080FF80 made solid
    expected.StBoxColors(coloredbox{0x00808000, cvDerivedColor, cvDerivedColor, 0x00C0C0C0, cvBoxDepressed}, 0);
    expected.StIconTextBg(cvNoColor, 0);
    int state = 0;
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "600");
        EXPECT_EQ(D::Text(d, 101), "601");
        EXPECT_EQ(D::Text(d, 103), "Kind");
        EXPECT_EQ(D::Text(d, 265), "608");
        EXPECT_EQ(IsDlgButtonChecked(d, 127), 1u);
        // Caption text is the current part; black is box 241.
        EXPECT_EQ(Dialog(d)->GtCurrentPart(), cvPartCaptionText);
        EXPECT_EQ(Dialog(d)->GtMarkedBox(), 241);
        ClickBox(d, 203);
        // A box click colours the current part, so the part must be chosen before the box.
        D::SelectInList(d, 111, cvPartFrame, true);
        EXPECT_EQ(Dialog(d)->GtMarkedBox(), 241);  // frame is black
        ClickBox(d, 246);
        D::SelectInList(d, 106, cvBoxDepressed, true);
        RECT r{};
        GetClientRect(GetDlgItem(d, 115), &r);
        // The caption starts a third of the way down: in a sample 120 high this is y = 42, two
        // below its upper edge and still above the word.
        ClickSample(d, r.right / 2, r.bottom / 3 + 2);  // inside the caption, above the word
        EXPECT_EQ(Dialog(d)->GtCurrentPart(), cvPartCaptionBg);
        EXPECT_EQ(D::Text(d, 111), "629");
        ClickBox(d, 265);
        D::Click(d, IDOK);
    });
    EXPECT_EQ(Run(state), IDOK);
    EXPECT_EQ(LookRecord(look), LookRecord(expected));
}

TEST_F(Colours, CancelKeepsTheLookButNotTheStateShown)
{
    const std::string before = LookRecord(look);
    int state = 0;
    world.driver.Then([&](HWND d) {
        ClickBox(d, 203);
        // Sets the radio buttons first, since the click that follows just sends the command and
        // doesn't move the check mark itself.
        CheckRadioButton(d, 126, 127, 126);
        D::Click(d, 126);
        // The caller's variable changes at once, not on OK, which is why it keeps its value after
        // Cancel.
        EXPECT_EQ(state, 1);
        // The active caption text is white: box 248.
        EXPECT_EQ(Dialog(d)->GtMarkedBox(), 248);
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run(state), IDCANCEL);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(LookRecord(look), before);
}

TEST_F(Colours, DefaultColoursDeriveTheBevelAndFixedBoxesWinOverCustomOnes)
{
    // Makes a custom box hold the same colour as a fixed one, so that a search for the marked box
    // has two candidates.
    cvCustomClrArr[3] = 0x00FF8000;  // also box 206
    look.StBoxColors(coloredbox{0x00808080, 0x00FFFFFF, 0x00000000, 0x00FF0000, cvBoxFlat}, 0);
    int state = 0;
    world.driver.Then([&](HWND d) {
        D::SelectInList(d, 111, cvPartHighlight, true);
        EXPECT_EQ(Dialog(d)->GtMarkedBox(), 248);
        D::Click(d, 120);
        coloredbox box;
        Dialog(d)->GtWorkingLook().GtBoxColors(box, 0);
        EXPECT_EQ(box.background, 0x00808080u);
        // The highlight and shadow go back to being derived and the frame to black, while the
        // background and style keep what the test set.
        EXPECT_EQ(box.highlight, cvDerivedColor);
        EXPECT_EQ(box.shadow, cvDerivedColor);
        EXPECT_EQ(box.frame, 0x00000000u);
        EXPECT_EQ(box.style, cvBoxFlat);
        EXPECT_EQ(Dialog(d)->GtMarkedBox(), -1);  // derived is no box's colour
        ClickBox(d, 206);
        // Leaving the part and coming back makes the dialog look the box up from the stored
        // colour, instead of keeping the mark the click made.
        D::SelectInList(d, 111, cvPartBackground, true);
        D::SelectInList(d, 111, cvPartHighlight, true);
        EXPECT_EQ(Dialog(d)->GtMarkedBox(), 206);
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run(state), IDCANCEL);
    cvCustomClrArr[3] = 0x00FFFFFF;
}

TEST(ColourRules, SolidColours)
{
    // A COLORREF holds blue, green and red from high to low byte. So 0x00404080, a dull red,
    // becomes the dark red 0x00000080, and 0x00FF8000 keeps its full blue and loses its half
    // green.
    const std::pair<COLORREF, COLORREF> cases[] = {
        {0x0080FF80, 0x0000FF00}, {0x00C0C0C0, 0x00C0C0C0}, {0x00A0DFB0, 0x00C0C0C0}, {0x00404080, 0x00000080},
        {0x00FF8000, 0x00FF0000}, {0x000080FF, 0x000000FF}, {0x00828282, 0x00808080}, {0x00FFFFFF, 0x00FFFFFF},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(cvSolidColor(in), out) << std::hex << in;
}

TEST(ColourRules, SampleHitTest)
{
    // 180 x 120: g = 60, a = 40; caption word measured 20 wide.
    struct Case {
        int x, y, part;
    } cases[] = {
        {1, 60, cvPartFrame},      {179, 60, cvPartFrame},      {90, 118, cvPartFrame},
        {3, 60, cvPartHighlight},  {90, 4, cvPartHighlight},    {175, 60, cvPartShadow},
        {90, 114, cvPartShadow},   {60, 60, cvPartBackground},  {90, 80, cvPartBackground},
        {90, 60, cvPartCaptionText}, {65, 60, cvPartCaptionBg}, {90, 45, cvPartCaptionBg},
    };
    // The bevel is lit from the upper left: x = 3 and y = 4 hit the highlight, x = 175 and y = 114
    // the shadow, with the frame outside both.
    for (const Case& c : cases)
        EXPECT_EQ(cvSampleBox::HitTest(c.x, c.y, 180, 120, 20), c.part) << c.x << "," << c.y;
    // A word wider than a third counts as four fifths of it.
    EXPECT_EQ(cvSampleBox::HitTest(65, 60, 180, 120, 100), cvPartCaptionBg);
    // A third of 180 is 60, and four fifths of that is 48, or 24 to either side of the middle at
    // 90. The points 65 and 62 lie 25 and 28 away and miss the word; at its full width of 100 it
    // would cover both.
    EXPECT_EQ(cvSampleBox::HitTest(62, 60, 180, 120, 100), cvPartCaptionBg);
}

} // namespace
