// The message order programs rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/window_internal.h"
#include "recorder.h"

namespace {

// The class comes from `rec`, which has to exist first. The default style shows the window at
// once, so activation and painting follow; tests that want a quiet queue leave out WS_VISIBLE.
HWND makeWindow(const Recorder& rec, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND parent = nullptr)
{
    return CreateWindow(rec.name(), "Test", style, 10, 10, 300, 200, parent, nullptr, nullptr, nullptr);
}

TEST(MessageOrder, CreationSendsCreateThenShowsWithSizeAndMove)
{
    Recorder rec("OrderCreate");
    HWND h = makeWindow(rec);
    ASSERT_TRUE(IsWindow(h));
    // The comparisons below form one chain, from WM_GETMINMAXINFO through WM_NCCREATE,
    // WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW and WM_SIZE to WM_MOVE. A message that never came
    // has index -1 and fails where it stands on the right.
    const int nccreate = rec.indexOf(WM_NCCREATE), create = rec.indexOf(WM_CREATE);
    const int show = rec.indexOf(WM_SHOWWINDOW), size = rec.indexOf(WM_SIZE), move = rec.indexOf(WM_MOVE);
    EXPECT_LT(rec.indexOf(WM_GETMINMAXINFO), nccreate);
    EXPECT_LT(nccreate, rec.indexOf(WM_NCCALCSIZE));
    EXPECT_LT(rec.indexOf(WM_NCCALCSIZE), create);
    EXPECT_LT(create, show);
    EXPECT_LT(show, size);
    EXPECT_LT(size, move);
    EXPECT_EQ(rec.log[static_cast<std::size_t>(size)].wParam, SIZE_RESTORED);
    EXPECT_EQ(GetActiveWindow(), h);
    DestroyWindow(h);
}

TEST(MessageOrder, CreateAnsweringMinusOneFailsCreation)
{
    Recorder rec("OrderCreateFails");
    rec.hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_CREATE)
            return false;
        // Answering true keeps the default procedure from replacing the -1, which is how a window
        // procedure refuses its creation.
        result = -1;
        return true;
    };
    HWND h = makeWindow(rec);
    EXPECT_EQ(h, nullptr);
    // A refused window still gets both destroy messages, so a program that frees its data there
    // does so in this case too.
    EXPECT_GE(rec.indexOf(WM_DESTROY), 0);
    EXPECT_GE(rec.indexOf(WM_NCDESTROY), 0);
}

TEST(MessageOrder, TimerStartedAtCreateFiresAfterFirstPaint)
{
    Recorder rec("OrderTimer");
    // The timer is set inside WM_CREATE with a period of 1 ms, so it is due very early. It still
    // has to wait for the first paint, which programs use to set up what their timer code needs.
    rec.hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_CREATE)
            SetTimer(hwnd, 17, 1, nullptr);
        return false;
    };
    HWND h = makeWindow(rec);
    ASSERT_TRUE(PumpUntil([&] { return rec.count(WM_TIMER, h) > 0; }));
    EXPECT_GE(rec.indexOf(WM_PAINT, h), 0);
    EXPECT_LT(rec.indexOf(WM_PAINT, h), rec.indexOf(WM_TIMER, h));
    EXPECT_EQ(rec.log[static_cast<std::size_t>(rec.indexOf(WM_TIMER, h))].wParam, 17u);
    EXPECT_TRUE(KillTimer(h, 17));
    // The first call removed the timer, so there is none left to kill.
    EXPECT_FALSE(KillTimer(h, 17));
    DestroyWindow(h);
}

