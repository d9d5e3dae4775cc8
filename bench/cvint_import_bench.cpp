// Import of a real corpus into a new store: documents per second and the
// store's size, then the same files again (all found in the store already).
//
// The corpus is the directory CVINT_IMPORT_CORPUS (default /usr/share/doc),
// every file below it, as `dmsadmin import` takes it.
#include "cvint/importer.h"
#include "cvint/store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

std::uintmax_t bytesBelow(const std::string& dir)
{
    std::uintmax_t n = 0;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            n += it->file_size(ec);
    return n;
}

void BM_ImportCorpus(benchmark::State& state)
{
    const char* corpus = std::getenv("CVINT_IMPORT_CORPUS");
    std::vector<cvstore::ImportNote> skipped;
    const auto files = cvstore::filesToImport({corpus ? corpus : "/usr/share/doc"}, skipped);
    QTemporaryDir dir;
    const std::string storeDir = dir.path().toStdString() + "/store";
    cvstore::Store store(storeDir, true);
    store.addDataset("BENCH", "");
    cvstore::ImportOptions options;
    options.dataset = "BENCH";
    options.author = "BENCH";
    const bool again = state.range(0) != 0;
    if (again)
        cvstore::importFiles(store, options, files);
    cvstore::ImportReport report;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        report = cvstore::importFiles(store, options, files);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetLabel(again ? "again: every file in the store already" : "into a new store");
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["docs/s"] = benchmark::Counter(static_cast<double>(files.size()), benchmark::Counter::kIsRate);
    state.counters["imported"] = static_cast<double>(report.imported.size());
    state.counters["failed"] = static_cast<double>(report.failed.size() + skipped.size());
    state.counters["corpus MB"] = static_cast<double>(bytesBelow(corpus ? corpus : "/usr/share/doc")) / 1e6;
    state.counters["store MB"] = static_cast<double>(bytesBelow(storeDir)) / 1e6;
}

}  // namespace

BENCHMARK(BM_ImportCorpus)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
