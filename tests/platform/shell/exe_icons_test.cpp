#include "platform/win/exe_icons.h"

#include "tests/platform/shell/icon_bytes.h"

#include <gtest/gtest.h>

using namespace iconbytes;

namespace {

pdwin::ByteSpan Span(const Bytes& b) { return pdwin::ByteSpan(b.data(), b.size()); }

// Three icon groups: group k holds one 32 x 32 image with icon id 10 + k,
// plus a 16 x 16 image in the first group and an unrelated resource.
std::vector<Resource> ThreeIcons()
{
    return {
        {3, 10, IconImage(32)}, {3, 11, IconImage(32, 8)}, {3, 12, IconImage(32, 24)}, {3, 13, IconImage(16)},
        {14, 1, GroupIcon({{16, 13}, {32, 10}})},          {14, 2, GroupIcon({{32, 11}})},
        {14, 3, GroupIcon({{32, 12}})},                    {6, 1, Bytes(20, 0)},
    };
}

} // namespace

TEST(ExeIcons, ReadsGroupsOfPeAndNeFiles)
{
    for (const Bytes& file : {PeFile(ThreeIcons()), NeFile(ThreeIcons())}) {
        const auto res = pdwin::ReadExeIconResources(Span(file));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->groups.size(), 3u);
        EXPECT_EQ(res->icons.size(), 4u);
        const auto first = pdwin::DecodeExeIcon(*res, 0, 32, 32);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->width, 32);  // the 32 x 32 image of the group, not the first entry
        const auto third = pdwin::DecodeExeIcon(*res, 2, 32, 32);
        ASSERT_TRUE(third);
        EXPECT_FALSE(pdwin::DecodeExeIcon(*res, 3, 32, 32));
    }
}

TEST(ExeIcons, ProgramWithoutIconsAndOtherFiles)
{
    const auto none = pdwin::ReadExeIconResources(Span(NeFile({{6, 1, Bytes(8, 1)}})));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->groups.empty());
    EXPECT_FALSE(pdwin::ReadExeIconResources(Span(Bytes{'M', 'Z'})));
    EXPECT_FALSE(pdwin::ReadExeIconResources(Span(Bytes(100, 'x'))));
    Bytes badNext = PeFile(ThreeIcons());
    Put32(badNext, 0x3C, 0xFFFFFFF0);
    EXPECT_FALSE(pdwin::ReadExeIconResources(Span(badNext)));
}

TEST(ExeIcons, HostilePeResourceTrees)
{
    const Bytes good = PeFile(ThreeIcons());
    const std::size_t r = kPeResourceAt;
    // root directory layout: entries at r + 16; first type's name directory follows
    const std::size_t firstNameDir = r + 16 + 8 * 3;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"root entry counts far beyond the file", r + 12, 0xFFFFFFFF},
        {"type entry points back at the root", r + 16 + 4, 0x80000000u},
        {"name entry points back at its own directory", firstNameDir + 16 + 4,
         0x80000000u | static_cast<std::uint32_t>(firstNameDir - r)},
        {"subdirectory offset past the section", r + 16 + 4, 0x8FFFFFFFu},
        {"resource size beyond the file", 0x80 + 24 + 96 + 20, 0x7FFFFFFF},
        {"resource RVA + size overflows", 0x80 + 24 + 96 + 16, 0xFFFFFF00},
        {"section raw data beyond the file", 0x80 + 24 + 224 + 16, 0x7FFFFFFF},
        {"section count beyond the file", 0x80 + 6, 0xFFFF},
        {"optional header size too small", 0x80 + 20, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        if (c.at == 0x80 + 6 || c.at == 0x80 + 20)
            Put16(b, c.at, c.value);
        else
            Put32(b, c.at, c.value);
        const auto res = pdwin::ReadExeIconResources(Span(b));
        // either refused, or read without the damaged part: never more groups
        if (res) {
            EXPECT_LE(res->groups.size(), 3u);
            for (std::size_t i = 0; i < res->groups.size(); ++i)
                pdwin::DecodeExeIcon(*res, i, 32, 32);
        }
    }
}

TEST(ExeIcons, FourthLevelAndBadDataEntriesAreIgnored)
{
    Bytes b = PeFile(ThreeIcons());
    // find the language directory of the first RT_ICON and make its entry a directory
    const std::size_t r = kPeResourceAt;
    const std::uint32_t names = GetU32Le(b, r + 16 + 4) & 0x7FFFFFFF;
    const std::uint32_t lang = GetU32Le(b, r + names + 16 + 4) & 0x7FFFFFFF;
    Put32(b, r + lang + 16 + 4, 0x80000000u | lang);
    auto res = pdwin::ReadExeIconResources(Span(b));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->icons.size(), 3u);

    // a data entry whose RVA lies outside every section drops that icon only
    Bytes d = PeFile(ThreeIcons());
    const std::uint32_t entry = GetU32Le(d, r + lang + 16 + 4);
    Put32(d, r + entry, 0x7FFF0000);
    res = pdwin::ReadExeIconResources(Span(d));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->icons.size(), 3u);
    EXPECT_EQ(res->groups.size(), 3u);
}

TEST(ExeIcons, NamesOutsideTheSectionAreSkipped)
{
    const Bytes good = PeFile(ThreeIcons());
    const std::size_t r = kPeResourceAt;
    const std::size_t sectionSize = good.size() - r;
    // the name directory of RT_GROUP_ICON, the second type
    const std::uint32_t groups = GetU32Le(good, r + 16 + 8 + 4) & 0x7FFFFFFF;
    // its first group gets a name past the end, or one whose single
    // character runs one byte past it; a good name keeps the group
    struct Case {
        std::uint32_t nameAt;
        bool kept;
    };
    const Case cases[] = {{0x7FFFFFF0u, false},
                          {static_cast<std::uint32_t>(sectionSize - 1), false},
                          {static_cast<std::uint32_t>(sectionSize - 3), false},
                          {static_cast<std::uint32_t>(sectionSize - 4), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameAt);
        Bytes b = good;
        Put32(b, r + groups + 16, 0x80000000u | c.nameAt);
        if (c.nameAt + 2 <= sectionSize)
            Put16(b, r + c.nameAt, 1);
        const auto res = pdwin::ReadExeIconResources(Span(b));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->groups.size(), c.kept ? 3u : 2u);
    }
}

TEST(ExeIcons, HostileNeResourceTables)
{
    const Bytes good = NeFile(ThreeIcons());
    const std::size_t table = 0x40 + 0x40;
    struct Case {
        const char* what;
        std::size_t at;
        unsigned value;
        bool refused;
    };
    const Case cases[] = {
        {"alignment shift 40", table, 40, true},
        {"first type's count beyond the file", table + 2 + 2, 0xFFFF, true},
        {"table offset beyond the file", 0x40 + 0x24, 0xFFF0, true},
        {"resource offset beyond the file", table + 2 + 8, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        Put16(b, c.at, c.value);
        const auto res = pdwin::ReadExeIconResources(Span(b));
        EXPECT_EQ(!res.has_value(), c.refused);
        if (res)
            for (std::size_t i = 0; i < res->groups.size(); ++i)
                pdwin::DecodeExeIcon(*res, i, 32, 32);
    }
    // a table cut off before its end marker
    Bytes cut(good.begin(), good.begin() + static_cast<long>(table + 6));
    EXPECT_FALSE(pdwin::ReadExeIconResources(Span(cut)));
}
