// The full-text index: words, the written form, and searches whose top
// lists must equal those of scoring every matching document.
#include "cvint/criteria.h"
#include "cvint/fulltext_index.h"
#include "cvint/schema.h"
#include "cvint/sqlite_db.h"
#include "cvint/store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>

namespace {

// A database in memory with the index's tables, gone when it closes. Declare it before the Index
// that uses its handle, so that the Index is destroyed while the connection is still open.
struct Db {
    sqlite3* handle = nullptr;
    Db()
    {
        sqlite3_open(":memory:", &handle);
        cvft::execute(handle, cvft::schema);
    }
    ~Db() { sqlite3_close(handle); }
};

// Splits with the index's own forEachWord. The reference scorer below uses it too, so an error in
// splitting would not show there; the tests of words have to catch it.
std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> out;
    cvft::forEachWord(text, 0, [&](std::string_view w, std::uint32_t) { out.emplace_back(w); });
    return out;
}

std::vector<cvft::DocId> docsOf(const std::vector<cvft::Ranked>& ranked)
{
    std::vector<cvft::DocId> out;
    for (const auto& r : ranked)
        out.push_back(r.doc);
    return out;
}

// The parse result is dereferenced unchecked, so text must be a query that parses.
cvft::Query parsed(const char* text)
{
    return *cvcrit::parseFullText(text);
}

}  // namespace

TEST(FullTextWords, SplitFoldedAndLimited)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(wordsOf("Hello, World! x-ray 42nd"), (V{"hello", "world", "x", "ray", "42nd"}));
    // The literals are broken before ber, and before bytes further down, because a hex escape
    // takes in every hex digit that follows: the b would otherwise become part of the escape.
    EXPECT_EQ(wordsOf("Caf\xc3\xa9 \xc3\x9c" "ber \xce\x9a\xce\xb1\xce\xbb\xce\xb7"), (V{"cafe", "uber", "\xce\xba\xce\xb1\xce\xbb\xce\xb7"}));
    EXPECT_EQ(wordsOf("e\xcc\x81t\xc3\xa9"), V{"ete"});     // a combining accent stays inside the word
    EXPECT_EQ(wordsOf("bad\xff\xfe" "bytes \xe2\x80\x94 dash"), (V{"bad", "bytes", "dash"}));
    EXPECT_EQ(wordsOf(std::string(65, 'a') + " b"), V{"b"});  // too long to index
    std::vector<std::uint32_t> positions;
    cvft::forEachWord(std::string(65, 'a') + " b c", 0, [&](std::string_view, std::uint32_t p) { positions.push_back(p); });
    // The word that is too long is left out but still uses up position 0, so b is at 1 and c at 2.
    // Otherwise a phrase could match across the gap.
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{1, 2}));
}

TEST(FullTextFormat, DocumentLengthsReadInPlaceWhateverTheirSize)
{
    std::vector<std::uint32_t> lengths(cvft::LengthChunk, 0);
    // The lengths lie on both sides of 65535, the largest value of 16 bits, and one needs all 32
    // bits. Both kinds must read back from the same row.
    const std::pair<cvft::DocId, std::uint32_t> set[] = {
        {1, 1}, {2, 65534}, {3, 65535}, {900, 70000}, {1023, 4000000000u}, {5, 150}};
    for (const auto& [doc, length] : set)
        lengths[doc] = length;
    const std::string row = cvft::encodeLengths(lengths);
    ASSERT_TRUE(cvft::lengthsFit(row));
    for (const auto& [doc, length] : set)
        EXPECT_EQ(cvft::lengthAt(row, cvft::LengthChunk * 7 + doc), length) << doc;
    EXPECT_EQ(cvft::lengthAt(row, 4), 0u);
    std::vector<std::uint32_t> back;
    ASSERT_TRUE(cvft::decodeLengths(row, back));
    // Decoding may give fewer places than a whole chunk; the places added here are zero, like
    // those never set in lengths.
    back.resize(cvft::LengthChunk);
    EXPECT_EQ(back, lengths);
    // Cut, padded or claiming more places than it holds: refused.
    for (const std::string& bad : {row.substr(0, row.size() - 1), row + "x", std::string("\xff\xff", 2),
                                   std::string("\x02\x00\x01", 3)})
        EXPECT_FALSE(cvft::lengthsFit(bad) && cvft::decodeLengths(bad, back));
}

