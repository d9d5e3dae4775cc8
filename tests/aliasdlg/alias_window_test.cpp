// The alias list window: making a list, filling it by drops, saving it into
// the shared directory, the folders attached to it on this desktop and on
// another user's, the rights of owners and managers, and two desktops
// saving one list at once.
#include "alias/aliasdlg.h"
#include "alias/aliassync.h"
#include "tests/aliasdlg/alias_window_world.h"

#include <filesystem>
#include <fstream>

namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;

class AliasWindow : public AliasWindowWorld {
protected:
    // Open and Save as as their dialogs end (the dialogs are tested on
    // their own).
    static void Open(cvAliasWindow& window, const char* list)
    {
        window.OpenList(list);
        PumpMessages();
    }
    static void SaveAs(cvAliasWindow& window, const char* name)
    {
        window.SaveListAs(window.GtOwner().GtTextPtr(), name);
        PumpMessages();
    }
    void SelectAll(cvAliasWindow& window)
    {
        for (int i = 0; i < window.GtFolder()->GtNumFldrDtls(); ++i)
            window.SelectAnIcon(window.IconOf(window.GtFolder()->GtDetailIcon(i)), 0, 0);
    }
    // Whether a menu item of the window is enabled after WM_INITMENU.
    static bool Enabled(cvAliasWindow& window, UINT id)
    {
        HMENU bar = GetMenu(window.HWindow);
        SendMessage(window.HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
};

TEST_F(AliasWindow, ListMadeAttachedFilledAndShownByItsFolder)
{
    auto* shared = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "Shared",
                                    cvFolderIcon::GtNextFolderNum(), POINT{77, 69}, cvDefaultFolderColor);
    main->AddWindowDtl(shared, 0, -1, -1, 0, 0);

    cvAliasWindow* window = OpenAliasWindow();
    ASSERT_NE(window, nullptr);
    char caption[128] = {};
    GetWindowText(window->HWindow, caption, sizeof caption);
    EXPECT_STREQ(caption, "1560 : 1561");
    EXPECT_FALSE(Enabled(*window, CM_ALIASSAVE));
    SaveAs(*window, "team.als");
    EXPECT_TRUE(Enabled(*window, CM_ALIASSAVE));
    EXPECT_TRUE(DeskFileExists("TEAM.ALS"));
    GetWindowText(window->HWindow, caption, sizeof caption);
    EXPECT_STREQ(caption, "1560 : team.als");

    // The list closed, the folder's properties attach the folder to it,
    // and the list is opened again.
    AliasCommand(*window, CM_ALIASEXIT);
    driver.Then([](HWND d) {
        const int at = static_cast<int>(SendDlgItemMessage(d, IDC_FLDRSHARE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                           reinterpret_cast<LPARAM>("TEAM.ALS")));
        ASSERT_GE(at, 0);
        DialogDriver::SelectInList(d, IDC_FLDRSHARE, at, true);
        DialogDriver::Click(d, IDOK);
    });
    EXPECT_EQ(shared->IconProperties(), 0);
    ASSERT_NE(shared->GtAliasName(), nullptr);
    EXPECT_STREQ(shared->GtAliasName(), "TEAM.ALS");
    SetActiveWindow(main->HWindow);
    PumpMessages();
    window = OpenAliasWindow();
    ASSERT_NE(window, nullptr);
    Open(*window, "team.als");

    // Two documents and the folder dragged in: the folder is refused, the
    // documents become entries, and the main folder keeps its own.
    const int before = cvGlobal::MainFolder->GtNumFldrDtls();
    Drop(*window, {"doc0", "doc1", "Shared"});
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1605", "1606"}}));
    EXPECT_EQ(Captions(*window->GtFolder()), (std::vector<std::string>{"doc0", "doc1"}));
    EXPECT_EQ(cvGlobal::MainFolder->GtNumFldrDtls(), before);
    EXPECT_EQ(window->GtChanged(), 1);
    EXPECT_TRUE(Captions(*shared).empty());

    main->CreateChild(shared);
    PumpMessages();
    auto* sharedWindow = dynamic_cast<cvIconWindow*>(TWindow::FromHandle(cvFolderIcon::AlreadyOpenAs(shared->GtFolderNum())));
    ASSERT_NE(sharedWindow, nullptr);
    AliasCommand(*window, CM_ALIASSAVE);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1610", "1612"}}));
    const ListFile file = ReadList("TEAM.ALS");
    EXPECT_EQ(file.names, (std::vector<std::string>{"doc0", "doc1"}));
    EXPECT_EQ(file.ids, (std::vector<int>{-2, -1}));
    EXPECT_EQ(file.nextid, -3);
    EXPECT_EQ(file.owner, "CLERK");
    // The attached folder shows the entries at once, as alias objects in
    // its open window.
    ASSERT_EQ(Captions(*shared), (std::vector<std::string>{"doc0", "doc1"}));
    for (int i = 0; i < shared->GtNumFldrDtls(); ++i) {
        const cvCommonIcon* alias = shared->GtDetailIcon(i);
        EXPECT_TRUE(const_cast<cvCommonIcon*>(alias)->GtIsIconAlias());
        EXPECT_NE(sharedWindow->IconOf(alias), nullptr);
    }

    // An entry deleted from the list goes from the folder at the next save.
    window->DeselectAnIcon(nullptr, 1);
    window->SelectAnIcon(window->IconOf(window->GtFolder()->GtDetailIcon(0)), 0, 0);
    AliasCommand(*window, CM_REMOVE);
    AliasCommand(*window, CM_ALIASSAVE);
    EXPECT_EQ(Captions(*shared).size(), 1u);
    EXPECT_EQ(ReadList("TEAM.ALS").names, Captions(*shared));
}

TEST_F(AliasWindow, AnotherUsersFolderShowsTheEntryAtItsNextRead)
{
    // BOB's desktop: a folder attached to the list, saved before the list
    // got its entry.
    main->ShutDownWindow();
    main = nullptr;
    PumpMessages();
    DeskFilesWorld::ResetDesktop();
    BecomeUser("bob");
    cvGlobal::UserCode.StTextStr("BOB");
    std::filesystem::create_directories(w.world.drives.hostPath("DESKDATA/BOB"));
    std::filesystem::create_directories(w.echoRoot + "/ECHO/BOB");
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    DeskFilesWorld::AddFolder("Team")->StAliasName("TEAM.ALS");
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    DeskFilesWorld::ResetDesktop();

    // CLERK makes the list with one document through the window.
    BecomeUser(DeskFilesWorld::login);
    cvGlobal::UserCode.StTextStr("CLERK");
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    cvGlobal::MainFolder->AddFolderDetail(10, 10, new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON",
                                                                     "Minutes", numbers[1], "TEXT", "MAIN"));
    main = new cvWindow(nullptr, const_cast<LPSTR>("Main"), cvGlobal::MainFolder);
    ASSERT_TRUE(main->Create());
    PumpMessages();
    cvAliasWindow* window = OpenAliasWindow();
    ASSERT_NE(window, nullptr);
    Drop(*window, {"Minutes"});
    SaveAs(*window, "team.als");
    EXPECT_TRUE(TakeBoxes().empty());
    main->ShutDownWindow();
    main = nullptr;
    PumpMessages();