TEST(MessageOrder, PostedBeforePaintBeforeTimer)
{
    Recorder rec("OrderQueue");
    HWND h = makeWindow(rec);
    Drain();
    rec.clear();
    // The three are requested in the reverse of the order they must arrive in. The result
    // therefore shows the priority of the queue and not the order of the calls.
    SetTimer(h, 1, 1, nullptr);
    InvalidateRect(h, nullptr, TRUE);
    PostMessage(h, WM_USER + 1, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return rec.count(WM_TIMER, h) > 0; }));
    const int posted = rec.indexOf(WM_USER + 1), paint = rec.indexOf(WM_PAINT), timer = rec.indexOf(WM_TIMER);
    EXPECT_LT(posted, paint);
    EXPECT_LT(paint, timer);
    // A validated window gets no further WM_PAINT.
    rec.clear();
    // The default handling of WM_PAINT validated the window, so pumping again brings no second one
    // even though the timer is still running.
    Drain();
    EXPECT_EQ(rec.count(WM_PAINT), 0);
    KillTimer(h, 1);
    DestroyWindow(h);
}

TEST(MessageOrder, TimerMessagesAreNeverQueuedTwice)
{
    Recorder rec("OrderTimerOnce");
    HWND h = makeWindow(rec);
    Drain();
    // Two periods pass unserved; one WM_TIMER stands for both.
    SetTimer(h, 5, 100, nullptr);
    // With a period of 100 ms the timer falls due at 100 and 200 while nothing pumps. The next
    // time is 300, which leaves the loop below some 50 ms to finish before another message is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    rec.clear();
    MSG msg;
    int timers = 0;
    // Messages are taken out and counted without being dispatched, so the window procedure and its
    // log play no part here.
    while (PeekMessage(&msg, h, WM_TIMER, WM_TIMER, PM_REMOVE))
        ++timers;
    EXPECT_EQ(timers, 1);
    KillTimer(h, 5);
    DestroyWindow(h);
}

// A timer callback is a plain function pointer and cannot capture, so the count lives outside the
// test. It must be set to 0 before each wait.
int callbackCount = 0;
void timerCallback(HWND, UINT msg, UINT_PTR, DWORD)
{
    if (msg == WM_TIMER)
        ++callbackCount;
}

TEST(MessageOrder, TimerWithCallbackCallsItInsteadOfTheWindow)
{
    Recorder rec("OrderTimerCallback");
    HWND h = makeWindow(rec);
    callbackCount = 0;
    SetTimer(h, 3, 1, timerCallback);
    ASSERT_TRUE(PumpUntil([&] { return callbackCount > 0; }));
    EXPECT_EQ(rec.count(WM_TIMER, h), 0);
    KillTimer(h, 3);
    // Without a window the id passed in is ignored and a new one is chosen. Only the returned id
    // can stop this timer.
    const UINT_PTR id = SetTimer(nullptr, 0, 1, timerCallback);
    EXPECT_NE(id, 0u);
    // Cleared again so that calls made for the first timer cannot satisfy the second wait.
    callbackCount = 0;
    ASSERT_TRUE(PumpUntil([&] { return callbackCount > 0; }));
    KillTimer(nullptr, id);
    DestroyWindow(h);
}