TEST(FullTextIndex, AddRemoveAndBodyTextSurviveEveryPath)
{
    Db db;
    cvft::Index index(db.handle);
    index.add(1, "Annual report", "The budget for next year, the BUDGET.");
    index.add(2, "Letter", "Dear sir, thank you for the budget");
    index.add(3, "Notes", "caf\xc3\xa9 menu");
    // The body comes back as folded words without punctuation, and the title is not part of it.
    EXPECT_EQ(index.bodyText(1), "the budget for next year the budget");
    EXPECT_EQ(docsOf(index.search(parsed("budget"), 10, nullptr)), (std::vector<cvft::DocId>{1, 2}));
    EXPECT_EQ(docsOf(index.search(parsed("cafe"), 10, nullptr)), std::vector<cvft::DocId>{3});
    // In document 1 report stands only in the title and budget only in the body, so a search must
    // take both together. Document 2 has budget but no report.
    EXPECT_EQ(docsOf(index.search(parsed("report budget"), 10, nullptr)), std::vector<cvft::DocId>{1});
    index.remove(1);
    index.remove(1);  // twice is harmless
    EXPECT_EQ(docsOf(index.search(parsed("budget"), 10, nullptr)), std::vector<cvft::DocId>{2});
    EXPECT_TRUE(index.search(parsed("annual"), 10, nullptr).empty());
    EXPECT_EQ(index.bodyText(1), "");
    // A document added back into the middle of its words' blocks.
    index.add(1, "Again", "budget");
    EXPECT_EQ(docsOf(index.search(parsed("budget"), 10, nullptr)), (std::vector<cvft::DocId>{1, 2}));
    // A batch not flushed leaves nothing.
    index.startBatch();
    index.add(9, "", "zeppelin");
    // Without a flush before it, endBatch drops what was added since startBatch.
    index.endBatch();
    EXPECT_TRUE(index.search(parsed("zeppelin"), 10, nullptr).empty());
}

namespace {

// Scores every document the slow way, by the same formula.
struct Reference {
    // Must hold every word that a prefix can stand for in the documents, since prefixes are
    // expanded from this list and not from the documents.
    std::vector<std::string> vocabulary;
    std::map<cvft::DocId, std::vector<std::string>> docs;
    // Keeps the counts of one search, as counting goes through all documents. search() clears it
    // first, because documents come and go between searches.
    mutable std::map<std::string, double> counted;

    // The number of documents that hold w at least once, not the number of times it occurs.
    double count(const std::string& w) const
    {
        if (auto it = counted.find(w); it != counted.end())
            return it->second;
        double n = 0;
        for (const auto& [d, words] : docs)
            n += std::count(words.begin(), words.end(), w) > 0;
        return counted[w] = n;
    }

    // For 10 documents of which 2 hold the word this is log(8.5 / 2.5), about 1.22. From half of
    // the documents on the logarithm is zero or negative, and the tiny floor keeps such a word
    // from lowering a score.
    static double idf(double n, double containing)
    {
        const double v = std::log((n - containing + 0.5) / (containing + 0.5));
        return v > 0 ? v : 1e-6;
    }