    // BOB starts again.
    DeskFilesWorld::ResetDesktop();
    BecomeUser("bob");
    cvGlobal::UserCode.StTextStr("BOB");
    ASSERT_EQ(cvDiskIO().cvReadAll(0), 0);
    cvFolderIcon* team = cvFindAttachedFolder("team.als");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(Captions(*team), (std::vector<std::string>{"Minutes"}));
    EXPECT_EQ(team->GtDetailIcon(0)->GtAliasId(), 1);
}

TEST_F(AliasWindow, ManagersDoOnlyWhatTheirRightsAllow)
{
    WriteList("TEAM.ALS", "OWNER", {cvManagerDetail("CLERK", 1, 0, 0)}, {0});
    cvAliasWindow* window = OpenAliasWindow();
    ASSERT_NE(window, nullptr);

    Open(*window, "team.als");
    ASSERT_STREQ(window->GtListName().GtTextPtr(), "team.als");
    ASSERT_EQ(Captions(*window->GtFolder()), (std::vector<std::string>{"doc0"}));

    // Create only: adding works; changing and removing are refused and
    // greyed, and so are Save as and the managers.
    Drop(*window, {"doc1"});
    EXPECT_EQ(Captions(*window->GtFolder()), (std::vector<std::string>{"doc0", "doc1"}));
    SelectAll(*window);
    EXPECT_FALSE(Enabled(*window, CM_PROPERTIES));
    EXPECT_FALSE(Enabled(*window, CM_REMOVE));
    EXPECT_FALSE(Enabled(*window, CM_ALIASMANAGERS));
    EXPECT_TRUE(Enabled(*window, CM_ALIASSAVE));
    AliasCommand(*window, CM_REMOVE);
    AliasCommand(*window, CM_PROPERTIES);
    EXPECT_EQ(Captions(*window->GtFolder()), (std::vector<std::string>{"doc0", "doc1"}));
    AliasCommand(*window, CM_ALIASSAVE);
    EXPECT_EQ(ReadList("TEAM.ALS").names, (std::vector<std::string>{"doc0", "doc1"}));
    EXPECT_EQ(ReadList("TEAM.ALS").owner, "OWNER");

    // Without the create right a drop is refused.
    WriteList("LOOK.ALS", "OWNER", {cvManagerDetail("CLERK", 0, 1, 0)}, {0});
    TakeBoxes();
    Open(*window, "look.als");
    Drop(*window, {"doc1"});
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1575", "1576"}}));
    EXPECT_EQ(Captions(*window->GtFolder()), (std::vector<std::string>{"doc0"}));
    EXPECT_EQ(window->GtChanged(), 0);
}

