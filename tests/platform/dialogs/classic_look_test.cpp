// The standard controls show the Windows 3.x look in the system colours,
// whatever the host's style: a grey bevelled push button in a dark border
// without corner pixels, a plain white edit field in a one-pixel frame.
#include "platform/win/dialogs.h"
#include "platform/win/metrics.h"
#include "platform/win/window_internal.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Grabs standard controls as images and compares single pixels with the system colours in force.
// The fixture makes a visible parent window, Child puts a control into it, Shot renders the
// control's widget and Sys turns a system colour into a Qt colour. The last test changes one of
// those colours and leaves it to TearDown to put it back.
QColor Sys(int index)
{
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A handle with no widget gives a null image, which a size or isNull check then reports.
QImage Shot(HWND control)
{
    QWidget* w = PdWidgetFromHwnd(control);
    return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

class ClassicLook : public testing::Test {
protected:
    void SetUp() override
    {
        parent = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        // System colours outlast the window, so a changed one would leak into later tests.
        if (changed) {
            int index = COLOR_BTNFACE;
            COLORREF grey = RGB(192, 192, 192);
            SetSysColors(1, &index, &grey);
        }
        // Destroying the parent takes its child controls along, so the tests do not destroy them.
        DestroyWindow(parent);
    }
    HWND Child(LPCSTR cls, DWORD style, int w, int h)
    {
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent, nullptr, nullptr, nullptr);
    }
    HWND parent = nullptr;
    bool changed = false;
};

TEST_F(ClassicLook, PushButtonIsBevelledInADarkBorder)
{
    QImage img = Shot(Child("BUTTON", BS_PUSHBUTTON, 80, 26));
    ASSERT_EQ(img.size(), QSize(80, 26));
    const int midX = 40, midY = 13;
    EXPECT_EQ(QColor(img.pixel(midX, 0)), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(QColor(img.pixel(0, midY)), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(QColor(img.pixel(79, midY)), Sys(COLOR_WINDOWFRAME));
    EXPECT_NE(QColor(img.pixel(0, 0)), Sys(COLOR_WINDOWFRAME)) << "corners are left out";
    EXPECT_EQ(QColor(img.pixel(1, midY)), Sys(COLOR_BTNHIGHLIGHT));
    // The button is 26 pixels high, so row 25 is the border and row 24 the shadow edge just inside
    // it.
    EXPECT_EQ(QColor(img.pixel(midX, 24)), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(QColor(img.pixel(5, 5)), Sys(COLOR_BTNFACE));
}

TEST_F(ClassicLook, EditFieldIsWhiteInAOnePixelFrame)
{
    QImage img = Shot(Child("EDIT", WS_BORDER, 100, 22));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(QColor(img.pixel(0, 11)), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(QColor(img.pixel(1, 11)), Sys(COLOR_WINDOW));
    // The row directly under the frame is already window colour, so there is no sunken inner edge.
    EXPECT_EQ(QColor(img.pixel(50, 1)), Sys(COLOR_WINDOW));
}

TEST_F(ClassicLook, ScrollBarHasASolidTrackAndFramedBoxes)
{
    HWND bar = Child("SCROLLBAR", SBS_VERT, 17, 150);
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    // Position 0 puts the thumb at the upper end, which leaves row 100 of 150 on bare track.
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    QImage img = Shot(bar);
    ASSERT_EQ(img.size(), QSize(17, 150));
    EXPECT_EQ(QColor(img.pixel(8, 0)), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(QColor(img.pixel(0, 75)), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(QColor(img.pixel(8, 100)), Sys(COLOR_SCROLLBAR)) << "the track below the thumb";
    EXPECT_EQ(QColor(img.pixel(1, 5)), Sys(COLOR_BTNHIGHLIGHT)) << "the raised arrow box";
}

TEST_F(ClassicLook, FollowsChangedSystemColours)
{
    int index = COLOR_BTNFACE;
    COLORREF teal = RGB(0, 128, 128);
    SetSysColors(1, &index, &teal);
    // Set before anything else can end the test, so that TearDown restores the grey. The button is
    // created after the change, so repainting an existing one is not covered here.
    changed = true;
    QImage img = Shot(Child("BUTTON", BS_PUSHBUTTON, 80, 26));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(0, 128, 128));
}

} // namespace