    // The score of term in words, or -1 when it does not match.
    double score(const cvft::Term& term, const std::vector<std::string>& words, double average) const
    {
        const auto parts = wordsOf(term.text);
        const double n = static_cast<double>(docs.size());
        // Only the last word of a term can be a prefix: in "beta al*" beta must match whole, while
        // al matches alpha and alder.
        auto matchesAt = [&](std::size_t i, std::size_t k) {
            const auto& w = words[i];
            return term.prefix && k + 1 == parts.size() ? w.compare(0, parts[k].size(), parts[k]) == 0 : w == parts[k];
        };
        bool found = false;
        // Tries each place where the whole phrase still fits; a document shorter than the phrase
        // is never entered and so does not match.
        for (std::size_t i = 0; i + parts.size() <= words.size() && !found; ++i) {
            bool all = true;
            for (std::size_t k = 0; k < parts.size() && all; ++k)
                all = matchesAt(i + k, k);
            found = all;
        }
        if (!found)
            return -1;
        double s = 0;
        const double len = static_cast<double>(words.size());
        // The phrase only decides whether the document matches. The score then counts each of its
        // words wherever it stands: for "alpha beta", the text alpha beta alpha has a count of 2
        // for alpha and 1 for beta.
        for (std::size_t k = 0; k < parts.size(); ++k) {
            double tf = 0, containing = 0;
            for (std::size_t i = 0; i < words.size(); ++i)
                tf += matchesAt(i, k);
            if (term.prefix && k + 1 == parts.size()) {
                // The number of documents with any word of the prefix is estimated as if the words
                // fell independently. With 100 documents, and words in 30 and 50 of them, none is
                // 0.7 * 0.5 = 0.35 and containing is 65, whatever the true overlap.
                double none = 1;
                for (const auto& w : vocabulary)
                    if (w.compare(0, parts[k].size(), parts[k]) == 0 && count(w) > 0)
                        none *= 1 - count(w) / n;
                containing = n * (1 - none);
            } else
                containing = count(parts[k]);
            // The BM25 formula with k1 = 1.2 and b = 0.75. A word that occurs once in a document
            // of average length gives 2.2 / 2.2 = 1 times its idf; three times gives 6.6 / 4.2,
            // about 1.57, so repeats count for less and less.
            s += idf(n, containing) * tf * 2.2 / (tf + 1.2 * (0.25 + 0.75 * len / average));
        }
        return s;
    }

    std::vector<cvft::Ranked> search(const cvft::Query& q, std::size_t limit) const
    {
        counted.clear();
        double total = 0;
        for (const auto& [d, words] : docs)
            total += static_cast<double>(words.size());
        const double average = total / static_cast<double>(docs.size());
        std::vector<cvft::Ranked> out;
        for (const auto& [d, words] : docs) {
            double s = 0;
            bool ok = true;
            // Every group must have a matching term, and the terms within a group are
            // alternatives. There is no early exit, because each alternative that matches adds to
            // the score.
            for (const auto& group : q.all) {
                bool any = false;
                for (const auto& t : group)
                    if (const double v = score(t, words, average); v >= 0)
                        s += v, any = true;
                ok = ok && any;
            }
            // An excluded term only shuts documents out. Its score is compared with zero, as -1
            // stands for no match, and never added.
            for (const auto& t : q.none)
                ok = ok && score(t, words, average) < 0;
            if (ok)
                out.push_back({d, s});
        }
        std::sort(out.begin(), out.end(), [](const cvft::Ranked& a, const cvft::Ranked& b) {
            return a.score > b.score || (a.score == b.score && a.doc < b.doc);
        });
        if (out.size() > limit)
            out.resize(limit);
        return out;
    }
};

// Equal lists, where documents of (nearly) equal score may swap places.
void expectSameTop(const std::vector<cvft::Ranked>& got, const std::vector<cvft::Ranked>& want, const char* query)
{
    // Stops here when the sizes differ, since the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), want.size()) << query;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The tolerance grows with the score but never falls below 1e-9: the index may add the
        // same parts in another order and so round differently.
        EXPECT_NEAR(got[i].score, want[i].score, 1e-9 * std::max(1.0, want[i].score)) << query << " #" << i;
        if (std::abs(got[i].score - want[i].score) > 1e-9)
            continue;
        // A neighbour in the wanted list within 1e-9 means that rounding alone may decide the
        // order, so the document is not compared there. The scores have been compared already.
        const bool tied = (i > 0 && std::abs(want[i - 1].score - want[i].score) < 1e-9) ||
                          (i + 1 < want.size() && std::abs(want[i + 1].score - want[i].score) < 1e-9);
        if (!tied) {
            EXPECT_EQ(got[i].doc, want[i].doc) << query << " #" << i;
        }
    }
}

}  // namespace

