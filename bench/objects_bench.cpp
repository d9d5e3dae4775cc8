// Folder layout on 2,000 icons, and saving and reading a desktop of 100
// folders holding 10,000 objects against writing and reading the same bytes
// raw; whole saves (one file per folder, synced and replaced) of 1,000 to
// 10,000 folders, which grow linearly. Each layout benchmark checks its result before it is timed. The
// memory benchmark reads a desktop of all kinds with real pictures into a
// process that has not held one before and reports what it costs.
#include "bench/process_memory.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"
#include "objects/kindfactory.h"
#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/gdi_internal.h"
#include "bench/offscreen_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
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
    cvDiskIO::cvFileVersion = CV_FILEVERSION;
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

// ---- memory of a loaded desktop

constexpr int kFolders = 100;
constexpr int kObjects = 10000;  // folders included
constexpr double kMegabyte = 1024.0 * 1024.0;

// The resource module: any non-null handle, the resources being the
// program's own.
HINSTANCE Pictures() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)); }

// The installed sample pictures, copied into the scratch drive's icon
// directory under DOS names.
const char* const kIconFiles[] = {"ARCHIVE.ICO", "INVOICE.ICO", "LETTER.ICO", "PRINTER.ICO", "MAILBOX.BMP", "REPORT.BMP"};

std::string IconDirectory() { return Scratch() + "CVICONS\\"; }

void InstallIconDirectory()
{
    std::string host = __FILE__;
    host.erase(host.find_last_of('/') + 1);
    host += "../resources/pictures/cvicons/";
    _mkdir((Scratch() + "CVICONS").c_str());
    for (const char* name : kIconFiles) {
        std::string lower(name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::ifstream in(host + lower, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            std::abort();
        HFILE out = _lcreat((IconDirectory() + name).c_str(), 0);
        _lwrite(out, bytes.data(), static_cast<UINT>(bytes.size()));
        _lclose(out);
    }
    cvBitmap::StBitmapInstance(Pictures());
    cvBitmap::StIconDirectory(IconDirectory().c_str());
}

// Most objects show their kind's picture; one in twelve a picture file of
// the icon directory (by full path or by name alone), one in fifty a file
// that is gone.
std::string PictureOf(int index, const char* kindPicture)
{
    if (index % 50 == 7)
        return IconDirectory() + "GONE" + std::to_string(index % 5) + ".ICO";
    if (index % 12 == 5) {
        const std::string file = kIconFiles[static_cast<std::size_t>(index / 12) % std::size(kIconFiles)];
        return index % 24 == 5 ? IconDirectory() + file : file;
    }
    return kindPicture;
}

// 100 folders (the main one, 99 below it, ten to a folder) and, spread over
// them, 9,000 documents, 400 searches, 300 applications and 201 services.
std::unique_ptr<cvFolderIcon> MixedDesktop()
{
    InstallFormats();
    cvFolderIcon::PdResetFolders();
    auto main = std::make_unique<cvFolderIcon>(nullptr, 6, "FOLDICON", "main", 1, kSpace, cvDefaultFolderColor);
    std::vector<cvFolderIcon*> all{main.get()};
    int index = 0;
    auto place = [&](cvCommonIcon* object) {
        const int n = index++;
        all[static_cast<std::size_t>(n % kFolders)]->AddFolderDetail(2 + 77 * ((n / kFolders) % 20),
                                                                      100 + 69 * (n / (kFolders * 20)), object);
    };
    for (int i = 1; i < kFolders; ++i) {
        auto* sub = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), PictureOf(i, "FOLDICON").c_str(), "sub",
                                     cvFolderIcon::GtNextFolderNum(), kSpace, cvDefaultFolderColor);
        all[static_cast<std::size_t>((i - 1) / 10)]->AddFolderDetail(2 + 77 * ((i - 1) % 10), 2, sub);
        all.push_back(sub);
    }
    for (int i = 0; i < 9000; ++i)
        place(new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), PictureOf(i, "DOCICON").c_str(),
                                 "a document", i, "WORD", "MAIN"));
    for (int i = 0; i < 400; ++i)
        place(new cvSearchIcon(nullptr, cvFolderIcon::GtNextDtlId(), PictureOf(i, "SRCHICON").c_str(), "a search",
                               cvFolderIcon::GtNextFolderNum(), kSpace, cvDefaultFolderColor, 0, "invoice", nullptr));
    for (int i = 0; i < 300; ++i)
        place(new cvUserAppIcon(nullptr, cvFolderIcon::GtNextDtlId(), PictureOf(i, "APPLICON").c_str(), "an editor"));
    for (int i = 0; i < kObjects - (kFolders - 1) - 9700; ++i)
        place(new cvServiceIcon(nullptr, cvFolderIcon::GtNextDtlId(), PictureOf(i, "CVDSKTOP").c_str(), "printing",
                                CM_PRINT));
    return main;
}

std::string MixedFile() { return Scratch() + "MIXED.BIN"; }

// Built and saved in a child process, so that this one has never held the
// desktop and its heap has no freed room for the read to reuse.
bool SaveMixedDesktopElsewhere()
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        auto main = MixedDesktop();
        HFILE file = _lcreat(MixedFile().c_str(), 0);
        const bool saved = file != HFILE_ERROR && main->cvSave(file, 0) == 0 && main->cvSaveDetails(file, 0) == 0;
        _lclose(file);
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

