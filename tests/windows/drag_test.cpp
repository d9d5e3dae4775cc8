// Drag-and-drop through the platform's real input path: moving and copying
// between windows and inside one, drops on folders, services and icons that
// take nothing, and drags that end nowhere.
#include "core/dtmsgs.h"
#include "tests/windows/window_world.h"

namespace {

// A service that keeps what was dropped on it.
class KeepingService : public cvServiceIcon {
public:
    KeepingService() : cvServiceIcon(nullptr, cvFolderIcon::GtNextDtlId(), "CVDSKTOP", "Printer", CM_PRINT) {}
    int ReceiveDrops(HWND window, const cvDropList& items) override
    {
        dragWindow = window;
        for (const cvDroppedItem& item : items)
            received.emplace_back(item.object->GtIconText());
        return 0;
    }
    int GtDoesConsume() override { return consumes; }
    HWND dragWindow = nullptr;
    std::vector<std::string> received;
    int consumes = 0;
};

class DragTest : public WindowWorld {
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        main->StLastOpenPos(POINT{0, 0});
        main->StLastOpenSize(POINT{500, 400});
    }
    // Opens the main window and the window of sub, side by side.
    void OpenBoth(cvFolderIcon* sub)
    {
        m = OpenMain();
        s = OpenFolder(m, sub);
    }
    // A screen point in the client area of a window.
    static POINT OnScreen(cvIconWindow* w, POINT client)
    {
        ClientToScreen(w->HWindow, &client);
        return client;
    }
    cvWindow* m = nullptr;
    cvWindow* s = nullptr;
};

TEST_F(DragTest, ADragToAnotherWindowMovesAndCtrlCopies)
{
    main->AddFolderDetail(10, 10, Document("memo"));
    main->AddFolderDetail(110, 10, Document("brief"));
    cvFolderIcon* sub = SubFolder(*main, "Sub", 210, 10, {520, 0});
    OpenBoth(sub);

    // The grab point (10, 10) of the icon at (10, 10) lands on (200, 150):
    // the icon keeps its distance from the pointer.
    Drag(IconAt(m, 0), OnScreen(s, {200, 150}));
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"brief", "Sub"}));
    ASSERT_EQ(Names(*sub), (std::vector<std::string>{"memo"}));
    EXPECT_EQ(sub->GtFolderDetail(0)->x, 190);
    EXPECT_EQ(sub->GtFolderDetail(0)->y, 140);
    EXPECT_EQ(Selected(s), (std::vector<std::string>{"memo"}));
    EXPECT_EQ(cvIconWindow::lastfocuson, s->HWindow);
    EXPECT_EQ(cvDropIcon::PdDragRunning(), false);

    // Ctrl: a copy arrives and the original shows again, selected.
    cvVisibleIcon* brief = m->IconOf(main->GtDetailIcon(0));
    ASSERT_NE(brief, nullptr);
    Drag(brief, OnScreen(s, {300, 40}), Qt::ControlModifier);
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"brief", "Sub"}));
    EXPECT_EQ(Names(*sub), (std::vector<std::string>{"brief", "memo"}));
    EXPECT_TRUE(IsWindowVisible(brief->HWindow));
    EXPECT_EQ(brief->GtIconDisplayMode() & cvModeHiddenMask, 0);
    EXPECT_NE(sub->GtDetailIcon(0), main->GtDetailIcon(0));
}

TEST_F(DragTest, ADragInsideOneWindowMovesTheSelectionAndCtrlCopiesBesideIt)
{
    main->AddFolderDetail(10, 10, Document("a"));
    main->AddFolderDetail(110, 10, Document("b"));
    m = OpenMain();
    Click(IconAt(m, 0)->HWindow, {5, 5});
    Click(IconAt(m, 1)->HWindow, {5, 5}, Qt::ShiftModifier);
    Drag(IconAt(m, 0), OnScreen(m, {20 + 50, 20 + 100}));
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(main->GtFolderDetail(0)->x, 60);
    EXPECT_EQ(main->GtFolderDetail(0)->y, 110);
    EXPECT_EQ(main->GtFolderDetail(1)->x, 160);
    EXPECT_EQ(ClientPos(m->IconOf(main->GtDetailIcon(0))).y, 110);
    EXPECT_EQ(Selected(m), (std::vector<std::string>{"a", "b"}));

    cvCommonIcon* a = main->GtDetailIcon(0);
    Click(m->IconOf(main->GtDetailIcon(1))->HWindow, {5, 5}, Qt::ShiftModifier);  // b leaves
    Drag(m->IconOf(a), OnScreen(m, {70 + 200, 120}), Qt::ControlModifier);
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(main->GtFolderDetail(2)->x, 260);
    EXPECT_EQ(m->IconOf(a)->GtIconDisplayMode(), cvModeNormal);
    ASSERT_EQ(Selected(m).size(), 1u);
    EXPECT_NE(m->GtSelection().GtDetail(0)->icon->GtObject(), a);
}