TEST(FullTextSearch, TopListsEqualScoringEveryDocumentThroughAddsAndRemoves)
{
    Db db;
    cvft::Index index(db.handle);
    const std::vector<std::string> vocabulary = {"alpha", "beta", "gamma", "delta", "alder", "alpine", "bravo",
                                                 "charlie", "dune", "echo", "fox", "golf", "hotel", "india"};
    // The three extra words are never drawn at random. They go in by document number only, yet the
    // reference must know them.
    auto known = vocabulary;
    known.insert(known.end(), {"kilo", "lima", "mike"});
    Reference ref{known, {}, {}};
    std::mt19937 random(7);
    std::vector<double> weights;
    // The weights fall as 1, 1/2, 1/3 and so on: alpha is the most frequent and india, with 1/14,
    // the rarest, which gives both long and short lists of documents.
    for (std::size_t r = 0; r < vocabulary.size(); ++r)
        weights.push_back(1.0 / static_cast<double>(r + 1));
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::lognormal_distribution<double> length(3.0, 1.0);
    auto addDoc = [&](cvft::DocId d) {
        std::string text;
        // The median of the distribution is e^3, about 20 words; the cap and the 1 added keep each
        // text between 1 and 401 random words.
        const int n = 1 + static_cast<int>(std::min(400.0, length(random)));
        for (int i = 0; i < n; ++i)
            text += vocabulary[pick(random)] + " ";
        if (d % 20 == 0)  // a word of many documents far apart
            text += "kilo ";
        // Added one at a time, their blocks grow past keeping their
        // lengths: one dense and one sparse.
        if (d > 700 && d <= 760)
            text += "lima ";
        if (d >= 2000)
            text += "mike ";
        // The index and the reference get the same text under the same id, so the two stay
        // comparable after each step. A removal must likewise be made in both.
        index.add(d, "", text);
        ref.docs[d] = wordsOf(text);
    };
    index.startBatch();
    for (cvft::DocId d = 1; d <= 700; ++d)
        addDoc(d);
    // The flush has to come before endBatch, which would otherwise drop all 700 documents.
    index.flush();
    index.endBatch();
    for (cvft::DocId d = 3; d <= 700; d += 7) {  // out of the middle of blocks
        index.remove(d);
        ref.docs.erase(d);
    }
    for (cvft::DocId d = 10; d <= 700; d += 70) {  // back into them
        // These ids were among those just removed (10 is 3 + 7), so this removes them a second
        // time, which must do nothing. The document then comes back with a new text.
        index.remove(d);
        addDoc(d);
    }
    for (cvft::DocId d = 701; d <= 760; ++d)
        addDoc(d);
    // Forty documents, 2000 to 4730, each 70 ids after the last: the sparse counterpart to the
    // sixty consecutive ones above.
    for (cvft::DocId d = 2000; d < 2000 + 40 * 70; d += 70)
        addDoc(d);
    for (const char* text : {"lima", "mike", "lima OR mike alpha", "india", "alpha", "hotel golf", "\"alpha beta\"", "\"india alpha\"", "al*", "\"beta al*\"",
                             "golf OR hotel", "alpha -beta", "fox -\"alpha beta\"", "dune OR \"echo fox\" india", "kilo",
                             "kilo alpha", "kilo OR india", "\"alpha beta\" \"gamma alpha\"",
                             "\"beta alpha\" OR india -\"gamma beta\""})
        for (const std::size_t k : {1u, 10u, 1000u})
            expectSameTop(index.search(parsed(text), k, nullptr), ref.search(parsed(text), k), text);
}

