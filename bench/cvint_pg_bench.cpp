// The PostgreSQL store beside the store directory in one run: import of a
// generated corpus, then ranked top-20 full-text queries of each class.
// Prints one table.
//
// CVINT_BENCH_DOCS documents (default 100000) of 150 words from a
// 20000-word vocabulary with a Zipf distribution, so that word ranks give
// rare, common and very common terms. The PostgreSQL store is in a new
// database of CVINT_BENCH_PG (a libpq connection string to a server where
// we may create databases), else of a throwaway server of our own. Per
// query class: the median of warm runs and the first run on a new
// connection, and how many of the top 20 both stores share (both rank by
// the same index and BM25: all 20).
#include "cvint/criteria.h"
#include "cvint/importer.h"
#include "cvint/pg_store.h"
#include "cvint/store.h"
#include "tests/support/pg_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

namespace {

constexpr int VocabularySize = 20000;
constexpr int TopK = 20;
constexpr int WarmRuns = 7;

// Distinct pronounceable words: the rank in base 20 over syllables.
std::string word(int rank)
{
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "ze", "po",
                                      "da", "fe", "gu", "hi", "jo", "bu", "ce", "wa", "yo", "xi"};
    std::string w;
    for (int r = rank + 20; r > 0; r /= 20)
        w += syllables[r % 20];
    return w;
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<std::string> makeCorpus(const std::string& folder, std::size_t n)
{
    std::mt19937 random(42);
    std::vector<double> weights(VocabularySize);
    for (int r = 0; r < VocabularySize; ++r)
        weights[static_cast<std::size_t>(r)] = 1.0 / (r + 1);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < n; ++i) {
        std::string text;
        for (int w = 0; w < 150; ++w)
            text += word(pick(random)) + (w % 12 == 11 ? ".\n" : " ");
        files.push_back(folder + "/doc" + std::to_string(i) + ".txt");
        std::ofstream(files.back()) << text;
    }
    return files;
}

struct Timed {
    double warm = 0, cold = 0;
    std::set<std::int32_t> top;
};

Timed timeQuery(const std::function<std::unique_ptr<cvstore::DocumentStore>()>& open, cvstore::DocumentStore& warm,
                const cvft::Query& q)
{
    Timed t;
    {
        const auto fresh = open();
        const auto start = std::chrono::steady_clock::now();
        fresh->searchText(q, {}, TopK);
        t.cold = since(start);
    }
    std::vector<double> runs;
    for (int i = 0; i < WarmRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto hits = warm.searchText(q, {}, TopK);
        runs.push_back(since(start));
        if (i == 0)
            for (const auto& h : hits)
                t.top.insert(h.number);
    }
    t.warm = median(runs);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* count = std::getenv("CVINT_BENCH_DOCS");
    const std::size_t n = count && std::atol(count) > 0 ? static_cast<std::size_t>(std::atol(count)) : 100000;
    std::string conninfo;
    if (const char* base = std::getenv("CVINT_BENCH_PG")) {
        conninfo = base;  // a database of its own on that server
        cvpg::Connection admin(conninfo);
        admin.run("DROP DATABASE IF EXISTS cvint_pg_bench");
        admin.run("CREATE DATABASE cvint_pg_bench");
        conninfo += " dbname=cvint_pg_bench";
    } else if (auto* server = pdtest::PgServer::shared())
        conninfo = server->createDatabase();
    else {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", pdtest::PgServer::why().c_str());
        return 1;
    }

    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    std::printf("corpus: %zu documents of 150 words\n", n);
    const auto files = makeCorpus(root + "/corpus", n);
    const cvstore::ImportOptions options{"BENCH", "BENCH", "", ""};

    auto openSqlite = [&] { return std::make_unique<cvstore::Store>(root + "/store", false); };
    auto openPg = [&] { return std::make_unique<cvstore::PgStore>(conninfo, false); };
    double importSqlite = 0, importPg = 0;
    {
        cvstore::Store s(root + "/store", true);
        s.addDataset("BENCH", "");
        const auto start = std::chrono::steady_clock::now();
        cvstore::importFiles(s, options, files);
        importSqlite = since(start);
    }
    {
        cvstore::PgStore s(conninfo, true);
        s.addDataset("BENCH", "");
        const auto start = std::chrono::steady_clock::now();
        cvstore::importFiles(s, options, files);
        importPg = since(start);
        s.connection().run("VACUUM ANALYZE");
    }
    std::printf("import: directory %.1f s (%.0f docs/s), PostgreSQL %.1f s (%.0f docs/s), ratio %.2f\n\n",
                importSqlite, static_cast<double>(n) / importSqlite, importPg, static_cast<double>(n) / importPg,
                importPg / importSqlite);

    const std::string prefix = word(3).substr(0, 4);
    const std::pair<const char*, std::string> classes[] = {
        {"rare", word(15000)},
        {"common", word(60)},
        {"very common", word(0)},
        {"two words", word(30) + " " + word(80)},
        {"phrase", "\"" + word(1) + " " + word(2) + "\""},
        {"prefix", prefix + "*"},
    };
    const auto sqlite = openSqlite();
    const auto pg = openPg();
    std::printf("%-12s %-22s %9s %9s %9s %9s %7s %8s\n", "class", "query", "dir warm", "pg warm", "dir cold", "pg cold",
                "ratio", "shared");
    for (const auto& [name, text] : classes) {
        const cvft::Query q = *cvcrit::parseFullText(text);
        const Timed a = timeQuery(openSqlite, *sqlite, q), b = timeQuery(openPg, *pg, q);
        std::size_t shared = 0;
        for (const auto doc : a.top)
            shared += b.top.count(doc);
        std::printf("%-12s %-22s %7.2fms %7.2fms %7.2fms %7.2fms %7.2f %5zu/%d  (%lld matches)\n", name, text.c_str(),
                    a.warm * 1e3, b.warm * 1e3, a.cold * 1e3, b.cold * 1e3, b.warm / a.warm, shared, TopK,
                    static_cast<long long>(pg->countText(q, {})));
    }
    return 0;
}
