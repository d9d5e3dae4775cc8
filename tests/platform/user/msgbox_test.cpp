// Message boxes: the automation handler, and the real box, modal and
// pumping messages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <string>

#include "recorder.h"

namespace {

// The handler is shared by the whole program. The destructor takes it out even when a test stops
// early, so that a later test gets the real box and no call reaches captured variables that are
// gone.
struct HandlerScope {
    explicit HandlerScope(PdMessageBoxHandler h) { PdSetMessageBoxHandler(std::move(h)); }
    ~HandlerScope() { PdSetMessageBoxHandler({}); }
};

TEST(MessageBox, HandlerAnswersWithTheArgumentsItWasGiven)
{
    std::string text, caption;
    UINT style = 0;
    // The variables it captures are declared first, so the scope ends and removes the handler
    // before they are destroyed.
    HandlerScope scope([&](HWND, const char* t, const char* c, UINT s) {
        text = t;
        caption = c;
        style = s;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "Delete it?", "Desk", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(text, "Delete it?");
    EXPECT_EQ(caption, "Desk");
    EXPECT_EQ(style, MB_YESNO | MB_ICONQUESTION);
    // The handler gets usable strings even for null arguments, so it may copy them without a
    // check.
    MessageBox(nullptr, nullptr, nullptr, MB_OK);
    EXPECT_EQ(text, "");
    EXPECT_EQ(caption, "Error") << "Windows' caption for a null one";
    // The handler is still installed and would answer IDNO; the 0 shows that it was not asked.
    EXPECT_EQ(MessageBox(nullptr, "x", "y", 0x000F), 0) << "an unknown button set shows nothing";
}

// Clicks the button of the open box whose text is `label` once it is up.
void clickWhenShown(const QString& label, bool& clicked)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            for (QAbstractButton* b : box->buttons())
                if (b->text() == label) {
                    // Set before the click, because the click itself runs the code that answers
                    // the box.
                    clicked = true;
                    b->click();
                }
}

TEST(MessageBox, RealBoxIsModalPumpsMessagesAndAnswersTheButton)
{
    Recorder rec("BoxOwner");
    HWND owner = CreateWindow(rec.name(), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
    bool clicked = false;
    bool ownerDisabledMeanwhile = false;
    std::string boxCaption;
    bool boxFramed = false;
    // Runs inside the message loop of the box, since MessageBox below does not return before it is
    // answered. What must hold while the box is up has to be read here.
    rec.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_TIMER) {
            ownerDisabledMeanwhile = !IsWindowEnabled(hwnd);
            // The box is a window of the platform, framed and captioned as
            // the others are.
            HWND box = GetActiveWindow();
            char caption[32] = {};
            GetWindowText(box, caption, sizeof caption);
            boxCaption = caption;
            // WS_CAPTION is made of two bits, so the whole mask is compared; a plain border would
            // pass a test for nonzero.
            boxFramed = (GetWindowLong(box, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
            // Stopped before the click, so that no further tick looks for a box that is closing.
            KillTimer(hwnd, 1);
            clickWhenShown("&Retry", clicked);
        }
        return false;
    };
    // Both requests have to be made before MessageBox, which holds up the test until the button is
    // clicked.
    PostMessage(owner, WM_USER + 1, 0, 0);
    SetTimer(owner, 1, 50, nullptr);
    const int answer = MessageBox(owner, "Disk not ready", "Desk", MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_GE(rec.indexOf(WM_USER + 1), 0) << "posted messages reached the owner while the box was up";
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_EQ(boxCaption, "Desk");
    EXPECT_TRUE(boxFramed);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

} // namespace
