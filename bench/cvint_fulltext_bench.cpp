// Import speed, store size and ranked top-20 full-text queries of the DMS
// store, side by side with Xapian over the same texts, scored by the same
// BM25 (k1 1.2, b 0.75, the same idf) and with the same phrase meaning (the
// words in order, scored as the words). Prints one table.
//
// Two generated corpora from a 20000-word vocabulary with a Zipf
// distribution, so that word ranks give rare, common and very common terms:
//   uniform  CVINT_BENCH_DOCS documents (default 100000) of 150 words;
//   mixed    CVINT_BENCH_MIXED_DOCS documents (default 10000) whose lengths
//            are drawn from a log-normal distribution (median 300 words,
//            from a few words to 30000), as real files are.
// Per query class: the median of warm runs (the same connection, repeated)
// and of cold runs (the first query on a newly opened connection or
// database, opening not counted), and whether the top-20 lists agree.
// Xapian first: its headers use names that Qt defines as macros.
#include <xapian.h>

#include "cvint/criteria.h"
#include "cvint/importer.h"
#include "cvint/store.h"
#include "cvint/text_extract.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int VocabularySize = 20000;
constexpr int TopK = 20;

std::size_t setting(const char* name, std::size_t fallback)
{
    const char* n = std::getenv(name);
    const long value = n ? std::strtol(n, nullptr, 10) : 0;
    return value > 0 ? static_cast<std::size_t>(value) : fallback;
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

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::uintmax_t treeSize(const std::string& path)
{
    std::uintmax_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path))
        if (e.is_regular_file())
            n += e.file_size();
    return n;
}

// The store's BM25, for Xapian: idf log((N - n + 0.5) / (n + 0.5)), at least
// 1e-6, times tf (k1 + 1) / (tf + k1 (1 - b + b len / avglen)).
class SameBM25 : public Xapian::Weight {
public:
    SameBM25()
    {
        need_stat(TERMFREQ);
        need_stat(COLLECTION_SIZE);
        need_stat(AVERAGE_LENGTH);
        need_stat(DOC_LENGTH);
        need_stat(DOC_LENGTH_MIN);
        need_stat(WDF);
        need_stat(WDF_MAX);
    }
    std::string name() const override { return "SameBM25"; }
    SameBM25* clone() const override { return new SameBM25; }
    void init(double factor) override
    {
        const double n = get_collection_size(), containing = get_termfreq();
        const double idf = std::log((n - containing + 0.5) / (containing + 0.5));
        idf_ = (idf > 0 ? idf : 1e-6) * factor;
        average_ = get_average_length() > 0 ? get_average_length() : 1;
    }
    double get_sumpart(Xapian::termcount wdf, Xapian::termcount length, Xapian::termcount) const override
    {
        return part(wdf, length);
    }
    double get_maxpart() const override { return part(get_wdf_upper_bound(), get_doclength_lower_bound()); }
    double get_sumextra(Xapian::termcount, Xapian::termcount) const override { return 0; }
    double get_maxextra() const override { return 0; }

private:
    double part(double wdf, double length) const
    {
        return wdf == 0 ? 0 : idf_ * wdf * 2.2 / (wdf + 1.2 * (0.25 + 0.75 * length / average_));
    }
    double idf_ = 0, average_ = 1;
};

struct QueryClass {
    const char* name;
    std::string text;    // as a user types it
    Xapian::Query xapian;
};

std::vector<QueryClass> queryClasses()
{
    const std::string prefix = word(3).substr(0, 4);
    return {
        {"rare", word(15000), Xapian::Query(word(15000))},
        {"common", word(60), Xapian::Query(word(60))},
        {"very common", word(0), Xapian::Query(word(0))},
        {"two words", word(30) + " " + word(80),
         Xapian::Query(Xapian::Query::OP_AND, Xapian::Query(word(30)), Xapian::Query(word(80)))},
        {"phrase", "\"" + word(1) + " " + word(2) + "\"",
         Xapian::Query(Xapian::Query::OP_PHRASE, Xapian::Query(word(1)), Xapian::Query(word(2)))},
        {"prefix", prefix + "*", Xapian::Query(Xapian::Query::OP_WILDCARD, prefix)},
    };
}

struct Corpus {
    const char* name;
    QTemporaryDir dir;
    std::vector<std::string> files;
    std::uintmax_t bytes = 0;

