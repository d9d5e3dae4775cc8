// The DMS's string file: the codes the desktop reads are the ones the DMS
// writes into its records, and a damaged file is refused.
#include "cvint/dms_strings.h"
#include "cvint/records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(DmsStrings, CodesMatchTheRecords)
{
    const auto texts = cvtext::parseStringFile(bytesOf(PD_BIN_DIR "/corvane.ctx"));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->at(3630), cvrec::ManagerMark);
    EXPECT_EQ(texts->at(3692), cvrec::OrdinaryClass);
    EXPECT_EQ(texts->at(3693), cvrec::MarkListClass);
    ASSERT_TRUE(cvtext::load(PD_BIN_DIR "/corvane.ctx"));
    EXPECT_EQ(cvtext::text(cvtext::DeleteQuestion, "12", "Memo"), "Delete document 12 \"Memo\" with all its versions?");
    EXPECT_EQ(cvtext::text(static_cast<cvtext::Id>(3999)), "#3999");
}

TEST(DmsStrings, DamagedFilesAreRefused)
{
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const std::string good = le32(8) + le32(0xFFFFFFFF) + std::string("\x02\x00hi", 4);
    const auto parsed = cvtext::parseStringFile(good);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at(0), "hi");
    EXPECT_EQ(parsed->count(1), 0u);
    const std::string bad[] = {
        le32(8) + le32(0xFFFFFFFF) + std::string("\x09\x00hi", 4),  // length past the end
        le32(100) + le32(0xFFFFFFFF),                               // offset past the end
        le32(2) + std::string("\x00\x00", 2),                      // text inside the index
        le32(6) + std::string("\x00\x00\x00\x00", 4),              // index not whole entries
    };
    for (const auto& b : bad)
        EXPECT_FALSE(cvtext::parseStringFile(b));
    EXPECT_TRUE(cvtext::parseStringFile("")->empty());
}