struct PictureCount {
    int objects = 0;
    int shown = 0;  // objects with any picture
    std::set<const void*> pixelBuffers;
};

void CountPictures(const cvBitmap& picture, PictureCount& count)
{
    ++count.objects;
    if (const PdIconImages* images = PdGetIconImages(picture.GtIcon())) {
        ++count.shown;
        count.pixelBuffers.insert(images->image.constBits());
        count.pixelBuffers.insert(images->mask.constBits());
    } else if (const QImage* image = PdBitmapImage(picture.GtBitmap())) {
        ++count.shown;
        count.pixelBuffers.insert(image->constBits());
    }
}

PictureCount CountPictures(cvFolderIcon& main)
{
    PictureCount count;
    CountPictures(main, count);
    for (cvFolderIcon* folder : cvFolderTree(main, true))
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
            CountPictures(*folder->GtFolderDetail(i)->object, count);
    return count;
}

// Runs once: the first read of a desktop into this process is the one that
// costs memory. Counters in megabytes: resident before, growth of resident
// and of heap in use, peak resident; pixel buffers held by all objects.
void BM_LoadedDesktopMemory(benchmark::State& state)
{
    InstallFormats();
    InstallIconDirectory();
    if (!SaveMixedDesktopElsewhere()) {
        state.SkipWithError("building and saving the desktop failed");
        return;
    }
    for (auto _ : state) {
        cvFolderIcon::PdResetFolders();
        const long rssBefore = StatusKilobytes("VmRSS");
        const double heapBefore = HeapInUseBytes();
        const auto start = std::chrono::steady_clock::now();
        HFILE file = _lopen(MixedFile().c_str(), OF_READ);
        cvFolderIcon main(6, file, nullptr);
        const bool read = main.AmIValid() && main.cvReadDetails(nullptr, file) == 0;
        _lclose(file);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long rssAfter = StatusKilobytes("VmRSS");
        const double heapAfter = HeapInUseBytes();
        state.SetIterationTime(seconds);
        const PictureCount count = CountPictures(main);
        if (!read || count.objects != kObjects + 1 || count.shown != count.objects)
            state.SkipWithError("the desktop read back differs from the one saved");
        state.counters["rss_before_MB"] = static_cast<double>(rssBefore) / 1024.0;
        state.counters["rss_growth_MB"] = static_cast<double>(rssAfter - rssBefore) / 1024.0;
        state.counters["heap_growth_MB"] = (heapAfter - heapBefore) / kMegabyte;
        state.counters["peak_rss_MB"] = static_cast<double>(StatusKilobytes("VmHWM")) / 1024.0;
        state.counters["objects"] = count.objects;
        state.counters["pixel_buffers"] = static_cast<double>(count.pixelBuffers.size());
        state.PauseTiming();
        main.FlushFolderDetail();
        state.ResumeTiming();
    }
    // the other benchmarks measure objects without pictures, as before
    cvBitmap::StBitmapInstance(nullptr);
    cvBitmap::StIconDirectory("");
}
// Registered first so that, run alone or with the others, it meets a
// process no other benchmark has grown.
BENCHMARK(BM_LoadedDesktopMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// A whole save of a desktop of n folders: the temporary set, the
// replacement of the final one, every file synced.
void BM_SaveFolders(benchmark::State& state)
{
    InstallFormats();
    const int n = static_cast<int>(state.range(0));
    const std::string desk = Scratch() + "DESK" + std::to_string(n) + "\\";
    _mkdir(desk.c_str());
    _mkdir((desk + "USER").c_str());
    cvGlobal::DeskDir.StTextStr(desk.c_str());
    cvGlobal::EchoDir = cvText();
    cvGlobal::UserCode.StTextStr("USER");
    cvDiskIO::MainLocation = cvGlobal::DeskDir;
    cvFolderIcon::PdResetFolders();
    auto main = std::make_unique<cvFolderIcon>(nullptr, 6, "", "main", 1, kSpace, cvDefaultFolderColor);
    for (int i = 1; i < n; ++i)
        main->AddFolderDetail(2 + 77 * (i % 100), 2 + 69 * (i / 100),
                              new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "", "folder",
                                               cvFolderIcon::GtNextFolderNum(), kSpace, cvDefaultFolderColor));
    cvGlobal::MainFolder = main.get();
    const unsigned long listedBefore = pdwin::directoriesListed();
    for (auto _ : state)
        if (cvDiskIO().cvSaveAll() != 0)
            state.SkipWithError("save failed");
    state.SetComplexityN(n);
    // Directory reads per save: a constant, not one per folder.
    state.counters["dir_reads"] = benchmark::Counter(static_cast<double>(pdwin::directoriesListed() - listedBefore),
                                                     benchmark::Counter::kAvgIterations);
    state.counters["per_folder"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    cvGlobal::MainFolder = nullptr;
    main->FlushFolderDetail();
}
BENCHMARK(BM_SaveFolders)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Iterations(2)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

// Looks measure fonts, which needs a GUI application (offscreen here).
int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
