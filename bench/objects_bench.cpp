// Folder layout on 2,000 icons, and saving and reading a desktop of 100
// folders holding 10,000 objects against writing and reading the same bytes
// raw. Each layout benchmark checks its result before it is timed.
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kIcons = 2000;
constexpr POINT kSpace{77, 69};
constexpr POINT kBox{72, 64};
constexpr int kWidth = 1600;

void InstallFormats()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    cvGlobal::globvariable = new cvGlobalVars;
    for (int kind = 0; kind < cvGlobalVars::formatCount; ++kind) {
        auto* format = new cvCommonIcon(nullptr, kind + 1, "", "format");
        format->StIconLookStatus(cvOwnLook, new cvIconInfo);
        cvGlobal::globvariable->SetFormats(kind, format);
    }
    cvDiskIO::cvFileVersion = cvCurrentFileVersion;
}

const std::string& Scratch()
{
    static const std::string drive = [] {
        char dir[] = "/tmp/objects_bench_XXXXXX";
        if (mkdtemp(dir) == nullptr)
            std::abort();
        PdMapDrive(25, dir);
        return std::string("Y:\\");
    }();
    return drive;
}

// A folder of kIcons documents at scattered places.
std::unique_ptr<cvFolderIcon> ScatteredFolder(unsigned seed)
{
    InstallFormats();
    auto folder = std::make_unique<cvFolderIcon>(nullptr, 100, "", "bench", 50, kSpace, cvDefaultFolderColor);
    std::mt19937 random(seed);
    for (int i = 0; i < kIcons; ++i) {
        auto* doc = new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "", "doc", i, "WORD", "MAIN");
        folder->AddFolderDetail(static_cast<int>(random() % 1500), static_cast<int>(random() % 7000), doc);
    }
    return folder;
}

bool ArrangedByTheRule(const cvFolderIcon& folder)
{
    int perRow = 1;
    while (2 + perRow * kSpace.x + kBox.x <= kWidth)
        ++perRow;
    for (int i = 0; i < folder.GtNumFldrDtls(); ++i) {
        const cvFolderDetails& d = *folder.GtFolderDetail(i);
        if (d.x != 2 + (i % perRow) * kSpace.x || d.y != 2 + (i / perRow) * kSpace.y)
            return false;
    }
    return true;
}

// Every object on a grid point, and no two cells touching.
bool StraightenedByTheRule(const cvFolderIcon& folder)
{
    for (int i = 0; i < folder.GtNumFldrDtls(); ++i) {
        const cvFolderDetails& a = *folder.GtFolderDetail(i);
        if ((a.x - 2) % kSpace.x != 0 || (a.y - 2) % kSpace.y != 0)
            return false;
        for (int j = 0; j < i; ++j) {
            const cvFolderDetails& b = *folder.GtFolderDetail(j);
            if (a.x + kBox.x >= b.x && b.x + kBox.x >= a.x && a.y + kBox.y >= b.y && b.y + kBox.y >= a.y)
                return false;
        }
    }
    return true;
}

void BM_ArrangeDetails(benchmark::State& state)
{
    auto folder = ScatteredFolder(1);
    folder->ArrangeDetails(kWidth);
    if (!ArrangedByTheRule(*folder))
        state.SkipWithError("arranged positions differ from the rule");
    for (auto _ : state) {
        state.PauseTiming();
        folder->FlushFolderDetail();
        folder = ScatteredFolder(1);
        state.ResumeTiming();
        folder->ArrangeDetails(kWidth);
    }
    folder->FlushFolderDetail();
}
BENCHMARK(BM_ArrangeDetails)->Unit(benchmark::kMillisecond);

void BM_StraightenDetails(benchmark::State& state)
{
    auto folder = ScatteredFolder(2);
    folder->StraightenDetails();
    if (!StraightenedByTheRule(*folder))
        state.SkipWithError("straightened positions break the rule");
    for (auto _ : state) {
        state.PauseTiming();
        folder->FlushFolderDetail();
        folder = ScatteredFolder(2);
        state.ResumeTiming();
        folder->StraightenDetails();
    }
    folder->FlushFolderDetail();
}
BENCHMARK(BM_StraightenDetails)->Unit(benchmark::kMillisecond);

// The main folder with 99 sub-folders, 10,000 documents spread over all 100.
std::unique_ptr<cvFolderIcon> Desktop()
{
    InstallFormats();
    cvFolderIcon::PdResetFolders();
    auto main = std::make_unique<cvFolderIcon>(nullptr, 6, "", "main", 1, kSpace, cvDefaultFolderColor);
    std::vector<cvFolderIcon*> all{main.get()};
    for (int i = 0; i < 99; ++i) {
        auto* sub = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "", "sub", cvFolderIcon::GtNextFolderNum(),
                                     kSpace, cvDefaultFolderColor);
        all[static_cast<std::size_t>(i / 10)]->AddFolderDetail(2 + 77 * (i % 10), 2, sub);
        all.push_back(sub);
    }
    for (int i = 0; i < 10000; ++i) {
        auto* doc = new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "", "a document", i, "WORD", "MAIN");
        all[static_cast<std::size_t>(i % 100)]->AddFolderDetail(2 + 77 * ((i / 100) % 20), 100 + 69 * (i / 2000), doc);
    }
    return main;
}

std::string TreeFile() { return Scratch() + "TREE.BIN"; }
std::string RawFile() { return Scratch() + "RAW.BIN"; }

void BM_SaveDesktop(benchmark::State& state)
{
    auto main = Desktop();
    for (auto _ : state) {
        HFILE file = _lcreat(TreeFile().c_str(), 0);
        if (main->cvSave(file, 0) != 0 || main->cvSaveDetails(file, 0) != 0)
            state.SkipWithError("save failed");
        _lclose(file);
    }
    main->FlushFolderDetail();
}
BENCHMARK(BM_SaveDesktop)->Unit(benchmark::kMillisecond);

std::string SavedBytes()
{
    HFILE in = _lopen(TreeFile().c_str(), OF_READ);
    std::string bytes(static_cast<std::size_t>(_llseek(in, 0, 2)), '\0');
    _llseek(in, 0, 0);
    _lread(in, bytes.data(), static_cast<UINT>(bytes.size()));
    _lclose(in);
    return bytes;
}

void BM_RawWrite(benchmark::State& state)
{
    const std::string bytes = SavedBytes();
    for (auto _ : state) {
        HFILE file = _lcreat(RawFile().c_str(), 0);
        _lwrite(file, bytes.data(), static_cast<UINT>(bytes.size()));
        _lclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);

void BM_ReadDesktop(benchmark::State& state)
{
    for (auto _ : state) {
        cvFolderIcon::PdResetFolders();
        HFILE file = _lopen(TreeFile().c_str(), OF_READ);
        cvFolderIcon main(6, file, nullptr);
        if (!main.AmIValid() || main.cvReadDetails(nullptr, file) != 0)
            state.SkipWithError("read failed");
        _lclose(file);
        state.PauseTiming();
        main.FlushFolderDetail();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadDesktop)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State& state)
{
    const std::string bytes = SavedBytes();
    std::string buffer(bytes.size(), '\0');
    for (auto _ : state) {
        HFILE file = _lopen(TreeFile().c_str(), OF_READ);
        _lread(file, buffer.data(), static_cast<UINT>(buffer.size()));
        _lclose(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

} // namespace

// Looks measure fonts, which needs a GUI application (offscreen here).
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
