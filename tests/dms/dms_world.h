// A DMS store of its own for a test: datasets MAIN and LAW, the test's login
// enrolled as user TESTER (group STAF, a system manager), one profile in each
// dataset, the DMS's dialogs answered by the test, and the desktop's string
// file and message boxes of DeskWorld.
#pragma once

#include "core/resetstate.h"
#include "core/dtglob.h"
#include "cvint/cvint.h"
#include "cvint/cvint_automation.h"
#include "cvint/default_store.h"
#include "cvint/store.h"
#include "dms/cvserv.h"
#include "tests/core_global/desk_world.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SeenDialog {
    std::string kind;
    int busy;  // the busy flag while the dialog was up
};

class DmsWorld {
public:
    explicit DmsWorld(const std::map<int, std::string>& strings = {}) : world(3700, strings)
    {
        PdResetDesktopState();
        PdSetDmsLogin(login);

        world.drives.writeFile("FILES/MEMO.TXT", "a memo about fences\n");
        world.drives.writeFile("FILES/BRIEF.TXT", "a brief about gates\n");
        {
            cvstore::Store store(world.drives.hostPath("CORVANE"), true);
            cvstore::populateDefaults(store, login);
            store.addDataset("LAW", "Law office");
            cvstore::ProfileFields memo;
            memo.name = "Memo";
            memo.app = "TEXT";
            mainDoc = store.addProfile("MAIN", userCode, memo, world.drives.hostPath("FILES/MEMO.TXT"),
                                       "a memo about fences");
            cvstore::ProfileFields brief;
            brief.name = "Brief";
            brief.app = "TEXT";
            lawDoc = store.addProfile("LAW", userCode, brief, world.drives.hostPath("FILES/BRIEF.TXT"),
                                      "a brief about gates");
        }
        // The DMS will not run without its texts, which it finds in the store.
        std::filesystem::copy_file(std::string(PD_BIN_DIR) + "/corvane.ctx",
                                   world.drives.hostPath("CORVANE/corvane.ctx"),
                                   std::filesystem::copy_options::overwrite_existing);
        cvGlobal::CorvaneCommand.StTextStr("store=C:\\CORVANE dataset=MAIN work=C:\\CVWORK");

        PdSetDmsDialogResponder([this](PdDmsDialog& d) {
            dialogs.push_back({d.kind, cvServices::playingintcall});
            if (!d.rows.empty() && d.selected.empty())
                d.selected = {0};
            d.answer = dialogAnswer;
        });
    }

    ~DmsWorld()
    {
        if (!CVNOTLOADED())
            CVEXITCORVANE();
        PdSetDmsDialogResponder({});
        PdSetDmsLogin("");
        PdResetDesktopState();
    }

    DmsWorld(const DmsWorld&) = delete;
    DmsWorld& operator=(const DmsWorld&) = delete;

    // The dataset the DMS itself is in.
    static std::string DmsDataset()
    {
        char d[CV_DATASET_SIZE] = "%D";
        CVGETDATA(0, d, sizeof d);
        return d;
    }

    static constexpr const char* login = "tester";
    static constexpr const char* userCode = "TESTER";

    DeskWorld world;
    std::int32_t mainDoc = 0;
    std::int32_t lawDoc = 0;
    std::vector<SeenDialog> dialogs;
    std::string dialogAnswer = "ok";
};
