// Writing and reading 200,000 small fields one call each, the way records
// are saved and read, against one call for the same bytes. Each benchmark
// checks what it read or wrote before it is timed.
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times four ways of moving the same bytes through one file on a mapped drive: field by field or
// in one call, writing or reading. The field list fixes the sizes, the byte string is built from
// it, and both field loops walk the two in step. File path, sizes and bytes are function statics,
// built on first use and shared by the benchmarks. Both read benchmarks write the file first, so
// each can run alone.
constexpr int kFields = 200000;

const std::string& FieldFile()
{
    static const std::string path = [] {
        char dir[] = "/tmp/files_bench_XXXXXX";
        // mkdtemp replaces the X's in place, so dir has to be a writable array.
        if (mkdtemp(dir) == nullptr)
            std::abort();
        // Drives count from 0 for A, so 25 is the Y of the path below.
        PdMapDrive(25, dir);
        return std::string("Y:\\FIELDS.BIN");
    }();
    return path;
}

// Field sizes as a record has them: words, longs and short texts.
const std::vector<UINT>& FieldSizes()
{
    static const std::vector<UINT> sizes = [] {
        std::vector<UINT> s;
        // One round is 37 bytes, so 200,000 fields (25,000 rounds) make 925,000 bytes.
        const UINT pattern[] = {2, 4, 2, 9, 4, 1, 2, 13};
        for (int i = 0; i < kFields; ++i)
            s.push_back(pattern[i % 8]);
        return s;
    }();
    return sizes;
}

const std::string& FieldBytes()
{
    static const std::string bytes = [] {
        std::string b;
        for (UINT size : FieldSizes())
            b.append(size, static_cast<char>('a' + b.size() % 26));
        return b;
    }();
    return bytes;
}

bool WriteFields()
{
    const HFILE file = _lcreat(FieldFile().c_str(), 0);
    const char* at = FieldBytes().data();
    bool ok = file != HFILE_ERROR;
    for (UINT size : FieldSizes()) {
        // After the first failure ok short-circuits the remaining calls.
        ok = ok && _lwrite(file, at, size) == size;
        at += size;
    }
    // The close comes first in the condition, so it runs even when a field failed.
    return _lclose(file) == 0 && ok;
}

// Reads straight into out, which must already have the size of FieldBytes().
bool ReadFields(std::string& out)
{
    const HFILE file = _lopen(FieldFile().c_str(), READ);
    char* at = out.data();
    bool ok = file != HFILE_ERROR;
    for (UINT size : FieldSizes()) {
        ok = ok && _lread(file, at, size) == size;
        at += size;
    }
    return _lclose(file) == 0 && ok;
}

void BM_WriteFields(benchmark::State& state)
{
    std::string back(FieldBytes().size(), '\0');
    if (!WriteFields() || !ReadFields(back) || back != FieldBytes())
        state.SkipWithError("fields written differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFields());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FieldBytes().size()));
}
BENCHMARK(BM_WriteFields)->Unit(benchmark::kMillisecond);

void BM_RawWrite(benchmark::State& state)
{
    const std::string& bytes = FieldBytes();
    for (auto _ : state) {
        const HFILE file = _lcreat(FieldFile().c_str(), 0);
        _lwrite(file, bytes.data(), static_cast<UINT>(bytes.size()));
        _lclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FieldBytes().size()));
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);

void BM_ReadFields(benchmark::State& state)
{
    std::string back(FieldBytes().size(), '\0');
    // Also creates the file that the timed loop reads.
    if (!WriteFields() || !ReadFields(back) || back != FieldBytes())
        state.SkipWithError("fields read differ");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadFields(back));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FieldBytes().size()));
}
BENCHMARK(BM_ReadFields)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State& state)
{
    std::string back(FieldBytes().size(), '\0');
    if (!WriteFields())
        state.SkipWithError("fields not written");
    for (auto _ : state) {
        const HFILE file = _lopen(FieldFile().c_str(), READ);
        _lread(file, back.data(), static_cast<UINT>(back.size()));
        _lclose(file);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FieldBytes().size()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
