// The look dialogs with the platform's colour and font dialogs, answered
// once they are open.
#include "look/iconclrs.h"
#include "look/iconfrmt.h"

#include "objects/cvdocum.h"
#include "platform/win/gdi.h"
#include "tests/dialogs/dialog_world.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using D = DialogDriver;

// Acts on the common dialog of that name once it is open.
void WhenOpen(const char* objectName, std::function<void(QDialog*)> act)
{
    // Call this before the click that opens the dialog, because that click blocks until the dialog
    // closes. The timer fires from the dialog's own event loop, and looks again each millisecond
    // until the window is visible.
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == objectName && w->isVisible()) {
                // Stopped before acting, so that it can't fire again if the action runs events. It
                // is deleted later because it is still sending the signal that called this code.
                timer->stop();
                timer->deleteLater();
                act(static_cast<QDialog*>(w));
                return;
            }
    });
    timer->start();
}

TEST(LookCommonDialogs, FontKeepsTheOrientationAndTakesTheColourOfTheShownState)
{
    DialogWorld world;
    cvDocumentIcon doc(nullptr, 9, "DOCICON", "Letter", 1, "APP", "MAIN");
    auto* look = new cvIconInfo;
    look->StTextOrient(900);
    doc.StIconLookStatus(cvOwnLook, look);
    int dpi = 0;
    world.driver.Then([&](HWND d) {
        const HDC dc = GetDC(d);
        // Read on the same display the dialog uses, since the expected font height below depends
        // on its resolution.
        dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(d, dc);
        WhenOpen("pdChooseFont", [](QDialog* font) {
            auto* picker = font->findChild<QFontDialog*>("pdFontPicker");
            QFont f = picker->currentFont();
            f.setPointSize(10);
            picker->setCurrentFont(f);
            font->findChild<QComboBox*>("pdFontColour")->setCurrentIndex(12);  // blue
            font->accept();
        });
        D::Click(d, 141);
        // Set before the click, so that a question raised by it is already answered with Yes.
        world.answer = IDYES;
        D::Click(d, 176);
    });
    EXPECT_EQ(cvRunIconFormat(nullptr, doc, "Letter"), 1);
    LOGFONT f;
    doc.GtFormatPtr()->GtTextLf(f);
    // FontHeight takes tenths of a point, so the 10 points picked above are passed as 100.
    EXPECT_EQ(f.lfHeight, cvIconFormatDlg::FontHeight(100, dpi));
    EXPECT_EQ(doc.GtFormatPtr()->GtTextOrient(), 900);
    EXPECT_EQ(doc.GtFormatPtr()->GtIconTextColor(0), RGB(0, 0, 255));
}

TEST(LookCommonDialogs, CustomColoursAreOfferedAgainInTheSameRun)
{
    DialogWorld world;
    cvIconInfo look;
    int state = 0;
    world.driver.Then([&](HWND d) {
        WhenOpen("pdChooseColor", [](QDialog* colours) {
            // Fills the first custom slot, not the selected colour. The dialog copies it to
            // cvCustomClrArr[0], and box 249 then offers it.
            QColorDialog::setCustomColor(0, QColor(1, 2, 3));
            colours->accept();
        });
        D::Click(d, 121);
        D::SelectInList(d, 111, cvPartBackground, true);
        SendMessage(GetDlgItem(d, 249), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3, 3));
        D::Click(d, IDOK);
    });
    // The look keeps the colour for the second run below, which opens with the same background.
    ASSERT_EQ(cvIconColorsDlg(nullptr, look, state, "Kind").Execute(), IDOK);
    EXPECT_EQ(cvCustomClrArr[0], RGB(1, 2, 3));
    EXPECT_EQ(look.GtBkgColor(0), RGB(1, 2, 3));

    world.driver.Then([&](HWND d) {
        D::SelectInList(d, 111, cvPartBackground, true);
        // The mark on box 249 shows that a newly built dialog took its custom colour from the
        // global array.
        EXPECT_EQ(dynamic_cast<cvIconColorsDlg*>(TWindow::FromHandle(d))->GtMarkedBox(), 249);
        D::Click(d, IDCANCEL);
    });
    cvIconColorsDlg(nullptr, look, state, "Kind").Execute();
    // Back to white, because the array outlives the test and would pass its colour on to later
    // ones.
    cvCustomClrArr[0] = 0x00FFFFFF;
}

} // namespace
