// TWindow, TApplication and TScroller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/owl/application.h"
#include "platform/owl/scroller.h"
#include "platform/owl/window.h"

namespace {

// One log shared by the window classes below, built on first use. A test that compares it must
// clear it first, because entries stay from one test to the next.
std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

// A 10 by 10 child placed by its id: id 1 starts at x = 10 and id 2 at x = 20, so they do not
// overlap. The attributes are set in the constructor because the window is created from them
// later.
class ChildWindow : public TWindow {
public:
    ChildWindow(TWindow* parent, int id) : TWindow(parent, "")
    {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        Attr.Id = id;
        Attr.X = 10 * id;
        Attr.Y = 0;
        Attr.W = Attr.H = 10;
    }
    LPSTR GetClassName() override
    {
        // The return type is a pointer to non-const char that must stay valid after the call,
        // hence a static array and not a literal or a local.
        static char name[] = "PdOwlChild";
        return name;
    }
    const TResponseTable& GetResponseTable() const override
    {
        // Built once and chained to the table of the base class, so messages without an entry here
        // are looked up there.
        static const TResponseTable table(TWindow::GetResponseTable(), {
            OnNotification(7, &ChildWindow::Seven),
        });
        return table;
    }
    void Seven(TMessage&) { events().push_back("child handles 7"); }
    void SetupWindow() override
    {
        // Logged before the base class runs, to show that the window already exists on entry.
        events().push_back("child setup " + std::to_string(Attr.Id) + (HWindow ? " with window" : " without"));
        TWindow::SetupWindow();
    }
};

// The children are made as objects in the constructor, before there is any window. Their windows
// come into being inside TWindow::SetupWindow, which the log entries on either side of that call
// bear out.
class MainWin : public TWindow {
public:
    explicit MainWin(TApplication* app) : TWindow(nullptr, "Main", app)
    {
        first = new ChildWindow(this, 1);
        second = new ChildWindow(this, 2);
    }
    ChildWindow* first;
    ChildWindow* second;
    int sizes = 0;

