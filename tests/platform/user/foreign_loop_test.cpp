// Qt's own modal loops (a dialog's exec, a menu's exec) started from a
// window procedure keep the program's queue served.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/win/window_internal.h"
#include "recorder.h"

namespace {

// Private messages from WM_USER up, so none of them is mistaken for a system message in the log.
constexpr UINT kStart = WM_USER + 10;
constexpr UINT kPosted = WM_USER + 1;
constexpr UINT kAsk = WM_USER + 2;

// Runs a Qt loop until `close` is called, as the DMS's dialogs do.
struct ForeignLoop {
    const char* name;
    // run blocks until the loop ends, and the dialog or menu lives only inside it. It therefore
    // hands out the way to close itself through the reference before it starts the loop.
    std::function<void(std::function<void()>& close)> run;
};

// The stored function refers to the local dialog and must not be called once this has returned.
void runDialog(std::function<void()>& close)
{
    QDialog dialog;
    close = [&dialog] { dialog.accept(); };
    QTimer::singleShot(3000, &dialog, &QDialog::reject);  // a failing test still ends
    dialog.exec();
}

// As with the dialog, close is valid only while exec runs; the single shot timer ends the menu if
// no message ever does.
void runMenu(std::function<void()>& close)
{
    QMenu menu;
    menu.addAction("Item");
    close = [&menu] { menu.close(); };
    QTimer::singleShot(3000, &menu, &QMenu::close);
    menu.exec(QPoint(20, 20));
}

class ForeignLoops : public testing::TestWithParam<ForeignLoop> {};

TEST_P(ForeignLoops, PostedPaintAndTimerArriveInOrderOnceWhileItRuns)
{
    Recorder rec("ForeignLoop");
    HWND starter = CreateWindow(rec.name(), "Starter", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
    HWND desk = CreateWindow(rec.name(), "Desk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 220, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(IsWindow(starter) && IsWindow(desk));
    Drain();

    std::function<void()> close;
    bool running = false, ended = false, quitSeen = false;
    std::vector<UINT> during;
    LRESULT answer = 0;
    // Plays both windows: the starter enters the Qt loop from inside its window procedure, and the
    // desk records what reaches it meanwhile.
    rec.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (hwnd == starter && msg == kStart) {
            // The post, the paint and the timer are all set up before the Qt loop starts, and this
            // procedure does not return until that loop ends. They can arrive in time only if the
            // queue is served from within it.
            PostMessage(desk, kPosted, 0, 0);
            InvalidateRect(desk, nullptr, TRUE);
            SetTimer(desk, 5, 1, nullptr);
            PostQuitMessage(7);  // stays for the program's own loop
            running = true;
            GetParam().run(close);
            // The dialog or menu is gone by now, so a late WM_TIMER that calls close must find a
            // harmless function.
            close = [] {};
            running = false;
            ended = true;
            return true;
        }
        if (hwnd != desk)
            return false;
        if (msg == kAsk) {
            result = 42;
            return true;
        }
        if (running && (msg == kPosted || msg == WM_PAINT || msg == WM_TIMER))
            during.push_back(msg);
        if (msg == WM_TIMER) {
            // With a period of 1 ms the timer would fire again before the loop has ended, and the
            // list would hold more than one WM_TIMER.
            KillTimer(desk, 5);
            // A message sent from within the Qt loop must still run the procedure at once and
            // bring back its result.
            answer = SendMessage(desk, kAsk, 0, 0);
            close();
        }
        return false;
    };
    PostMessage(starter, kStart, 0, 0);
    MSG msg;
    // ended is already true when the dispatch of kStart returns, so GetMessage is not called again
    // and WM_QUIT stays in the queue for the check below.
    while (!ended && GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    ASSERT_TRUE(ended);
    // Posted messages come before paints, and paints before timers. Comparing the whole list also
    // catches a message that came twice.
    EXPECT_EQ(during, (std::vector<UINT>{kPosted, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(answer, 42);

    // Back in the program's loop: the quit is there, nothing comes twice.
    rec.clear();
    // Unlike GetMessage, PeekMessage returns true for WM_QUIT, so the loop goes on past it and
    // empties the queue.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitSeen = true;
            EXPECT_EQ(msg.wParam, 7u);
            continue;
        }
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(quitSeen);
    EXPECT_EQ(rec.count(kPosted), 0);
    EXPECT_EQ(rec.count(WM_TIMER), 0);
    EXPECT_EQ(rec.count(WM_PAINT, desk), 0);
    // DestroyWindow still sends messages, which the hook need not see any more.
    rec.hook = nullptr;
    DestroyWindow(starter);
    DestroyWindow(desk);
}

// The name field becomes the end of each test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Loops, ForeignLoops,
                         testing::Values(ForeignLoop{"DialogExec", runDialog}, ForeignLoop{"MenuExec", runMenu}),
                         [](const testing::TestParamInfo<ForeignLoop>& p) { return std::string(p.param.name); });

TEST(ForeignLoops, OwnLoopInsideAForeignOneFetchesForItself)
{
    // A message box (our own loop) opened from a timer while a Qt dialog
    // runs gets its messages from its own loop, not twice.
    Recorder rec("ForeignNested");
    HWND desk = CreateWindow(rec.name(), "Desk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    Drain();
    int posted = 0;
    bool finished = false;
    QDialog dialog;
    QTimer::singleShot(3000, &dialog, &QDialog::reject);
    rec.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (hwnd != desk)
            return false;
        if (msg == WM_TIMER) {
            KillTimer(desk, 9);
            PostMessage(desk, kPosted, 0, 0);
            // Blocks inside the timer message until kPosted has been dispatched. The dialog is
            // accepted only afterwards, so the inner loop must fetch the message itself.
            PdRunModalLoop([&] { return posted > 0; });
            finished = true;
            dialog.accept();
        }
        if (msg == kPosted)
            ++posted;
        return false;
    };
    SetTimer(desk, 9, 1, nullptr);
    dialog.exec();
    EXPECT_TRUE(finished);
    Drain();
    // Checked after another Drain, so a second copy left in the queue would have raised the count
    // to 2.
    EXPECT_EQ(posted, 1);
    rec.hook = nullptr;
    DestroyWindow(desk);
}

} // namespace