TEST(FullTextIndex, WhatARollbackOrAnotherConnectionChangedIsNotAssumed)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/x.db";
    sqlite3 *a = nullptr, *b = nullptr;
    sqlite3_open(path.c_str(), &a);
    sqlite3_open(path.c_str(), &b);
    cvft::execute(a, "PRAGMA journal_mode=WAL");
    cvft::execute(a, cvft::schema);
    {
        cvft::Index first(a), second(b);
        first.add(1, "", "apple");
        // The transaction is opened outside the index, which therefore is not told when it is
        // rolled back and has to notice by itself that its flushed document 2 is gone.
        cvft::execute(a, "BEGIN IMMEDIATE");
        first.startBatch();
        first.add(2, "", "apple pear");
        first.flush();
        first.endBatch();
        cvft::execute(a, "ROLLBACK");
        EXPECT_EQ(docsOf(first.search(parsed("apple"), 10, nullptr)), std::vector<cvft::DocId>{1});
        EXPECT_TRUE(first.search(parsed("pear"), 10, nullptr).empty());
        first.add(3, "", "apple");   // after the rolled-back document, not after 2
        second.add(4, "", "apple");  // meanwhile on another connection
        first.add(5, "", "apple");
        // Documents 3 and 5 come from one connection and 4 from the other. Had either written from
        // what it remembered of the block, a document of the other would be missing here.
        EXPECT_EQ(docsOf(second.search(parsed("apple"), 10, nullptr)), (std::vector<cvft::DocId>{1, 3, 4, 5}));
        EXPECT_EQ(first.bodyText(4), "apple");
    }
    // The block above ends first, so that both indexes are gone before their connections close.
    sqlite3_close(a);
    sqlite3_close(b);
}

namespace {

// Rewrites the blocks as a store of schema version 4 held them: the largest
// count and shortest length as columns, each document as its step, count
// and length, and no lengths apart.
void toVersion4Blocks(cvstore::Database& db)
{
    db.exec(
        "CREATE TABLE earlier(id INTEGER PRIMARY KEY, term INTEGER NOT NULL, last_doc INTEGER NOT NULL, "
        "count INTEGER NOT NULL, max_count INTEGER NOT NULL, min_length INTEGER NOT NULL, docs BLOB NOT NULL)");
    auto rows = db.prepare("SELECT id, term, last_doc, count, docs, bounds FROM ft_blocks");
    auto insert = db.prepare("INSERT INTO earlier VALUES(?, ?, ?, ?, ?, ?, ?)");
    auto lengthOf = db.prepare("SELECT length FROM ft_docs WHERE id = ?");
    std::vector<cvft::DocId> docs;
    std::vector<std::uint32_t> counts, lengths;
    while (rows.step()) {
        cvft::Bounds bounds;
        bool inlined = false;
        ASSERT_TRUE(cvft::decodeBounds(rows.text(5), bounds, inlined));
        ASSERT_TRUE(cvft::decodeDocs(rows.text(4), inlined, docs, counts, lengths));
        // A block that carries its lengths inline has had them filled in by decodeDocs. For the
        // others they are fetched from ft_docs, in the order of docs, so that the three lists run
        // in step.
        for (std::size_t i = 0; !inlined && i < docs.size(); ++i) {
            lengthOf.bind(1, std::int64_t{docs[i]});
            ASSERT_TRUE(lengthOf.step());
            lengths.push_back(static_cast<std::uint32_t>(lengthOf.integer(0)));
            lengthOf.reset();
        }
        std::string bytes;
        cvft::DocId previous = 0;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            // Each document is written as its distance from the one before, starting from 0: ids
            // 5, 9 and 12 become 5, 4 and 3. The start is per block, so each block can be read
            // alone.
            cvft::putVarint(bytes, docs[i] - previous);
            cvft::putVarint(bytes, counts[i]);
            cvft::putVarint(bytes, lengths[i]);
            previous = docs[i];
        }
        insert.bind(1, rows.integer(0)).bind(2, rows.integer(1)).bind(3, rows.integer(2)).bind(4, rows.integer(3));
        insert.bind(5, *std::max_element(counts.begin(), counts.end()));
        insert.bind(6, *std::min_element(lengths.begin(), lengths.end())).bindBlob(7, bytes).run();
        insert.reset();
    }
    // The old table takes its indexes with it, so the index of version 4 is made anew after the
    // renaming. Setting user_version is what makes the next opening of the store run the upgrade.
    db.exec(
        "DROP TABLE ft_blocks; ALTER TABLE earlier RENAME TO ft_blocks; "
        "CREATE INDEX ft_blocks_by_term ON ft_blocks(term, last_doc, count, max_count, min_length); "
        "DROP TABLE ft_doc_lengths; PRAGMA user_version = 4");
}

}  // namespace