TEST(MessageOrder, SendMessageIsReentrant)
{
    Recorder rec("OrderReentry");
    int depth = 0, maxDepth = 0;
    // Each call sends the message again from inside its own handling until wParam reaches 0. From
    // 4 the calls run 4, 3, 2, 1, 0; the innermost answers 1 and each outer one adds 1, which
    // gives 5 and a depth of 5.
    rec.hook = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_USER)
            return false;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        result = wParam == 0 ? 1 : SendMessage(hwnd, WM_USER, wParam - 1, 0) + 1;
        --depth;
        return true;
    };
    HWND h = makeWindow(rec, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(SendMessage(h, WM_USER, 4, 0), 5);
    EXPECT_EQ(maxDepth, 5);
    DestroyWindow(h);
    // The hook would answer 1 for a wParam of 0, so 0 shows that a destroyed window's procedure is
    // not called.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

TEST(MessageOrder, PeekMessageFiltersAndKeeps)
{
    Recorder rec("OrderPeek");
    // Both windows stay hidden so that no paint gets between the posted messages.
    HWND a = makeWindow(rec, WS_OVERLAPPEDWINDOW);
    HWND b = makeWindow(rec, WS_OVERLAPPEDWINDOW);
    Drain();
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    MSG msg;
    // The window filter passes over the earlier message for `a`. PM_NOREMOVE leaves the one for
    // `b` in the queue, where the next call finds it by its number.
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    // With no filter at all, what remains is the message for `a`, its parameters unchanged by
    // being skipped twice.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_EQ(msg.wParam, 1u);
    // The range covers both numbers, so this shows that both messages have been removed.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(MessageOrder, QuitEndsGetMessageWithItsCode)
{
    PostQuitMessage(7);
    MSG msg;
    // GetMessage answers false for WM_QUIT but still fills in the message, with the exit code in
    // wParam. Taking it here also keeps it from ending the loop of a later test.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(MessageOrder, NestedModalLoopPumpsPostedMessagesAndTimers)
{
    Recorder rec("OrderModal");
    HWND h = makeWindow(rec);
    bool finished = false;
    // The hook is entered again while its first call is still waiting in the nested loop. WM_USER
    // + 3 starts the timer and the loop, the timer posts WM_USER + 4, and that sets `finished`,
    // which lets the loop and the first call return.
    rec.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_USER + 3) {
            SetTimer(hwnd, 9, 1, nullptr);
            // A nested loop, as a modal dialog runs.
            PdRunModalLoop([&] { return finished; });
        }
        if (msg == WM_TIMER) {
            // Stopped at its first tick, so that WM_USER + 4 is posted once.
            KillTimer(hwnd, 9);
            PostMessage(hwnd, WM_USER + 4, 0, 0);
        }
        if (msg == WM_USER + 4)
            finished = true;
        return false;
    };
    PostMessage(h, WM_USER + 3, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    EXPECT_LT(rec.indexOf(WM_TIMER), rec.indexOf(WM_USER + 4));
    // A WM_QUIT inside the nested loop ends it and stays for the outer loop.
    finished = false;
    // The condition stays false this time, so only the WM_QUIT can end the loop, and the false
    // answer tells the caller so.
    PostQuitMessage(3);
    EXPECT_FALSE(PdRunModalLoop([&] { return finished; }));
    MSG msg;
    // The message must still be there for the outer loop. Removing it here keeps it away from the
    // tests that follow.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    DestroyWindow(h);
}

TEST(MessageOrder, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst)
{
    Recorder rec("OrderDestroy");
    HWND top = makeWindow(rec);
    HWND child = makeWindow(rec, WS_CHILD | WS_VISIBLE, top);
    HWND grandchild = makeWindow(rec, WS_CHILD | WS_VISIBLE, child);
    rec.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<HWND> destroys, ncdestroys;
    // One procedure serves all three windows, so the log holds their messages in a single
    // sequence. It is split by message to compare the way down (top, child, grandchild) with the
    // way back up.
    for (const Recorded& m : rec.log) {
        if (m.msg == WM_DESTROY)
            destroys.push_back(m.hwnd);
        if (m.msg == WM_NCDESTROY)
            ncdestroys.push_back(m.hwnd);
    }
    EXPECT_EQ(destroys, (std::vector<HWND>{top, child, grandchild}));
    EXPECT_EQ(ncdestroys, (std::vector<HWND>{grandchild, child, top}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST(MessageOrder, CloseDestroysByDefaultAndOwnedWindowsGoFirst)
{
    Recorder rec("OrderClose");
    HWND owner = makeWindow(rec);
    // For a WS_POPUP window the parent argument names an owner. It is not a child, yet GetParent
    // answers the owner for it.
    HWND popup = CreateWindow(rec.name(), "Popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 100, 80, owner, nullptr,
                              nullptr, nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner);
    rec.clear();
    // The hook is not set, so the default procedure turns WM_CLOSE into the destruction of the
    // window, and what it owns goes before it.
    SendMessage(owner, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_LT(rec.indexOf(WM_DESTROY, popup), rec.indexOf(WM_DESTROY, owner));
}

} // namespace
