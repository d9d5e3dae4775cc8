// Document files kept deflated in the store: every way out gives the plain
// bytes, files that do not shrink stay as they are, damage is an error.
#include "cvint/file_copy.h"
#include "cvint/store.h"
#include "cvint/text_extract.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(StoredFile, TextIsKeptDeflatedAndEveryWayOutGivesThePlainBytes)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    // Past the first piece that decides, so that the rest streams through.
    std::string text;
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + std::to_string(i) + " of the minutes\n";
    std::string noise(100000, '\0');
    std::mt19937 random(1);
    for (auto& c : noise)
        c = static_cast<char>(random());
    write(root + "/minutes.txt", text);
    write(root + "/noise.bin", noise);
    write(root + "/empty.txt", "");

    cvstore::Store s(root + "/store", true);
    s.addDataset("MAIN", "");
    const auto minutes = s.addProfile("MAIN", "A", {"minutes", "", "", "", "", ""}, root + "/minutes.txt", "minutes");
    const auto other = s.addProfile("MAIN", "A", {"noise", "", "", "", "", ""}, root + "/noise.bin", "");
    const auto empty = s.addProfile("MAIN", "A", {"empty", "", "", "", "", ""}, root + "/empty.txt", "");
    const auto copy = s.copyProfile(minutes, "MAIN", "A");

    struct Case {
        std::int32_t number;
        const std::string& bytes;
        bool deflated;
    } cases[] = {{minutes, text, true}, {copy, text, true}, {other, noise, false}, {empty, std::string(), false}};
    for (const auto& c : cases) {
        const auto versions = s.versions(s.profile(c.number)->id);
        ASSERT_EQ(versions.size(), 1u);
        const cvstore::Version& v = versions[0];
        EXPECT_EQ(v.deflated, c.deflated) << c.number;
        EXPECT_EQ(v.size, static_cast<std::int64_t>(c.bytes.size())) << c.number;
        if (c.deflated) {
            EXPECT_LT(std::filesystem::file_size(v.path) * 4, c.bytes.size());
        }
        const std::string out = root + "/out" + std::to_string(c.number);
        EXPECT_TRUE(cvstore::copyStoredFile(v.path, v.deflated, out).ok());
        EXPECT_EQ(contents(out), c.bytes) << c.number;
        EXPECT_EQ(cvstore::copyStoredFile(v.path, v.deflated, out).targetError, EEXIST);  // never over a file
        EXPECT_EQ(cvstore::readStoredFile(v.path, v.deflated), c.bytes) << c.number;
    }
    const auto v = s.versions(s.profile(minutes)->id)[0];
    EXPECT_EQ(cvstore::extractStoredText(v.path, true, 30).text, text.substr(0, 30));
    // The same hash as the plain file's, so that importing it again finds it.
    EXPECT_EQ(s.db().integer(("SELECT count(*) FROM versions WHERE sha256 = '" +
                              cvstore::sha256OfFile(root + "/minutes.txt") + "'")
                                 .c_str()),
              2);

    // A damaged or cut file is a failure to read, never a short copy.
    const std::string stored = contents(v.path);
    for (const std::string& damaged : {stored.substr(0, stored.size() / 2), stored + "x",
                                       stored.substr(0, 20) + std::string(stored.size() - 20, 'z')}) {
        write(v.path, damaged);
        const std::string out = root + "/damaged";
        std::filesystem::remove(out);
        const auto copied = cvstore::copyStoredFile(v.path, true, out);
        EXPECT_NE(copied.sourceError, 0);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(cvstore::readStoredFile(v.path, true));
    }
}
