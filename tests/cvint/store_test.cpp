// Two sessions writing one store at once lose nothing, on either kind of store.
#include "cvint/criteria.h"
#include "tests/cvint/store_kinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

class Store : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { SKIP_WITHOUT(store); }
    TestStore store{GetParam()};
    const std::string file = store.scratch() + "/a.txt";
};

INSTANTIATE_FOR_BOTH_STORES(Store);

TEST_P(Store, TwoWritersAtOnceGetDistinctNumbersAndLoseNoProfile)
{
    std::ofstream(file) << "shared words";
    {
        const auto s = store.open(true);
        s->addDataset("MAIN", "");
        s->addGroup({"STAF", "Staff"});
    }
    std::vector<std::int32_t> numbers[2];
    auto writer = [&](int who) {
        const auto s = store.open();  // a connection of its own, as a second desktop has
        for (int i = 0; i < 40; ++i)
            numbers[who].push_back(s->addProfile("MAIN", who ? "BOB" : "ALICE",
                                                 {"doc " + std::to_string(i), "", "", "", "", ""}, file,
                                                "shared words"));
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    std::set<std::int32_t> all(numbers[0].begin(), numbers[0].end());
    all.insert(numbers[1].begin(), numbers[1].end());
    EXPECT_EQ(all.size(), 80u);
    const auto s = store.open();
    EXPECT_EQ(s->dataset("MAIN")->count, 80);
    EXPECT_EQ(s->searchText(*cvcrit::parseFullText("shared"), {}, 100).size(), 80u);
}

TEST_P(Store, CheckOutByOneRefusesTheOther)
{
    std::ofstream(file) << "x";
    const auto firstStore = store.open(true);
    auto& first = *firstStore;
    first.addDataset("MAIN", "");
    const auto number = first.addProfile("MAIN", "ALICE", {"doc", "", "", "", "", ""}, file, "x");
    const auto secondStore = store.open();
    auto& second = *secondStore;
    first.checkOut(number, "ALICE", file);
    try {
        second.checkOut(number, "BOB", file);
        FAIL() << "checked out twice";
    } catch (const cvstore::RefusedError& e) {
        EXPECT_EQ(e.why(), cvstore::Refusal::CheckedOut);
    }
    EXPECT_EQ(second.profile(number)->checkedOutBy, "ALICE");
}

TEST_P(Store, FullTextHitsComeBestFirstWithAndWithoutADatasetFilter)
{
    std::ofstream(file) << "x";
    const auto made = store.open(true);
    auto& s = *made;
    s.addDataset("MAIN", "");
    const cvft::Query comet = *cvcrit::parseFullText("comet");
    const std::string filler = " lorem ipsum dolor sit amet consectetur adipiscing elit sed do";
    const auto once = s.addProfile("MAIN", "A", {"once", "", "", "", "", ""}, file, "comet" + filler + filler);
    const auto often = s.addProfile("MAIN", "A", {"often", "", "", "", "", ""}, file, "comet comet comet" + filler);
    const auto longer = s.addProfile("MAIN", "A", {"longer", "", "", "", "", ""}, file,
                                     "comet comet comet" + filler + filler + filler + filler + filler);
    s.addProfile("MAIN", "A", {"none", "", "", "", "", ""}, file, "planet" + filler);
    for (const std::vector<std::string>& datasets : {std::vector<std::string>{}, std::vector<std::string>{"MAIN"}}) {
        const auto hits = s.searchText(comet, datasets, 10);
        ASSERT_EQ(hits.size(), 3u);
        EXPECT_EQ(hits[0].number, often);   // most occurrences in the shortest text
        EXPECT_EQ(hits[1].number, longer);  // as many, in a longer text
        EXPECT_EQ(hits[2].number, once);
        EXPECT_EQ(s.searchText(comet, datasets, 1).size(), 1u);
    }
    // A new text changes the order at once, in this session and in another.
    const auto otherStore = store.open();
    auto& other = *otherStore;
    EXPECT_EQ(other.searchText(comet, {}, 10)[0].number, often);
    s.checkOut(once, "A", file);
    s.checkIn(once, "A", "comet comet comet comet comet");
    EXPECT_EQ(s.searchText(comet, {}, 10)[0].number, once);
    EXPECT_EQ(other.searchText(comet, {}, 10)[0].number, once);
}

// Every kind of query finds the same documents on either store, and no
// input is taken for query syntax.
TEST_P(Store, FullTextQueriesFindTheSameDocumentsOnEitherStore)
{
    const auto made = store.open(true);
    auto& s = *made;
    s.addDataset("MAIN", "");
    std::ofstream(file) << "x";
    const std::map<std::string, std::string> docs = {
        {"Annual report", "The budget for next year, the BUDGET."},
        {"Letter", "Dear sir, thank you for the budget report"},
        {"Notes", "Caf\xc3\xa9 menu at o'clock; back\\slash"},
        {"Plans", "year plan for the airship hangar"},
    };
    for (const auto& [name, text] : docs)
        s.addProfile("MAIN", "A", {name, "", "", "", "", ""}, file, text);
    using Names = std::set<std::string>;
    const std::pair<const char*, Names> cases[] = {
        {"budget", {"Annual report", "Letter"}},
        {"\"next year\"", {"Annual report"}},
        {"\"year next\"", {}},
        {"budget -letter", {"Annual report"}},
        {"CAF\xc3\x89", {"Notes"}},
        {"air*", {"Plans"}},
        {"hangar OR menu", {"Notes", "Plans"}},
        {"o'clock", {"Notes"}},
        {"back\\slash", {"Notes"}},
        {"report budget", {"Annual report", "Letter"}},
        // Query syntax of either store is only punctuation here.
        {"budget' | 'year", {"Annual report"}},
        {"year:* & !plan", {"Plans"}},
        {"(budget) <-> ) && !!", {"Annual report", "Letter"}},
        {"zeppelin", {}},
    };
    for (const auto& [query, expected] : cases) {
        const auto parsed = cvcrit::parseFullText(query);
        ASSERT_TRUE(parsed) << query;
        Names found;
        for (const auto& hit : s.searchText(*parsed, {}, 10))
            found.insert(hit.name);
        EXPECT_EQ(found, expected) << query;
        EXPECT_EQ(s.countText(*parsed, {"main"}), static_cast<std::int64_t>(expected.size())) << query;
    }
}

// Contents of any size come back byte for byte (the database keeps them in
// chunks of 1 MiB), and a fetch never writes over a file.
TEST_P(Store, ContentsComeBackByteForByte)
{
    const auto made = store.open(true);
    auto& s = *made;
    s.addDataset("MAIN", "");
    std::mt19937 random(7);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20, (std::size_t{5} << 19) + 1}) {
        std::string bytes(size, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random());
        const std::string source = store.scratch() + "/in" + std::to_string(size) + ".bin";
        std::ofstream(source, std::ios::binary) << bytes;
        const auto number = s.addProfile("MAIN", "A", {"doc", "", "", "", "", ""}, source, "");
        const auto versions = s.versions(s.profile(number)->id);
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0].size, static_cast<std::int64_t>(size));
        const std::string target = store.scratch() + "/out" + std::to_string(size) + ".bin";
        ASSERT_TRUE(s.fetchVersion(versions[0], target).ok()) << size;
        std::ifstream in(target, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == bytes) << size;
        EXPECT_EQ(s.fetchVersion(versions[0], target).targetError, EEXIST);
        EXPECT_EQ(s.importedFrom("MAIN", source).front().first, number);
    }
}