TEST(FullTextUpgrade, AStoreOfVersion4KeepsItsResultsAndGoesOnIndexing)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/store", file = tmp.path().toStdString() + "/a.txt";
    std::ofstream(file) << "x";
    const std::vector<std::string> vocabulary = {"alpha", "beta", "gamma", "delta", "echo", "fox"};
    std::mt19937 random(3);
    std::discrete_distribution<std::size_t> pick({6, 5, 4, 3, 2, 1});
    std::lognormal_distribution<double> length(3.0, 1.2);
    const char* queries[] = {"alpha", "fox", "beta gamma", "\"delta echo\"", "al* -fox", "echo OR fox"};
    // The results from before the upgrade, with their exact scores: they are compared for equality
    // below, so even a difference in rounding would show.
    std::map<std::string, std::vector<std::pair<std::int32_t, double>>> before;
    auto results = [&](cvstore::Store& s, const char* q) {
        std::vector<std::pair<std::int32_t, double>> out;
        for (const auto& h : s.searchText(parsed(q), {}, 20))
            out.emplace_back(h.number, h.score);
        return out;
    };
    {
        cvstore::Store s(dir, true);
        s.addDataset("MAIN", "");
        for (int d = 0; d < 400; ++d) {  // several blocks a word
            std::string text;
            for (int n = 1 + static_cast<int>(std::min(300.0, length(random))); n > 0; --n)
                text += vocabulary[pick(random)] + " ";
            s.addProfile("MAIN", "A", {"doc", "", "", "", "", ""}, file, text);
        }
        for (const char* q : queries)
            before[q] = results(s, q);
    }
    {
        // The first store has been closed by the end of its block. The tables are rewritten
        // through a plain Database, as opening a Store here would bring the schema up to date
        // again.
        cvstore::Database db(dir + "/corvane.db", cvstore::Database::Mode::ReadWrite);
        toVersion4Blocks(db);
    }
    cvstore::Store s(dir, false);
    EXPECT_EQ(s.db().integer("PRAGMA user_version"), cvstore::currentSchemaVersion());
    // The version number alone would not show that the blocks were rewritten; the missing column
    // does.
    EXPECT_EQ(s.db().integer("SELECT count(*) FROM pragma_table_info('ft_blocks') WHERE name = 'max_count'"), 0);
    for (const char* q : queries)
        EXPECT_EQ(results(s, q), before[q]) << q;
    // The upgraded blocks take new documents and give old ones up.
    s.deleteProfile(1, cvstore::User{"A", "A", "", "", true, ""});
    // Three times the same word and nothing else: a high count in a very short text, which puts it
    // at the head of the list for fox.
    const auto added = s.addProfile("MAIN", "A", {"doc", "", "", "", "", ""}, file, "fox fox fox");
    // The limit of 500 is above the 400 documents left, so the list is complete and the absence of
    // number 1 means that it is gone, not merely ranked too low.
    const auto top = s.searchText(parsed("fox"), {}, 500);
    EXPECT_EQ(top.front().number, added);
    EXPECT_TRUE(std::none_of(top.begin(), top.end(), [](const cvstore::Hit& h) { return h.number == 1; }));
}
