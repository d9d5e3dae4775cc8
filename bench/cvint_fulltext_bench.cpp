// Import speed of the DMS store and ranked top-20 full-text queries, with the
// same queries run against Xapian over the same corpus.
//
// The corpus is generated: CVINT_BENCH_DOCS documents (default 100000) of
// about 150 words drawn from a 20000-word vocabulary with a Zipf
// distribution, so that word ranks give rare, common and very common terms.
// Xapian first: its headers use names that Qt defines as macros.
#include <xapian.h>

#include "cvint/criteria.h"
#include "cvint/importer.h"
#include "cvint/store.h"
#include "cvint/text_extract.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int VocabularySize = 20000;
constexpr int WordsPerDocument = 150;

std::size_t documentCount()
{
    const char* n = std::getenv("CVINT_BENCH_DOCS");
    const long value = n ? std::strtol(n, nullptr, 10) : 0;
    return value > 0 ? static_cast<std::size_t>(value) : 100000;
}

// Pronounceable distinct words: rank r in base 20 over syllables.
std::string word(int rank)
{
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "ze", "po",
                                      "da", "fe", "gu", "hi", "jo", "bu", "ce", "wa", "yo", "xi"};
    std::string w;
    int r = rank + 20;
    while (r > 0) {
        w += syllables[r % 20];
        r /= 20;
    }
    return w;
}

struct Corpus {
    QTemporaryDir dir;
    std::vector<std::string> files;
    std::unique_ptr<cvstore::Store> store;
    std::unique_ptr<Xapian::WritableDatabase> xapian;
    double importSeconds = 0, xapianSeconds = 0;

    Corpus()
    {
        std::mt19937 random(42);
        std::vector<double> weights(VocabularySize);
        for (int r = 0; r < VocabularySize; ++r)
            weights[static_cast<std::size_t>(r)] = 1.0 / (r + 1);
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        const std::string folder = dir.path().toStdString() + "/corpus";
        std::filesystem::create_directories(folder);
        const std::size_t n = documentCount();
        files.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::string text;
            for (int w = 0; w < WordsPerDocument; ++w)
                text += word(pick(random)) + (w % 12 == 11 ? ".\n" : " ");
            files.push_back(folder + "/doc" + std::to_string(i) + ".txt");
            std::ofstream(files.back()) << text;
        }
    }

    void importAll()
    {
        store = std::make_unique<cvstore::Store>(dir.path().toStdString() + "/store", true);
        store->addDataset("BENCH", "Benchmark corpus");
        const auto start = std::chrono::steady_clock::now();
        cvstore::importFiles(*store, {"BENCH", "BENCH", "", ""}, files);
        importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void indexXapian()
    {
        const auto start = std::chrono::steady_clock::now();
        xapian = std::make_unique<Xapian::WritableDatabase>(dir.path().toStdString() + "/xapian",
                                                            Xapian::DB_CREATE_OR_OVERWRITE);
        Xapian::TermGenerator generator;
        for (std::size_t i = 0; i < files.size(); ++i) {
            Xapian::Document doc;
            generator.set_document(doc);
            generator.index_text("Document " + std::to_string(i));
            generator.increase_termpos();
            generator.index_text(cvstore::extractText(files[i]));
            xapian->add_document(doc);
        }
        xapian->commit();
        xapianSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

Corpus& corpus()
{
    static Corpus c;
    return c;
}

Corpus& indexedCorpus()
{
    Corpus& c = corpus();
    if (!c.store)
        c.importAll();
    if (!c.xapian)
        c.indexXapian();
    return c;
}

void BM_Import(benchmark::State& state)
{
    Corpus& c = corpus();
    for (auto _ : state) {
        c.importAll();
        state.SetIterationTime(c.importSeconds);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(c.files.size()));
    state.counters["docs_per_s"] = static_cast<double>(c.files.size()) / c.importSeconds;
}

void BM_XapianIndex(benchmark::State& state)
{
    Corpus& c = corpus();
    for (auto _ : state) {
        c.indexXapian();
        state.SetIterationTime(c.xapianSeconds);
    }
    state.counters["docs_per_s"] = static_cast<double>(c.files.size()) / c.xapianSeconds;
}

// The query classes by vocabulary rank: very common, common, rare, and a
// phrase of two frequent words.
struct QueryClass {
    const char* name;
    std::vector<int> ranks;
    bool phrase;
};
const QueryClass classes[] = {
    {"very_common", {0}, false},
    {"common", {60}, false},
    {"rare", {15000}, false},
    {"phrase", {1, 2}, true},
};

std::string queryText(const QueryClass& q)
{
    std::string text;
    for (int r : q.ranks)
        text += (text.empty() ? "" : " ") + word(r);
    return q.phrase ? "\"" + text + "\"" : text;
}

void BM_Store(benchmark::State& state)
{
    Corpus& c = indexedCorpus();
    const QueryClass& q = classes[state.range(0)];
    const std::string match = *cvcrit::toFts5(queryText(q));
    std::size_t hits = 0;
    for (auto _ : state)
        hits = c.store->searchText(match, {}, 20).size();
    state.SetLabel(std::string(q.name) + " (" + queryText(q) + ")");
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_Xapian(benchmark::State& state)
{
    Corpus& c = indexedCorpus();
    const QueryClass& q = classes[state.range(0)];
    std::vector<Xapian::Query> terms;
    for (int r : q.ranks)
        terms.emplace_back(word(r));
    const Xapian::Query query =
        terms.size() == 1 ? terms[0] : Xapian::Query(Xapian::Query::OP_PHRASE, terms.begin(), terms.end());
    Xapian::Enquire enquire(*c.xapian);
    enquire.set_query(query);
    std::size_t hits = 0;
    for (auto _ : state)
        hits = enquire.get_mset(0, 20).size();
    state.SetLabel(std::string(q.name) + " (" + queryText(q) + ")");
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_Import)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_XapianIndex)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Store)->DenseRange(0, 3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Xapian)->DenseRange(0, 3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
