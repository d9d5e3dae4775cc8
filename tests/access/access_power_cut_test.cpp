// A power cut at any moment of a save of the access rights leaves each
// access file whole: the old rights or the new, never none.
#include "access/cvaccess.h"
#include "core/cvdiskio.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"
#include "tests/core_desk/desk_files_world.h"
#include "tests/support/power_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

cvText Rights(char fill)
{
    const std::string bytes(20, fill);
    return cvText(bytes.data(), cvRightsLength);
}

// Writes groups (one group STAF) and defaults as the rights dialog does.
void SaveRights(char groupFill, char defaultFill)
{
    cvDiskIO io;
    cvAccessArray groups;
    groups.add(*new cvGroupAccess(cvText("STAF"), Rights(groupFill), 0));
    ASSERT_EQ(io.StDefaultAccess(Rights(defaultFill)), 0);
    const HFILE file = io.OpenAccessFile(0, 1);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(groups.cvSave(file), 0);
    ASSERT_TRUE(PdFlushFile(file));
    _lclose(file);
    ASSERT_EQ(io.RenameAccessFiles(), 0);
}

// The first byte of STAF's rights and of the default rights as a start
// reads them; 0 when a file cannot be read.
std::pair<char, char> ReadRights()
{
    cvDiskIO io;
    char group = 0;
    if (const HFILE file = io.OpenAccessFile(0, 0); file != HFILE_ERROR) {
        cvAccessArray groups;
        groups.cvRead(file);
        _lclose(file);
        if (const cvGroupAccess* staf = groups.FindGroup(cvText("STAF")); staf && staf->GtRights().GtTextPtr())
            group = staf->GtRights().GtTextPtr()[0];
    }
    cvText defaults;
    const char def = io.GtDefaultAccess(defaults) == 0 && defaults.GtTextPtr() ? defaults.GtTextPtr()[0] : 0;
    return {group, def};
}

TEST(AccessPowerCut, EveryCutLeavesOldOrNewRightsInEachFile)
{
    DeskFilesWorld w;
    SaveRights('\x11', '\x22');
    const std::string dir = w.world.drives.hostPath("DESKDATA");
    PowerCutRecorder recorder(dir);
    SaveRights('\x33', '\x44');
    recorder.stop();
    const TreeState saved = PowerCutRecorder::snapshot(dir);
    const std::vector<TreeState> states = recorder.possibleStates();
    EXPECT_GT(states.size(), 4u);
    bool sawOld = false, sawNew = false;
    for (const TreeState& state : states) {
        PowerCutRecorder::materialize(state, dir);
        const auto [group, def] = ReadRights();
        EXPECT_TRUE(group == '\x11' || group == '\x33') << static_cast<int>(group);
        EXPECT_TRUE(def == '\x22' || def == '\x44') << static_cast<int>(def);
        sawOld = sawOld || (group == '\x11' && def == '\x22');
        sawNew = sawNew || (group == '\x33' && def == '\x44');
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    PowerCutRecorder::materialize(saved, dir);
}

}  // namespace
