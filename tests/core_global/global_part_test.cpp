// The desktop of a user without files, and the global part of the desktop
// file.
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/resetstate.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "platform/win/files.h"
#include "tests/core_global/desk_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts that the default desktop takes from the string file: 1540 to 1544 are the images of format
// slots 0 to 4, in that order, and 1548 is the text of every format. An id not listed here yields
// its own number as text.
const std::map<int, std::string> defaultNames = {
    {1540, "DOCICON"}, {1541, "FOLDICON"}, {1542, "SRCHICON"}, {1543, "APPLICON"}, {1544, "CVDSKTOP"},
    {1548, "Caption"},
};

// The state under test is static and outlives a test, so it is reset on both sides. The
// destructor's reset runs before world is destroyed, while the string file and the drives are
// still there.
class GlobalPart : public ::testing::Test {
protected:
    GlobalPart() : world(3700, defaultNames) { Reset(); }
    ~GlobalPart() override { Reset(); }

    static void Reset() { PdResetDesktopState(); }

    DeskWorld world;
};

TEST_F(GlobalPart, DefaultDesktop)
{
    // Counters far from their starting values show that building the default desktop restarts the
    // numbering: the formats get ids 1 to 5, the main folder gets 6, and the next id is 7 rather
    // than something above 90.
    cvFolderIcon::StNextFolderNum(40);
    cvFolderIcon::StNextDtlId(90);
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    const char* images[] = {"DOCICON", "FOLDICON", "SRCHICON", "APPLICON", "CVDSKTOP"};
    for (int k = 0; k < cvGlobalVars::formatCount; ++k) {
        cvCommonIcon* format = cvGlobal::GetGlobalFormat(k);
        ASSERT_NE(format, nullptr) << k;
        EXPECT_STREQ(format->GtBmapDisk(), images[k]);
        EXPECT_STREQ(format->GtIconText(), "Caption");
        EXPECT_EQ(format->GtIconType(), 0);
        EXPECT_EQ(format->GtIconLookStatus(), cvOwnLook);
        EXPECT_EQ(format->GtDetailId(), k + 1);
        EXPECT_NE(format->GtFormatPtr(), nullptr);
    }
    cvFolderIcon* main = cvGlobal::cvGetMainFolder();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GtFolderNum(), 1);
    EXPECT_EQ(main->GtDetailId(), 6);
    EXPECT_STREQ(main->GtBmapDisk(), "FOLDICON");
    EXPECT_EQ(main->GtFolderSpace().x, 77);
    EXPECT_EQ(main->GtFolderSpace().y, 69);
    EXPECT_EQ(main->GtFolderColor(), 0x02000000u);
    // The main folder shares the format of slot 1, the folder look, instead of having one of its
    // own.
    EXPECT_EQ(main->GtFormatPtr(), cvGlobal::GetGlobalFormat(1)->GtFormatPtr());
    EXPECT_EQ(cvFolderIcon::GtNextFolderNum(), 2);
    EXPECT_EQ(cvFolderIcon::GtNextDtlId(), 7);

    // Built again, the first desktop goes away whole.
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    EXPECT_NE(cvGlobal::cvGetMainFolder(), nullptr);
    EXPECT_TRUE(world.boxes.empty());
}

TEST_F(GlobalPart, SaveAndReadBack)
{
    // The folders' contents go into the user directory of the desk data.
    world.drives.writeFile("DATA/ME/KEEP", "");
    cvGlobal::DeskDir.StTextStr("C:\\DATA\\");
    cvGlobal::UserCode.StTextStr("ME");
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    // The qualified call sets the text in the cvText base, the one GtIconText returns after the
    // read.
    cvGlobal::GetGlobalFormat(2)->cvText::StTextStr("Search look");
    cvGlobal::cvGetMainFolder()->StFolderSpace(POINT{90, 80});
    cvDesktopSettingFlags settings;
    settings.StConfirmRemove(0);
    settings.StCloseAllOnExit(1);

    HFILE f = _lcreat("C:\\DATA\\ME\\GLOBAL.BIN", 0);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(cvGlobal::cvSave(f), 0);
    _lclose(f);

    Reset();
    // Reading has to replace this 50: the counter ends at 7, one past the main folder's id 6.
    cvFolderIcon::StNextDtlId(50);
    f = _lopen("C:\\DATA\\ME\\GLOBAL.BIN", READ);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(cvGlobal::cvRead(f, nullptr), 0);
    _lclose(f);
    EXPECT_STREQ(cvGlobal::GetGlobalFormat(2)->GtIconText(), "Search look");
    EXPECT_STREQ(cvGlobal::GetGlobalFormat(4)->GtBmapDisk(), "CVDSKTOP");
    EXPECT_EQ(cvGlobal::GetGlobalFormat(4)->GtDetailId(), 5);
    ASSERT_NE(cvGlobal::cvGetMainFolder(), nullptr);
    EXPECT_EQ(cvGlobal::cvGetMainFolder()->GtFolderNum(), 1);
    EXPECT_EQ(cvGlobal::cvGetMainFolder()->GtDetailId(), 6);
    EXPECT_EQ(cvGlobal::cvGetMainFolder()->GtFolderSpace().x, 90);
    // This object was made before the reset and takes no part in the read. It shows the values
    // from the file because the flags are shared by all cvDesktopSettingFlags objects.
    // GtConfirmToExit was not changed before the save and keeps its initial 1.
    EXPECT_EQ(settings.GtConfirmRemove(), 0);
    EXPECT_EQ(settings.GtCloseAllOnExit(), 1);
    EXPECT_EQ(settings.GtConfirmToExit(), 1);
    EXPECT_EQ(cvFolderIcon::GtNextDtlId(), 7);
}

TEST_F(GlobalPart, SavingNeedsTheWholeGlobalState)
{
    // Writing KEEP creates the directory OUT, so _lcreat can succeed and the failure comes from
    // cvSave: after the fixture's reset there are no formats and no main folder to save.
    world.drives.writeFile("OUT/KEEP", "");
    HFILE f = _lcreat("C:\\OUT\\DESKTOP.SET", 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_NE(cvGlobal::cvSave(f), 0);
    _lclose(f);
}

TEST_F(GlobalPart, CutFileGivesNoMainFolder)
{
    // A whole desktop exists before the read, so the null main folder at the end shows that a
    // failed read drops the old one too.
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    world.drives.writeFile("OUT/CUT.SET", std::string(40, '\0'));
    HFILE f = _lopen("C:\\OUT\\CUT.SET", READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(cvGlobal::cvRead(f, nullptr), -1);
    _lclose(f);
    EXPECT_EQ(cvGlobal::cvGetMainFolder(), nullptr);
}

}  // namespace