    Corpus(const char* label, std::size_t n, bool mixed) : name(label)
    {
        std::mt19937 random(42);
        std::vector<double> weights(VocabularySize);
        for (int r = 0; r < VocabularySize; ++r)
            weights[static_cast<std::size_t>(r)] = 1.0 / (r + 1);
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        std::lognormal_distribution<double> length(std::log(300.0), 1.2);
        const std::string folder = dir.path().toStdString() + "/corpus";
        std::filesystem::create_directories(folder);
        files.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const int words = mixed ? std::clamp(static_cast<int>(length(random)), 3, 30000) : 150;
            std::string text;
            for (int w = 0; w < words; ++w)
                text += word(pick(random)) + (w % 12 == 11 ? ".\n" : " ");
            files.push_back(folder + "/doc" + std::to_string(i) + ".txt");
            std::ofstream(files.back()) << text;
            bytes += text.size();
        }
    }

    // Each import into a store of its own, the earlier ones removed only
    // after the last: creating many files just after deleting as many is
    // slowed by the file system (it passes over the freed inodes), which
    // says nothing about the store.
    int storeRuns = 0;
    std::string storePath(int run = -1) const
    {
        return dir.path().toStdString() + "/store" + std::to_string(run < 0 ? storeRuns - 1 : run);
    }
    std::string xapianPath() const { return dir.path().toStdString() + "/xapian"; }

    double importStore()
    {
        ++storeRuns;
        cvstore::Store store(storePath(), true);
        store.addDataset("BENCH", "Benchmark corpus");
        const auto start = std::chrono::steady_clock::now();
        cvstore::importFiles(store, {"BENCH", "BENCH", "", ""}, files);
        const double s = seconds(start);
        store.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return s;
    }

    // The same words as the store indexes: the file's name, then its text;
    // the name is the document's data, as the store lists it with each hit.
    double importXapian()
    {
        const auto start = std::chrono::steady_clock::now();
        Xapian::WritableDatabase db(xapianPath(), Xapian::DB_CREATE_OR_OVERWRITE);
        Xapian::TermGenerator generator;
        for (const auto& f : files) {
            Xapian::Document doc;
            const std::string name = QFileInfo(QString::fromStdString(f)).completeBaseName().toStdString();
            doc.set_data(name);
            generator.set_document(doc);
            generator.index_text(name);
            generator.increase_termpos();
            generator.index_text(cvstore::extractText(f));
            db.add_document(doc);
        }
        db.commit();
        return seconds(start);
    }
};

std::uintmax_t indexBytes(const std::string& store)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2((store + "/corvane.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::uintmax_t n = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'ft\\_%' ESCAPE '\\' "
                           "OR name LIKE 'sqlite\\_autoindex\\_ft\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = static_cast<std::uintmax_t>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

using Ranking = std::vector<std::pair<std::uint32_t, double>>;

Ranking storeSearch(cvstore::Store& store, const cvft::Query& q)
{
    Ranking out;
    for (const auto& h : store.searchText(q, {}, TopK))
        out.emplace_back(static_cast<std::uint32_t>(h.number), h.score);
    return out;
}

Ranking xapianSearch(Xapian::Database& db, const Xapian::Query& q)
{
    Xapian::Enquire enquire(db);
    enquire.set_query(q);
    enquire.set_weighting_scheme(SameBM25());
    Ranking out;
    const Xapian::MSet m = enquire.get_mset(0, TopK);
    for (auto it = m.begin(); it != m.end(); ++it)
        if (!it.get_document().get_data().empty())  // the name, as the store's hits have theirs
            out.emplace_back(*it, it.get_weight());
    return out;
}

// "same", "same up to ties" or what differs first.
std::string compare(const Ranking& a, const Ranking& b)
{
    if (a.size() != b.size())
        return std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " hits";
    auto near = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(y)); };
    bool swapped = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!near(a[i].second, b[i].second))
            return "score #" + std::to_string(i + 1) + " differs";
        if (a[i].first != b[i].first) {
            // Places among equal scores may differ; the last equal score may be cut anywhere.
            const bool tied = (i > 0 && near(b[i - 1].second, b[i].second)) ||
                              (i + 1 < b.size() && near(b[i + 1].second, b[i].second)) || i + 1 == b.size();
            if (!tied)
                return "document #" + std::to_string(i + 1) + " differs";
            swapped = true;
        }
    }
    return swapped ? "same up to ties" : "same";
}

