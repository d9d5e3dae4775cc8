// The badges' tick with 10,000 document icons open in a folder window: an
// unchanged store (the pragma only), and 100 documents changed by another
// connection since the last tick (one query, 100 icons repainted later).
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/globvars.h"
#include "cvint/cvint.h"
#include "cvint/cvint_automation.h"
#include "cvint/default_store.h"
#include "cvint/store.h"
#include "dms/docstates.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "platform/win/user.h"
#include "windows/badgefeed.h"
#include "windows/cvwindow.h"
#include "bench/offscreen_main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kIcons = 10000;
// Also the number of stored documents, so one ChangeAll touches exactly this many.
constexpr int kChanged = 100;

// Empties the Windows message queue first and then lets Qt deliver its own events, so leftover
// repainting does not run into the next timed tick.
void Settle()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    QApplication::processEvents();
}

// A store of kChanged documents, the DMS loaded on it and a folder window of
// kIcons document icons, kChanged of them those documents.
struct World {
    World()
    {
        const std::string store = dir.path().toStdString() + "/store";
        std::ofstream(dir.path().toStdString() + "/memo.txt") << "a memo\n";
        {
            // The block closes this connection before the DMS opens the same store.
            cvstore::Store s(store, true);
            cvstore::populateDefaults(s, "bench");
            // The user that ChangeAll names in changed_by, so the changes are not those of the
            // logged-in bench user.
            s.addUser({"OTHER", "other", "", "STAF", false, "MAIN"});
            for (int i = 0; i < kChanged; ++i)
                s.addProfile("MAIN", "BENCH", {"memo", "TEXT", "", "", "", ""}, dir.path().toStdString() + "/memo.txt",
                             "a memo");
        }
        std::filesystem::copy_file(PD_BIN_DIR "/corvane.ctx", store + "/corvane.ctx");
        PdSetDmsLogin("bench");
        if (CVLOADCORVANE(("store=" + store + " work=" + dir.path().toStdString() + "/work").c_str()) != CV_OK)
            std::abort();
        // A second connection, so updates reach the feed from outside the one the DMS holds.
        other = std::make_unique<cvstore::Store>(store, false);

        cvDiskIO::cvFileVersion = CV_FILEVERSION;
        cvGlobal::globvariable = new cvGlobalVars;
        for (int kind = 0; kind < cvGlobalVars::formatCount; ++kind) {
            auto* format = new cvCommonIcon(nullptr, kind + 1, "", "format");
            format->StIconLookStatus(cvOwnLook, new cvIconInfo);
            cvGlobal::globvariable->SetFormats(kind, format);
        }
        cvBadgeFeed::PdSetEnabled(1);
        folder = std::make_unique<cvFolderIcon>(nullptr, 6, "FOLDICON", "main", cvMainFolderNumber, POINT{77, 69},
                                                cvDefaultFolderColor);
        folder->StLastOpenPos(POINT{0, 0});
        folder->StLastOpenSize(POINT{1100, 800});
        // Forty icons to a row, 250 rows: i = 41 lands at 79, 71 and stands for document 42. Only
        // the lowest numbers have a stored document behind them.
        for (int i = 0; i < kIcons; ++i)
            folder->AddFolderDetail(2 + 77 * (i % 40), 2 + 69 * (i / 40),
                                    new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "document",
                                                       i + 1, "TEXT", "MAIN"));
        cvGlobal::MainFolder = folder.get();
        window = new cvWindow(nullptr, const_cast<LPSTR>("main"), folder.get());
        // Stops unless the feed counts every icon, since the timings would otherwise describe a
        // smaller load than stated.
        if (!window->Create() || cvBadgeFeed::ShownCount() != kIcons)
            std::abort();
        Settle();
        // The first tick is spent here, so its initial work stays out of the measurements.
        cvBadgeFeed::Tick();
        Settle();
    }

    // Another user changes the profiles of every stored document at once.
    void ChangeAll()
    {
        // Appending a letter makes the keywords differ on every call, so each round is a real
        // change.
        other->db().exec("UPDATE profiles SET keywords = keywords || 'x', changed_by = 'OTHER'");
    }

    QTemporaryDir dir;
    std::unique_ptr<cvstore::Store> other;
    std::unique_ptr<cvFolderIcon> folder;
    cvWindow* window = nullptr;
};

World& TheWorld()
{
    // Built on first use, after main has started, and never deleted; both benchmarks share it.
    static World* world = new World;
    return *world;
}

void BM_TickUnchanged(benchmark::State& state)
{
    // Called ahead of the loop so that building the world is not timed.
    TheWorld();
    for (auto _ : state)
        cvBadgeFeed::Tick();
}
BENCHMARK(BM_TickUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TickHundredChanges(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state) {
        // Only Tick is timed; making the changes beforehand and repainting afterwards happen with
        // the clock stopped.
        state.PauseTiming();
        world.ChangeAll();
        state.ResumeTiming();
        cvBadgeFeed::Tick();
        state.PauseTiming();
        Settle();
        state.ResumeTiming();
    }
    // Guards against timing ticks that found nothing: document 1 must be known and carry the
    // changed badge.
    if (!cvDocStates::Get().Find(1) || !cvBadgeFeed::BadgesOf(1).changed)
        state.SkipWithError("the changes did not arrive");
}
BENCHMARK(BM_TickHundredChanges)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    RunOffscreenBenchmarks(argc, argv);
    // Ends the process without running static destructors or exit handlers, so the window and the
    // loaded DMS are not torn down.
    std::_Exit(0);
}
