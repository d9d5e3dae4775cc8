// Alias lists for tests: a desk-data directory on the temporary drive C:
// and list files written there with the list writer.
#pragma once

#include "core/dtmsgs.h"
#include "alias/aliaslst.h"
#include "core/dtglob.h"
#include "core/resetstate.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/deskserv.h"
#include "platform/win/files.h"
#include "tests/core_global/desk_world.h"

#include <gtest/gtest.h>

#include <string>

class AliasWorld {
public:
    AliasWorld()
    {
        PdResetDesktopState();
        world.drives.writeFile("DESK/KEEP", "");
        cvGlobal::DeskDir.StTextStr("C:\\DESK\\");
    }
    ~AliasWorld() { PdResetDesktopState(); }
    AliasWorld(const AliasWorld&) = delete;
    AliasWorld& operator=(const AliasWorld&) = delete;

    // Writes list file name with two documents (ids -1 and -2), a service
    // (id -3) and managers ALICE (create), BOB (no right) and CAROL (modify,
    // delete); the next id is -4.
    void WriteTeamList(const std::string& name = "TEAM.ALS")
    {
        cvFolderIcon list(nullptr, 90, nullptr, nullptr, -1, POINT{77, 69}, cvDefaultFolderColor);
        auto* memo = new cvDocumentIcon(nullptr, 91, nullptr, "Memo", 11, "TEXT", "MAIN");
        auto* brief = new cvDocumentIcon(nullptr, 92, nullptr, "Brief", 12, "TEXT", "LAW");
        auto* print = new cvServiceIcon(nullptr, 93, nullptr, "Print", CM_PRINT);
        memo->StAliasId(-1);
        brief->StAliasId(-2);
        print->StAliasId(-3);
        list.AddFolderDetail(2, 2, memo);
        list.AddFolderDetail(80, 2, brief);
        list.AddFolderDetail(160, 2, print);
        cvManagerDetailArray managers;
        managers.add(*new cvManagerDetail("ALICE"));
        managers.add(*new cvManagerDetail("BOB", 0, 0, 0));
        managers.add(*new cvManagerDetail("CAROL", 0, 1, 1));
        const HFILE file = _lcreat(("C:\\DESK\\" + name).c_str(), 0);
        ASSERT_NE(file, HFILE_ERROR);
        EXPECT_EQ(cvWriteAliasList(file, cvText("OWNER"), managers, list, -4), 0);
        _lclose(file);
    }

    std::string ListBytes(const std::string& name = "TEAM.ALS") const { return world.drives.readFile("DESK/" + name); }

    DeskWorld world;
};