template <class Run>
std::pair<double, double> timeRuns(int warmRuns, int coldRuns, Run&& run)
{
    std::vector<double> warm, cold;
    for (int i = 0; i < coldRuns; ++i)
        cold.push_back(run(true));
    for (int i = 0; i < warmRuns; ++i)
        warm.push_back(run(false));
    return {median(warm) * 1e3, median(cold) * 1e3};
}

void runCorpus(Corpus& c, int importRuns)
{
    std::vector<double> ours, theirs;
    for (int i = 0; i < importRuns; ++i) {
        ours.push_back(c.importStore());
        theirs.push_back(c.importXapian());
    }
    for (int run = 0; run + 1 < c.storeRuns; ++run)
        std::filesystem::remove_all(c.storePath(run));
    const double n = static_cast<double>(c.files.size());
    std::printf("\n== %s corpus: %zu documents, %.1f MB of text\n", c.name, c.files.size(), c.bytes / 1e6);
    std::printf("import (docs/s, median of %d)   store %.0f   Xapian %.0f   ratio %.2f   (runs: store", importRuns,
                n / median(ours), n / median(theirs), median(theirs) / median(ours));
    for (const double t : ours)
        std::printf(" %.0f", n / t);
    std::printf(", Xapian");
    for (const double t : theirs)
        std::printf(" %.0f", n / t);
    std::printf(")\n");
    const auto storeBytes = treeSize(c.storePath()), xapianBytes = treeSize(c.xapianPath());
    const auto index = indexBytes(c.storePath());
    std::printf("size (MB)   corpus %.1f   store %.1f (%.2fx corpus, document copies included)   "
                "store index %.1f   Xapian index %.1f\n",
                c.bytes / 1e6, storeBytes / 1e6, static_cast<double>(storeBytes) / static_cast<double>(c.bytes),
                index / 1e6, xapianBytes / 1e6);

    std::printf("%-12s %-24s %10s %10s %10s %10s  %s\n", "class", "query", "ours warm", "Xap warm", "ours cold",
                "Xap cold", "top-20 lists");
    auto store = std::make_unique<cvstore::Store>(c.storePath(), false);
    auto xapian = std::make_unique<Xapian::Database>(c.xapianPath());
    std::vector<double> storeOpens, xapianOpens;
    for (const auto& q : queryClasses()) {
        const cvft::Query parsed = *cvcrit::parseFullText(q.text);
        const auto [ourWarm, ourCold] = timeRuns(50, 7, [&](bool cold) {
            if (cold) {
                store.reset();
                const auto open = std::chrono::steady_clock::now();
                store = std::make_unique<cvstore::Store>(c.storePath(), false);
                storeOpens.push_back(seconds(open));
            }
            const auto start = std::chrono::steady_clock::now();
            (void)storeSearch(*store, parsed);
            return seconds(start);
        });
        const auto [xWarm, xCold] = timeRuns(50, 7, [&](bool cold) {
            if (cold) {
                xapian.reset();
                const auto open = std::chrono::steady_clock::now();
                xapian = std::make_unique<Xapian::Database>(c.xapianPath());
                xapianOpens.push_back(seconds(open));
            }
            const auto start = std::chrono::steady_clock::now();
            (void)xapianSearch(*xapian, q.xapian);
            return seconds(start);
        });
        const Ranking a = storeSearch(*store, parsed), b = xapianSearch(*xapian, q.xapian);
        std::printf("%-12s %-24s %10.3f %10.3f %10.3f %10.3f  %s\n", q.name, q.text.c_str(), ourWarm, xWarm, ourCold,
                    xCold, compare(a, b).c_str());
    }
    std::printf("(times in ms, medians of 50 warm and 7 cold runs; opening, not counted in cold: store %.3f, "
                "Xapian %.3f)\n",
                median(storeOpens) * 1e3, median(xapianOpens) * 1e3);
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int importRuns = static_cast<int>(setting("CVINT_BENCH_IMPORTS", 2));
    {
        Corpus uniform("uniform", setting("CVINT_BENCH_DOCS", 100000), false);
        runCorpus(uniform, importRuns);
    }
    Corpus mixed("mixed", setting("CVINT_BENCH_MIXED_DOCS", 10000), true);
    runCorpus(mixed, importRuns);
}
