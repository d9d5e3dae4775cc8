// Start-up of the real desktop program, from exec until every window has
// painted for the first time, on a desktop whose main folder holds 10,000
// documents (and, beside it, an empty desktop: what the objects cost). The
// program reports the moment itself (PD_PAINTED_EXIT) on the monotonic
// clock this process reads before it starts the program.
#include "core/resetstate.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "platform/win/dosdrives.h"
#include "bench/offscreen_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The desktop runs on this X display, or off screen when there is none.
std::string childDisplay;

constexpr POINT kSpace{77, 69};
constexpr int kColumns = 13;

// A world of its own for each desktop size: drive C: with the INI file, the
// desk data and the DMS's default store.
struct World {
    std::string root;
};

void InstallFormats()
{
    cvGlobal::globvariable = new cvGlobalVars;
    for (int kind = 0; kind < cvGlobalVars::formatCount; ++kind) {
        auto* format = new cvCommonIcon(nullptr, kind + 1, kind == 1 ? "FOLDICON" : "DOCICON", "format");
        format->StIconLookStatus(cvOwnLook, new cvIconInfo);
        cvGlobal::globvariable->SetFormats(kind, format);
    }
}

World MakeWorld(int documents)
{
    char dir[] = "/tmp/startup_bench_XXXXXX";
    if (mkdtemp(dir) == nullptr)
        std::abort();
    World w{dir};
    fs::create_directories(w.root + "/c/WINDOWS");
    fs::create_directories(w.root + "/c/DESK/bench");
    fs::create_directories(w.root + "/svc");
    fs::permissions(w.root + "/svc", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(w.root + "/c/WINDOWS/CVDSKTOP.INI") << "[switches]\ndeskdata=C:\\DESK\nuser=bench\n";

    PdMapDrive(3, (w.root + "/c").c_str());
    PdResetDesktopState();
    cvGlobal::DeskDir.StTextStr("C:\\DESK\\");
    cvGlobal::UserCode.StTextStr("bench");
    cvDiskIO::MainLocation = cvText();
    InstallFormats();
    cvGlobal::MainFolder = new cvFolderIcon(nullptr, 6, "FOLDICON", "", 1, kSpace, cvDefaultFolderColor);
    cvGlobal::MainFolder->StLastOpenPos({0, 0});
    cvGlobal::MainFolder->StLastOpenSize({1024, 768});
    cvFolderIcon::StNextFolderNum(2);
    cvFolderIcon::StNextDtlId(7);
    for (int i = 0; i < documents; ++i) {
        auto* doc = new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON",
                                       ("Document " + std::to_string(i)).c_str(), i + 1, "TEXT", "MAIN");
        cvGlobal::MainFolder->AddFolderDetail(2 + kSpace.x * (i % kColumns), 2 + kSpace.y * (i / kColumns), doc);
    }
    if (cvDiskIO().cvSaveAll() != 0)
        std::abort();
    PdResetDesktopState();
    return w;
}

// Runs the desktop once: nanoseconds from exec to its report, or -1.
long long StartOnce(const World& w)
{
    std::vector<std::string> env = {"PAPERDESK_DRIVES=C=" + w.root + "/c", "PD_WINDOW_SERVICE_DIR=" + w.root + "/svc",
                                    "PD_MSGBOX_LOG=" + w.root + "/boxes.log", "PD_MSGBOX_ANSWER=yes",
                                    "PD_PAINTED_EXIT=1", "HOME=" + w.root, "XDG_RUNTIME_DIR=" + w.root + "/svc"};
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    if (childDisplay.empty())
        env.push_back("QT_QPA_PLATFORM=offscreen");
    else
        env.push_back("DISPLAY=" + childDisplay);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = std::string(PD_BIN_DIR) + "/desktop";
    char* argv[] = {program.data(), nullptr};

    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now().time_since_epoch();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long painted = 0;
    if (std::sscanf(text.c_str(), "painted %lld", &painted) != 1)
        return -1;
    return painted - std::chrono::duration_cast<std::chrono::nanoseconds>(start).count();
}

std::map<int, World> worlds;

void BM_StartUntilPainted(benchmark::State& state)
{
    const int documents = static_cast<int>(state.range(0));
    if (!worlds.count(documents)) {
        worlds[documents] = MakeWorld(documents);
        StartOnce(worlds[documents]);  // the DMS's store is made on the first start
    }
    for (auto _ : state) {
        const long long ns = StartOnce(worlds[documents]);
        if (ns < 0) {
            state.SkipWithError("the desktop did not report its first paint");
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}
BENCHMARK(BM_StartUntilPainted)
    ->Arg(0)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (const char* display = std::getenv("DISPLAY"))
        childDisplay = display;
    const int result = RunOffscreenBenchmarks(argc, argv);
    std::error_code ignored;
    for (const auto& [documents, world] : worlds)
        fs::remove_all(world.root, ignored);
    return result;
}