    LPSTR GetClassName() override
    {
        static char name[] = "PdOwlMain";
        return name;
    }
    const TResponseTable& GetResponseTable() const override
    {
        // Shows the ways to reach a handler: by message number, by command id, and by the id of
        // the child that sent the notification.
        static const TResponseTable table(TWindow::GetResponseTable(), {
            OnMessage(WM_USER + 1, &MainWin::User1),
            OnCommand(500, &MainWin::Cm500),
            OnChild(2, &MainWin::FromSecond),
            OnMessage(WM_TIMER, &MainWin::Tick),
        });
        return table;
    }
    void SetupWindow() override
    {
        events().push_back(std::string("main setup ") + (HWindow ? "with window" : "without"));
        TWindow::SetupWindow();
        events().push_back(std::string("children ") + (first->HWindow && second->HWindow ? "exist" : "missing"));
        // Started last, so the tick that closes the window cannot come before the children exist.
        SetTimer(HWindow, 1, 1, nullptr);
    }
    void Paint(HDC, PAINTSTRUCT&) override { events().push_back("paint"); }
    // Result is what SendMessage returns to the sender: 21 in WParam gives 42.
    void User1(TMessage& m) { m.Result = static_cast<LRESULT>(m.WParam) * 2; }
    // WParam carries the id in its low word and the notification code in its high word.
    void Cm500(TMessage& m) { events().push_back("command 500 code " + std::to_string(HIWORD(static_cast<DWORD>(m.WParam)))); }
    void FromSecond(TMessage& m) { events().push_back("parent gets code " + std::to_string(HIWORD(static_cast<DWORD>(m.WParam)))); }
    // Has no entry in the table above; it is reached as a virtual function. The base class must
    // still see the message after it is counted.
    void WMSize(TMessage& m) override
    {
        ++sizes;
        TWindow::WMSize(m);
    }
    void Tick(TMessage&)
    {
        // The timer would go on firing, so it is stopped before the close is posted and "timer" is
        // logged once.
        KillTimer(HWindow, 1);
        events().push_back("timer");
        PostMessage(HWindow, WM_CLOSE, 0, 0);
    }
};

class App : public TApplication {
public:
    App() : TApplication("Test", nullptr, nullptr, "", SW_SHOWNORMAL) {}
    void InitMainWindow() override { MainWindow = new MainWin(this); }
};

TEST(OwlWindow, SetupAfterTheWindowExistsTimerAfterPaintAndCloseEndsTheLoop)
{
    events().clear();
    App app;
    // Creates the main window and stays in the message loop until the tick posts WM_CLOSE, so it
    // returns without any input.
    app.Run();
    EXPECT_EQ(app.Status, 0);
    EXPECT_EQ(app.MainWindow, nullptr) << "ShutDownWindow deleted the main window";
    const std::vector<std::string> expected = {
        "main setup with window", "child setup 1 with window", "child setup 2 with window", "children exist",
        "paint", "timer"};
    // Repeats in a row are folded into one, because the window may be painted more than once:
    // "paint", "paint", "timer" becomes "paint", "timer".
    std::vector<std::string> seen;
    for (const std::string& e : events())
        if (seen.empty() || seen.back() != e)
            seen.push_back(e);
    EXPECT_EQ(seen, expected);
}

TEST(OwlWindow, DispatchByMessageCommandChildAndNotification)
{
    events().clear();
    App app;
    // Creates the main window without entering the loop; the messages below are sent straight to
    // it.
    app.InitInstance();
    auto* main = static_cast<MainWin*>(app.MainWindow);
    ASSERT_NE(main, nullptr);
    HWND h = main->HWindow;
    EXPECT_EQ(TWindow::FromHandle(h), main);
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 21, 0), 42);
    EXPECT_GT(main->sizes, 0) << "the virtual WMSize override is reached without an entry";
    // Drops the entries written during setup, so that the log holds only what the commands below
    // cause.
    events().clear();
    // No control handle is passed, so this counts as a command and goes to the entry for id 500.
    SendMessage(h, WM_COMMAND, MAKELONG(500, 1), 0);
    // Code 7 from child 1: its own object handles it; code 3 from child 2:
    // back to the parent by id; code 3 from child 1: nobody, default.
    SendMessage(h, WM_COMMAND, MAKELONG(1, 7), reinterpret_cast<LPARAM>(main->first->HWindow));
    SendMessage(h, WM_COMMAND, MAKELONG(2, 3), reinterpret_cast<LPARAM>(main->second->HWindow));
    SendMessage(h, WM_COMMAND, MAKELONG(1, 3), reinterpret_cast<LPARAM>(main->first->HWindow));
    const std::vector<std::string> expected = {"command 500 code 1", "child handles 7", "parent gets code 3"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(main->ChildWithId(2), main->second);
    EXPECT_EQ(main->ChildWithId(9), nullptr);
    EXPECT_EQ(main->FirstThat([](TWindow* w, void*) { return w->Attr.Id == 2 ? TRUE : FALSE; }, nullptr), main->second);
    int count = 0;
    // The second argument is handed to the callback unchanged, which is how a function without
    // captures reaches count.
    main->ForEach([](TWindow*, void* p) { ++*static_cast<int*>(p); }, &count);
    EXPECT_EQ(count, 2);
    main->SetCaption("Renamed");
    char text[16];
    GetWindowText(h, text, sizeof text);
    EXPECT_STREQ(text, "Renamed");
    // No loop ran, so Tick never stopped this timer.
    KillTimer(h, 1);
}

class Refuses : public TWindow {
public:
    Refuses() : TWindow(nullptr, "Refuses") {}
    BOOL CanClose() override { return FALSE; }
};

TEST(OwlWindow, CloseAsksCanCloseFirst)
{
    auto* w = new Refuses;
    ASSERT_TRUE(w->Create());
    HWND h = w->HWindow;
    // CanClose returns FALSE, so the window must survive. Deleting the object below does not ask
    // and takes the window with it.
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(h));
    delete w;
    EXPECT_FALSE(IsWindow(h)) << "deleting the object destroys its window";
}

// A handler that fails leaves the window as one outside any dispatch: shut
// down afterwards, it goes at once.
class Fails : public TWindow {
public:
    explicit Fails(bool& gone) : TWindow(nullptr, "Fails"), gone_(gone) {}
    // Writes through a reference to the test's variable, which must outlive the window object.
    ~Fails() override { gone_ = true; }
    const TResponseTable& GetResponseTable() const override
    {
        static const TResponseTable table(TWindow::GetResponseTable(), {
            OnMessage(WM_USER, &Fails::Fail),
        });
        return table;
    }
    void Fail(TMessage&) { throw std::runtime_error("handler failed"); }

private:
    bool& gone_;
};