TEST_F(AliasWindow, TwoDesktopsSavingOneListKeepBothChanges)
{
    WriteList("TEAM.ALS", "CLERK", {cvManagerDetail("BOB", 1, 1, 1)}, {0, 1});
    cvAliasWindow* mine = OpenAliasWindow();
    ASSERT_NE(mine, nullptr);
    Open(*mine, "team.als");
    BecomeUser("bob");
    cvAliasWindow* bobs = OpenAliasWindow();
    ASSERT_NE(bobs, nullptr);
    Open(*bobs, "team.als");
    ASSERT_EQ(Captions(*bobs->GtFolder()), (std::vector<std::string>{"doc0", "doc1"}));

    // CLERK adds doc2; BOB adds doc2 too and removes doc0.
    Drop(*mine, {"doc2"});
    Drop(*bobs, {"doc2"});
    for (int i = 0; i < bobs->GtFolder()->GtNumFldrDtls(); ++i)
        if (std::string(bobs->GtFolder()->GtDetailIcon(i)->GtIconText()) == "doc0")
            bobs->SelectAnIcon(bobs->IconOf(bobs->GtFolder()->GtDetailIcon(i)), 1, 0);
    AliasCommand(*bobs, CM_REMOVE);

    AliasCommand(*mine, CM_ALIASSAVE);
    AliasCommand(*bobs, CM_ALIASSAVE);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1610", "1612"}, {"1610", "1612"}}));
    ListFile file = ReadList("TEAM.ALS");
    EXPECT_EQ(file.names, (std::vector<std::string>{"doc1", "doc2", "doc2"}));
    EXPECT_EQ(file.ids, (std::vector<int>{-4, -3, -2}));
    EXPECT_EQ(file.nextid, -5);
    // The later writer sees the earlier one's change at once.
    EXPECT_EQ(Captions(*bobs->GtFolder()), file.names);

    // CLERK saving again does not bring back what BOB removed.
    mine->SelectAnIcon(mine->IconOf(mine->GtFolder()->GtDetailIcon(0)), 1, 0);
    AliasCommand(*mine, CM_ALIASSAVE);
    file = ReadList("TEAM.ALS");
    EXPECT_EQ(file.names, (std::vector<std::string>{"doc1", "doc2", "doc2"}));
    EXPECT_EQ(Captions(*mine->GtFolder()), file.names);
}

TEST_F(AliasWindow, ASaveWaitsForAnotherDesktopsLock)
{
    WriteList("TEAM.ALS", "CLERK", {}, {0});
    const std::string before = w.world.drives.readFile("DESKDATA/TEAM.ALS");
    cvAliasWindow* window = OpenAliasWindow();
    ASSERT_NE(window, nullptr);
    Open(*window, "team.als");
    Drop(*window, {"doc1"});

    const auto lockTakenAt = [this](std::int32_t when) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(when) >> (8 * i)) & 0xFF);
        w.world.drives.writeFile("DESKDATA/TEAM.LCK", bytes);
    };
    // A lock just taken by another desktop: nothing is written, the change
    // stays here.
    lockTakenAt(static_cast<std::int32_t>(std::time(nullptr)));
    AliasCommand(*window, CM_ALIASSAVE);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1610", "1613"}}));
    EXPECT_EQ(w.world.drives.readFile("DESKDATA/TEAM.ALS"), before);
    EXPECT_EQ(window->GtChanged(), 1);

    // A lock left by a desktop that stopped long ago is taken over.
    lockTakenAt(static_cast<std::int32_t>(std::time(nullptr) - 2 * cvAliasLockStale));
    AliasCommand(*window, CM_ALIASSAVE);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1610", "1612"}}));
    EXPECT_EQ(ReadList("TEAM.ALS").names, (std::vector<std::string>{"doc0", "doc1"}));
    EXPECT_FALSE(DeskFileExists("TEAM.LCK"));
    EXPECT_FALSE(DeskFileExists("TEAM.ALT"));
}

TEST(AliasListNames, TypedNamesBecomeListNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"team", "team.als"}, {"team.lst", "team.als"}, {"Team.ALS", "Team.als"}, {"a.b.c", "a.als"}, {".als", ""},
        {"", ""}, {" x ", "x.als"}};
    for (auto [typed, name] : cases)
        EXPECT_EQ(cvAliasListNameOf(typed), name) << typed;
}

} // namespace
