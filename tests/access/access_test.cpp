// Group rights: their files, and the rights the current user gets.
#include "access/cvaccess.h"
#include "access/dtaccess.h"
#include "core/cvdiskio.h"
#include "platform/win/files.h"
#include "tests/core_desk/desk_files_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A rights string of these bytes (a 20-byte one keeps 19 and a terminator,
// as every text at its maximum does).
cvText Rights(const std::string& bytes)
{
    cvText t(nullptr, cvRightsLength);
    if (!bytes.empty())
        t.StTextStr(bytes.data(), static_cast<int>(bytes.size()));
    return t;
}

// Stores groups and default rights as the rights dialog does: through the
// temporary files.
void StoreRights(const std::vector<std::pair<std::string, std::string>>& groups, const std::string& defaults)
{
    cvAccessArray array;
    for (const auto& [code, rights] : groups)
        array.add(*new cvGroupAccess(cvText(code.c_str()), Rights(rights), 0));
    cvDiskIO io;
    const HFILE f = io.OpenAccessFile(0, 1);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(array.cvSave(f), 0);
    _lclose(f);
    ASSERT_EQ(io.StDefaultAccess(Rights(defaults)), 0);
    ASSERT_EQ(io.RenameAccessFiles(), 0);
}

class AccessRights : public ::testing::Test {
protected:
    DeskFilesWorld w;
};

TEST_F(AccessRights, GroupsFileRoundTripAndDamage)
{
    StoreRights({{"ZED", std::string(20, '\x11')}, {"CLRK", std::string(20, '\xF0')}, {"ADM", "\x80"}}, "");
    const std::string whole = w.world.drives.readFile("DESKDATA/DESKTOP.ACC");
    cvAccessArray read;
    HFILE f = cvDiskIO().OpenAccessFile(0, 0);
    read.cvRead(f);
    _lclose(f);
    ASSERT_EQ(read.getItemsInContainer(), 3);
    EXPECT_TRUE(read.GtGroup(0)->GtCode() == "ADM");  // sorted by code
    EXPECT_TRUE(read.GtGroup(2)->GtCode() == "ZED");
    EXPECT_EQ(read.FindGroup(cvText("CLRK"))->GtRights().GtTextStrLen(), 20);
    EXPECT_EQ(read.FindGroup(cvText("clrk")), nullptr);  // codes compare exactly

    // Cut anywhere: the groups before the damaged record stay, never more.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        w.world.drives.writeFile("DESKDATA/DESKTOP.ACC", whole.substr(0, size));
        f = cvDiskIO().OpenAccessFile(0, 0);
        read.cvRead(f);
        _lclose(f);
        EXPECT_LT(read.getItemsInContainer(), 3) << size;
        if (size < 2) {
            EXPECT_EQ(read.getItemsInContainer(), 0);
        }
    }
    // A rights string longer than 20 bytes is no rights string.
    std::string tooLong = whole.substr(0, 2);
    tooLong[0] = 1;
    tooLong += std::string("\x00\x00\x02\x00", 4) + std::string("A\0", 2);
    tooLong += std::string("\x15\x00\x15\x00", 4) + std::string(21, 'x');
    w.world.drives.writeFile("DESKDATA/DESKTOP.ACC", tooLong);
    f = cvDiskIO().OpenAccessFile(0, 0);
    read.cvRead(f);
    _lclose(f);
    EXPECT_EQ(read.getItemsInContainer(), 0);

    EXPECT_EQ(cvGroupAccess(cvText("X"), Rights("a"), 0).cvSave(0), -1);
    EXPECT_FALSE(cvGroupAccess(HFILE(0)).AmIValid());
}

TEST_F(AccessRights, CurrentUserGetsGroupThenDefaultThenNothing)
{
    // The group of the user's access code has rights of its own.
    StoreRights({{"CLRK", std::string("\x40") + std::string(19, '\0')}, {"OTHR", std::string(20, '\xFF')}},
                std::string(20, '\xFF'));
    EXPECT_FALSE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTEMP.DAC")));
    // A rename without its temporary file keeps the stored file.
    EXPECT_EQ(cvDiskIO().RenameAccessFiles(), -1);
    EXPECT_TRUE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTOP.ACC")));

    ReadUserInformation(0);
    EXPECT_EQ(cvGlobal::issysmgr, 0);
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(2));
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(3));

    // Not in the file: the default rights.
    StoreRights({{"OTHR", std::string("\x40")}}, std::string(20, '\xFF'));
    ReadUserInformation(0);
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(3));
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(130));

    // No defaults either: no right at all.
    std::filesystem::remove(w.world.drives.hostPath("DESKDATA/DESKTOP.DAC"));
    ReadUserInformation(0);
    EXPECT_EQ(cvGlobal::groupaccess.GtTextStrLen(), 1);
    for (int right : {1, 2, 63, 100, 130})
        EXPECT_FALSE(cvGlobal::DoIHaveAccess(right)) << right;
}

TEST_F(AccessRights, RightsRebuildTheMenu)
{
    cvGlobalMenu::menuarray.flush(TShouldDelete::Delete);
    cvGlobalMenu::menuarray.add(*new cvMenuPopup(1, 0));
    cvGlobalMenu::menuarray.add(*new cvMenuChoice(2, 1126));
    cvGlobalMenu::menuarray.add(*new cvMenuItem(3));
    cvGlobalMenu::menuarray.add(*new cvMenuItem(4));
    StoreRights({}, "\x20");  // right 3: command 1127 only
    ReadUserInformation(1);
    ASSERT_NE(cvGlobal::desktopmenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(cvGlobal::desktopmenu), 0);
    StoreRights({}, "\x40");  // right 2: command 1126
    ReadUserInformation(1);
    EXPECT_EQ(GetMenuItemCount(cvGlobal::desktopmenu), 1);
}

}  // namespace