TEST(OwlWindow, HandlerThatThrowsLeavesNoDispatchOpen)
{
    bool gone = false;
    auto* w = new Fails(gone);
    ASSERT_TRUE(w->Create());
    // The exception has to travel through SendMessage back to the caller, and the dispatch state
    // must be undone on the way.
    EXPECT_THROW(SendMessage(w->HWindow, WM_USER, 0, 0), std::runtime_error);
    EXPECT_FALSE(InSendMessage());
    // If the failed dispatch still counted as open, the deletion would be put off and gone would
    // stay false. The object is deleted in this call, so w must not be used afterwards.
    w->ShutDownWindow();
    EXPECT_TRUE(gone);
}

TEST(OwlWindow, StatusSetByTheProgramSurvivesTheLoop)
{
    App app;
    app.InitInstance();
    app.Status = -1;
    // The quit message is queued before the loop starts, so the loop ends without waiting. Its
    // exit code 0 must not replace the -1 in Status.
    PostQuitMessage(0);
    app.MessageLoop();
    EXPECT_EQ(app.Status, -1);
}

class Scrolled : public TWindow {
public:
    Scrolled() : TWindow(nullptr, "Scrolled")
    {
        Attr.Style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL;
        Attr.X = Attr.Y = 0;
        Attr.W = 300;
        Attr.H = 200;
        // One unit is one pixel each way, with ranges of 1000 across and 500 down. A line then
        // moves by 5 units.
        Scroller = new TScroller(this, 1, 1, 1000, 500);
        Scroller->XLine = Scroller->YLine = 5;
        Scroller->AutoMode = FALSE;
    }
};

TEST(OwlScroller, ScrollsClampsAndKeepsTheBarsInStep)
{
    Scrolled w;
    ASSERT_TRUE(w.Create());
    // The parent's window already exists, so the child is created by hand. Its Y is changed to 50
    // before that, because the attributes are read on creation.
    auto* child = new ChildWindow(&w, 5);
    child->Attr.Y = 50;
    ASSERT_TRUE(child->Create());
    HWND icon = child->HWindow;
    TScroller& s = *w.Scroller;
    int lo = 0, hi = 0;
    GetScrollRange(w.HWindow, SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 1000);
    // Each row gives a message and the position expected after it. The rows build on one another,
    // so their order matters. The second SB_LINEUP stays at 0, and SB_PAGEDOWN at 500 stays at the
    // end of the range.
    const struct {
        UINT msg;
        WORD code;
        int thumb;
        long x, y;
    } steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, 0, 5},
        {WM_HSCROLL, SB_LINEDOWN, 0, 5, 5},
        {WM_VSCROLL, SB_LINEUP, 0, 5, 0},
        {WM_VSCROLL, SB_LINEUP, 0, 5, 0},
        {WM_HSCROLL, SB_THUMBTRACK, 300, 300, 0},
        {WM_VSCROLL, SB_BOTTOM, 0, 300, 500},
        {WM_VSCROLL, SB_PAGEDOWN, 0, 300, 500},
        {WM_HSCROLL, SB_TOP, 0, 0, 500},
    };
    for (const auto& step : steps) {
        // The thumb position travels in the high word beside the scroll code, and only the
        // SB_THUMBTRACK row makes use of it.
        SendMessage(w.HWindow, step.msg, MAKELONG(step.code, static_cast<WORD>(step.thumb)), 0);
        EXPECT_EQ(s.XPos, step.x);
        EXPECT_EQ(s.YPos, step.y);
    }
    EXPECT_EQ(GetScrollPos(w.HWindow, SB_VERT), 500);
    EXPECT_EQ(GetScrollPos(w.HWindow, SB_HORZ), 0);
    RECT r;
    GetWindowRect(icon, &r);
    // The rectangle is in screen coordinates and has to be turned into the parent's client
    // coordinates. With YPos at 500 the child that began at 50 is now at -450.
    POINT p{r.left, r.top};
    ScreenToClient(w.HWindow, &p);
    EXPECT_EQ(p.y, 50 - 500) << "children move with the contents";
    s.SetRange(100, 100);
    // The vertical position was 500 and the new range ends at 100.
    EXPECT_EQ(s.YPos, 100) << "a smaller range pulls the position in";
    s.SetRange(100000, 10);
    // The end of the range maps to the largest 16-bit bar value, and the next line maps that value
    // back to 100000.
    EXPECT_EQ(s.XScrollValue(100000), 32767) << "large ranges are scaled to 16 bits";
    EXPECT_EQ(s.XRangeValue(32767), 100000);
}

} // namespace
