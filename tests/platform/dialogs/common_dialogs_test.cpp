// ChooseColor and ChooseFont: what goes in, what comes back, and Cancel.
#include "platform/win/commdlg.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QTimer>

#include "tests/support/common_dialog_hook.h"

#include <gtest/gtest.h>

#include <functional>

namespace {


// Calls ChooseColor and ChooseFont and checks what they write back into the caller's structures.
// Both calls return only when their dialog closes, so each test first registers a hook that plays
// the user: it looks at the starting values, changes some and then accepts or rejects. Calls that
// must fail on a bad structure register no hook.
TEST(ChooseColor, ReturnsTheColourAndTheCustomColours)
{
    COLORREF custom[16];
    // Each slot gets its own shade of red, so a value seen in the dialog tells which slot it came
    // from: slot 3 is 30.
    for (int i = 0; i < 16; ++i)
        custom[i] = RGB(static_cast<BYTE>(i * 10), 0, 0);
    CHOOSECOLOR cc;
    cc.rgbResult = RGB(255, 255, 255);
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    QColor seenStart;
    QColor seenCustom;
    WhenCommonDialogOpens("pdChooseColor", [&](QDialog* d) {
        auto* colours = static_cast<QColorDialog*>(d);
        seenStart = colours->currentColor();
        // Qt keeps the custom colours in one static table for all colour dialogs, so this shows
        // that the caller's array was loaded into it.
        seenCustom = QColorDialog::customColor(3);
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        colours->setCurrentColor(QColor(10, 20, 30));
        colours->accept();
    });
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(seenStart, QColor(255, 255, 255));
    EXPECT_EQ(seenCustom, QColor(30, 0, 0));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(custom[5], RGB(1, 2, 3));
    EXPECT_EQ(custom[3], RGB(30, 0, 0));
}

TEST(ChooseColor, CancelChangesNothingAndBadStructuresFail)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR cc;
    cc.rgbResult = RGB(1, 1, 1);
    cc.lpCustColors = custom;
    WhenCommonDialogOpens("pdChooseColor", [](QDialog* d) {
        // Changes a custom colour before cancelling, to prove that the caller's array is written
        // only on acceptance.
        QColorDialog::setCustomColor(0, QColor(9, 9, 9));
        d->reject();
    });
    EXPECT_FALSE(ChooseColor(&cc));
    // Both a cancel and a failure return FALSE; only an error code of zero marks the cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cc.rgbResult, RGB(1, 1, 1));
    EXPECT_EQ(custom[0], 0u);
    cc.lStructSize = 3;
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    // The size is made right again so that the missing colour array is the only reason left to
    // fail.
    cc.lStructSize = sizeof cc;
    cc.lpCustColors = nullptr;
    EXPECT_FALSE(ChooseColor(&cc));
}

TEST(ChooseFont, ReturnsTheLogFontSizeAndColour)
{
    LOGFONT lf;
    lf.lfHeight = -16;  // 12 points at 96 pixels an inch
    lf.lfWeight = FW_BOLD;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = RGB(255, 0, 0);
    double startPoints = 0;
    QColor startColour;
    WhenCommonDialogOpens("pdChooseFont", [&](QDialog* d) {
        auto* picker = d->findChild<QFontDialog*>("pdFontPicker");
        auto* colour = d->findChild<QComboBox*>("pdFontColour");
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(colour, nullptr);
        startPoints = picker->currentFont().pointSizeF();
        // The combo box keeps each colour as a number in the entry's data, not in its text.
        startColour = QColor::fromRgb(static_cast<QRgb>(colour->currentData().toULongLong()));
        QFont f = picker->currentFont();
        f.setPointSize(10);
        f.setUnderline(true);
        picker->setCurrentFont(f);
        colour->setCurrentIndex(12);  // blue
        d->accept();
    });
    ASSERT_TRUE(ChooseFont(&cf));
    // The way from pixels to points may round, hence the tolerance.
    EXPECT_NEAR(startPoints, 12.0, 0.6);
    // iPointSize counts tenths of a point, so 10 points are 100.
    EXPECT_EQ(cf.iPointSize, 100);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 720 is 72 points an inch in tenths, and adding 360 rounds to the nearest pixel. At 96 pixels
    // an inch, (9600 + 360) / 720 gives 13, so the height is -13.
    EXPECT_EQ(lf.lfHeight, -((100 * dpi + 360) / 720));
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(cf.rgbColors, RGB(0, 0, 255));
    EXPECT_TRUE(cf.nFontType & SCREEN_FONTTYPE);
}

TEST(ChooseFont, CancelLeavesTheFontAlone)
{
    LOGFONT lf;
    lf.lfHeight = -13;
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    WhenCommonDialogOpens("pdChooseFont", [](QDialog* d) { d->reject(); });
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(cf.iPointSize, 0);
    cf.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFont(&cf));
    // Unlike a cancel, a missing LOGFONT leaves an error code behind.
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

} // namespace
