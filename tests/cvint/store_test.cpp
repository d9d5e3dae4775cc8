// Two sessions writing one store at once lose nothing.
#include "cvint/criteria.h"
#include "cvint/store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

TEST(Store, TwoWritersAtOnceGetDistinctNumbersAndLoseNoProfile)
{
    QTemporaryDir dir;
    const std::string store = dir.path().toStdString() + "/store";
    const std::string file = dir.path().toStdString() + "/a.txt";
    std::ofstream(file) << "shared words";
    {
        cvstore::Store s(store, true);
        s.addDataset("MAIN", "");
        s.addGroup({"STAF", "Staff"});
    }
    std::vector<std::int32_t> numbers[2];
    auto writer = [&](int who) {
        cvstore::Store s(store, false);  // a connection of its own, as a second desktop has
        for (int i = 0; i < 40; ++i)
            numbers[who].push_back(s.addProfile("MAIN", who ? "BOB" : "ALICE",
                                                {"doc " + std::to_string(i), "", "", "", "", ""}, file,
                                                "shared words"));
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    std::set<std::int32_t> all(numbers[0].begin(), numbers[0].end());
    all.insert(numbers[1].begin(), numbers[1].end());
    EXPECT_EQ(all.size(), 80u);
    cvstore::Store s(store, false);
    EXPECT_EQ(s.dataset("MAIN")->count, 80);
    EXPECT_EQ(s.searchText(*cvcrit::parseFullText("shared"), {}, 100).size(), 80u);
}

TEST(Store, CheckOutByOneRefusesTheOther)
{
    QTemporaryDir dir;
    const std::string store = dir.path().toStdString() + "/store";
    const std::string file = dir.path().toStdString() + "/a.txt";
    std::ofstream(file) << "x";
    cvstore::Store first(store, true);
    first.addDataset("MAIN", "");
    const auto number = first.addProfile("MAIN", "ALICE", {"doc", "", "", "", "", ""}, file, "x");
    cvstore::Store second(store, false);
    first.checkOut(number, "ALICE", file);
    try {
        second.checkOut(number, "BOB", file);
        FAIL() << "checked out twice";
    } catch (const cvstore::RefusedError& e) {
        EXPECT_EQ(e.why(), cvstore::Refusal::CheckedOut);
    }
    EXPECT_EQ(second.profile(number)->checkedOutBy, "ALICE");
}

TEST(Store, FullTextHitsComeBestFirstWithAndWithoutADatasetFilter)
{
    QTemporaryDir dir;
    const std::string store = dir.path().toStdString() + "/store";
    const std::string file = dir.path().toStdString() + "/a.txt";
    std::ofstream(file) << "x";
    cvstore::Store s(store, true);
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
    cvstore::Store other(store, false);
    EXPECT_EQ(other.searchText(comet, {}, 10)[0].number, often);
    s.checkOut(once, "A", file);
    s.checkIn(once, "A", "comet comet comet comet comet");
    EXPECT_EQ(s.searchText(comet, {}, 10)[0].number, once);
    EXPECT_EQ(other.searchText(comet, {}, 10)[0].number, once);
}