TEST_F(DragTest, ADropOnAServiceReachesItsReceiveDropsAndTheDocumentsStay)
{
    auto* service = new KeepingService;
    main->AddFolderDetail(300, 10, service);
    main->AddFolderDetail(10, 10, Document("memo"));
    main->AddFolderDetail(10, 110, Document("brief"));
    m = OpenMain();
    Click(m->IconOf(main->GtDetailIcon(0))->HWindow, {5, 5});
    Click(m->IconOf(main->GtDetailIcon(2))->HWindow, {5, 5}, Qt::ShiftModifier);
    Drag(m->IconOf(main->GtDetailIcon(0)), OnScreen(m, {320, 30}));
    EXPECT_EQ(service->received, (std::vector<std::string>{"memo", "brief"}));
    EXPECT_EQ(service->dragWindow, m->HWindow);
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"memo", "Printer", "brief"}));
    for (int i : {0, 2})
        EXPECT_TRUE(IsWindowVisible(m->IconOf(main->GtDetailIcon(i))->HWindow));

    // Opening a service with documents selected drops them on it.
    service->received.clear();
    Click(m->IconOf(service)->HWindow, {5, 5}, Qt::ShiftModifier);
    SendMessage(m->HWindow, CM_OPEN, 0, 0);
    EXPECT_EQ(service->received, (std::vector<std::string>{"memo", "brief"}));
}

TEST_F(DragTest, AServiceThatConsumesTakesDocumentsButNotAFolderShownInAWindow)
{
    auto* service = new KeepingService;
    service->consumes = 1;
    main->AddFolderDetail(300, 10, service);
    main->AddFolderDetail(10, 10, Document("memo"));
    cvFolderIcon* open = SubFolder(*main, "Open", 10, 110, {520, 0});
    OpenBoth(open);
    Click(IconAt(m, 0)->HWindow, {5, 5});
    Click(IconAt(m, 2)->HWindow, {5, 5}, Qt::ShiftModifier);
    Drag(IconAt(m, 0), OnScreen(m, {320, 30}));
    EXPECT_EQ(service->received, (std::vector<std::string>{"memo", "Open"}));
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"Printer", "Open"}));
    EXPECT_EQ(s->GtFolder(), open);
    EXPECT_TRUE(IsWindowVisible(m->IconOf(open)->HWindow));
}

TEST_F(DragTest, DropsOnIconsThatTakeNothingOrOnTheFolderItselfRestore)
{
    main->AddFolderDetail(10, 10, Document("memo"));
    main->AddFolderDetail(200, 10, Document("other"));
    cvFolderIcon* sub = SubFolder(*main, "Sub", 10, 150, {520, 0});
    sub->AddFolderDetail(10, 10, Document("inner"));
    OpenBoth(sub);
    Drag(IconAt(m, 0), OnScreen(m, {220, 30}));
    ASSERT_EQ(desk.boxes.size(), 1u);
    EXPECT_EQ(desk.boxes[0].caption + "/" + desk.boxes[0].text, "3035/3036");
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"memo", "other", "Sub"}));
    EXPECT_TRUE(IsWindowVisible(IconAt(m, 0)->HWindow));

    // Out of the sub-folder's window onto that folder's own icon: cancelled.
    Drag(IconAt(s, 0), OnScreen(m, {20, 160}));
    EXPECT_EQ(Names(*sub), (std::vector<std::string>{"inner"}));
    EXPECT_TRUE(IsWindowVisible(IconAt(s, 0)->HWindow));

    // Released where no desktop window is: everything as it was.
    Drag(IconAt(s, 0), POINT{700, 500});
    EXPECT_EQ(Names(*sub), (std::vector<std::string>{"inner"}));
    EXPECT_TRUE(IsWindowVisible(IconAt(s, 0)->HWindow));
    EXPECT_EQ(cvDropIcon::PdDragRunning(), false);
}

TEST_F(DragTest, AFolderDraggedIntoItsOwnWindowStaysAndTheOthersArrive)
{
    main->AddFolderDetail(10, 10, Document("memo"));
    cvFolderIcon* sub = SubFolder(*main, "Sub", 110, 10, {520, 0});
    cvFolderIcon* inner = SubFolder(*sub, "Inner", 10, 10, {600, 300});
    OpenBoth(sub);
    cvWindow* in = OpenFolder(s, inner);
    Click(IconAt(m, 0)->HWindow, {5, 5});
    Click(IconAt(m, 1)->HWindow, {5, 5}, Qt::ShiftModifier);
    // Onto the window of a folder inside the dragged one.
    Drag(IconAt(m, 0), OnScreen(in, {150, 150}));
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"Sub"}));
    EXPECT_EQ(Names(*inner), (std::vector<std::string>{"memo"}));
    EXPECT_TRUE(Selected(m).empty());
    EXPECT_TRUE(IsWindowVisible(IconAt(m, 0)->HWindow));
}

TEST_F(DragTest, MovingAFolderTakesItsContentsAndItsWindowFollows)
{
    cvFolderIcon* a = SubFolder(*main, "A", 10, 10, {520, 0});
    cvFolderIcon* b = SubFolder(*main, "B", 110, 10, {520, 300});
    a->AddFolderDetail(10, 10, Document("inside"));
    const std::int32_t number = a->GtFolderNum();
    m = OpenMain();
    cvWindow* wa = OpenFolder(m, a);
    // A onto B's closed icon: A goes into B with its number and contents,
    // and A's window now shows the moved folder.
    Drag(IconAt(m, 0), OnScreen(m, {130, 30}));
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"B"}));
    ASSERT_EQ(Names(*b), (std::vector<std::string>{"A"}));
    auto* moved = static_cast<cvFolderIcon*>(b->GtDetailIcon(0));
    EXPECT_EQ(moved->GtFolderNum(), number);
    EXPECT_EQ(Names(*moved), (std::vector<std::string>{"inside"}));
    EXPECT_EQ(wa->GtFolder(), moved);
    EXPECT_EQ(cvFolderIcon::FolderOnParentNumber(number), b->GtFolderNum());
    InvalidateRect(IconAt(wa, 0)->HWindow, nullptr, TRUE);
    UpdateWindow(IconAt(wa, 0)->HWindow);  // paints with the new folder's colour
}

} // namespace
