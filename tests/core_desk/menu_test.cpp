// The menu bar built from the "COMMANDS" resource by the user's rights.
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/resetstate.h"
#include "core/menuitem.h"
#include "dms/cvserv.h"
#include "platform/win/files.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "tests/core_global/desk_world.h"

#include "tests/support/menu_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The program's own menu resources, compiled as the build compiles them.
void RegisterCommands()
{
    static const std::string blob = [] {
        const std::string script = std::string(PD_FIXTURES_DIR) + "/../../resources/commands.rc";
        const std::string out = std::filesystem::temp_directory_path() / "commands_test.res";
        const std::string command = std::string(PD_BIN_DIR) + "/pdrc --blob -I " + PD_FIXTURES_DIR + "/../.. " + script + " " + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_TRUE(PdRegisterResources(blob.data(), blob.size()));
}


class DesktopMenu : public ::testing::Test {
protected:
    DesktopMenu() : world(3700)
    {
        PdResetDesktopState();
        cvServices::CurrentDataset.StTextStr("MAIN");
        RegisterCommands();
        cvGlobal::groupaccess = cvText(std::string(20, '\xFF').data(), 20);
    }
    ~DesktopMenu() override
    {
        PdResetDesktopState();
    }
    // Takes the rights of the given commands away.
    static void Deny(std::initializer_list<int> commands)
    {
        std::string bits(cvGlobal::groupaccess.GtTextPtr(), 20);
        for (int command : commands) {
            const int right = command - 1124;
            bits[(right - 1) / 8] = static_cast<char>(bits[(right - 1) / 8] & ~(0x80 >> ((right - 1) % 8)));
        }
        cvGlobal::groupaccess = cvText(bits.data(), 20);
    }
    static std::string Bar()
    {
        cvGlobalMenu::cvReadMenu(HFILE_ERROR);
        return cvGlobal::desktopmenu != nullptr ? MenuListing(cvGlobal::desktopmenu) : "<none>";
    }

    DeskWorld world;
};

const std::string fullBar =
    "200[201[114 116 117 118 119] 202[102 103 104 105] - 106 109 110 - 112 - 113] "
    "203[120 121 122 123 - 124] 204[130 131 132 - 133 134 135 - 136] 205[141 142 143 - 144 145] "
    "206[150 151 - 154 - 155] 207[160 161 - 163 165] 208[170 171 172 173 174 175] 209[180 182 - 183]";

TEST_F(DesktopMenu, ArrayListsTheResourceDepthFirst)
{
    cvGlobalMenu::GtDefaultMenu();
    const cvMenuArray& a = cvGlobalMenu::menuarray;
    ASSERT_GT(a.getItemsInContainer(), 2);
    // The root, then File and its first popup, numbered 0 and 1.
    EXPECT_EQ(a.GtItem(0)->GtItemType(), 'P');
    EXPECT_EQ(static_cast<cvMenuPopup*>(a.GtItem(0))->GtPopupNumber(), 0);
    EXPECT_EQ(static_cast<cvMenuPopup*>(a.GtItem(1))->GtPopupNumber(), 0);
    EXPECT_EQ(static_cast<cvMenuPopup*>(a.GtItem(2))->GtPopupNumber(), 1);
    EXPECT_EQ(static_cast<cvMenuChoice*>(a.GtItem(3))->GtCommandId(), CM_CREATEPROFILE);
    int popups = 0, ends = 0;
    for (int i = 0; i < a.getItemsInContainer(); ++i) {
        EXPECT_EQ(a.GtItem(i)->GtOrder(), i + 1);
        popups += a.GtItem(i)->GtItemType() == 'P';
        ends += a.GtItem(i)->GtItemType() == 'E';
    }
    EXPECT_EQ(popups, 11);  // the root and ten popups
    EXPECT_EQ(ends, 12);    // one per popup and one more
    EXPECT_EQ(a.GtItem(a.getItemsInContainer() - 1)->GtItemType(), 'E');
}

TEST_F(DesktopMenu, BarFollowsRights)
{
    EXPECT_EQ(Bar(), fullBar);

    // Print goes: the separators around it become one.
    Deny({CM_PRINT});
    EXPECT_EQ(MenuListing(GetSubMenu((Bar(), cvGlobal::desktopmenu), 0)), "201[114 116 117 118 119] 202[102 103 104 105] - 106 109 110 - 113");

    // Exit goes too: no separator is left last.
    Deny({CM_EXIT});
    EXPECT_EQ(MenuListing(GetSubMenu((Bar(), cvGlobal::desktopmenu), 0)), "201[114 116 117 118 119] 202[102 103 104 105] - 106 109 110");

    // No Profile command: no Profile popup.
    Deny({CM_PROFILEADD, CM_PROFILECHANGE, CM_PROFILEDELETE, CM_PROFILECOPY, CM_GOTOPROFILE});
    const std::string bar = Bar();
    EXPECT_EQ(bar.find("203["), std::string::npos) << bar;
    EXPECT_EQ(bar.find("204[130"), bar.find("] 204[") + 2) << bar;

    // The whole New popup gone, and the separator after it stays only
    // because New Document is still before it.
    Deny({CM_NEWSEARCH, CM_NEWFOLDER, CM_NEWSERVICE, CM_NEWAPPLICATION});
    EXPECT_EQ(MenuListing(GetSubMenu((Bar(), cvGlobal::desktopmenu), 0)), "201[114 116 117 118 119] - 106 109 110");
}

TEST_F(DesktopMenu, NoRightsNoItems)
{
    cvGlobal::groupaccess = cvText();
    EXPECT_EQ(Bar(), "");
    // The all-datasets view grants all but the access rights command.
    cvServices::CurrentDataset.StTextStr("***");
    const std::string bar = Bar();
    EXPECT_EQ(bar.find("163"), std::string::npos);
    EXPECT_NE(bar.find("207[160 161 - 165]"), std::string::npos) << bar;
}

TEST_F(DesktopMenu, MenuFileAndArrayRecords)
{
    TempDrives& drives = world.drives;
    const std::string path = "C:\\MENU.MNU";
    cvGlobal::menuison = 0;
    cvGlobal::custommenu = 0;
    HFILE f = _lcreat(path.c_str(), 0);
    ASSERT_EQ(cvGlobalMenu::cvSaveMenu(f), 0);
    _lclose(f);
    EXPECT_EQ(drives.readFile("MENU.MNU"), std::string(4, '\0'));
    EXPECT_EQ(cvGlobalMenu::cvSaveMenu(HFILE_ERROR), -1);

    // One word only: the menu is on, the custom flag falls back to 0.
    drives.writeFile("MENU.MNU", std::string("\x01\x00", 2));
    cvGlobal::custommenu = 1;
    f = _lopen(path.c_str(), READ);
    cvGlobalMenu::cvReadMenu(f);
    _lclose(f);
    EXPECT_EQ(cvGlobal::menuison, 1);
    EXPECT_EQ(cvGlobal::custommenu, 0);
    ASSERT_NE(cvGlobal::desktopmenu, nullptr);

    // A custom menu with fewer than three items switches the bar off.
    drives.writeFile("MENU.MNU", std::string("\x01\x00\x01\x00", 4));
    cvGlobalMenu::menuarray.flush(TShouldDelete::Delete);
    f = _lopen(path.c_str(), READ);
    cvGlobalMenu::cvReadMenu(f);
    _lclose(f);
    EXPECT_EQ(cvGlobal::menuison, 0);
    EXPECT_EQ(cvGlobal::desktopmenu, nullptr);

    // The array's own record reads back item by item; damage is refused.
    cvGlobalMenu::GtDefaultMenu();
    f = _lcreat("C:\\ARRAY.BIN", 0);
    ASSERT_EQ(cvGlobalMenu::menuarray.cvSave(f), 0);
    _lclose(f);
    const std::string record = drives.readFile("ARRAY.BIN");
    cvMenuArray back;
    f = _lopen("C:\\ARRAY.BIN", READ);
    ASSERT_EQ(back.cvRead(f), 0);
    _lclose(f);
    ASSERT_EQ(back.getItemsInContainer(), cvGlobalMenu::menuarray.getItemsInContainer());
    for (int i = 0; i < back.getItemsInContainer(); ++i)
        EXPECT_EQ(back.GtItem(i)->GtItemType(), cvGlobalMenu::menuarray.GtItem(i)->GtItemType());
    for (const std::string& bad : {record.substr(0, record.size() - 1), record.substr(0, 1),
                                   record.substr(0, 2) + "X" + record.substr(3)}) {
        drives.writeFile("ARRAY.BIN", bad);
        f = _lopen("C:\\ARRAY.BIN", READ);
        EXPECT_EQ(back.cvRead(f), -1);
        _lclose(f);
        EXPECT_EQ(back.getItemsInContainer(), 0);
    }
}

}  // namespace
