/*
 * Writes program, library, icon and text files to temporary drives and asks ExtractIcon for their
 * icon counts and icons. The files come from the byte builders, so the expected numbers follow
 * from the resource list. A handle may also carry a plain number, which is why results are
 * compared as integers.
 */
#include "platform/win/shellapi.h"

#include "platform/win/gdi.h"
#include "tests/platform/shell/icon_bytes.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

using namespace iconbytes;

namespace {

// As an index, this asks for the number of icons.
constexpr UINT kCount = static_cast<UINT>(-1);

// Makes a returned count comparable with a number.
std::uintptr_t Value(HICON h) { return reinterpret_cast<std::uintptr_t>(h); }

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

} // namespace

TEST(ExtractIcon, CountsAndIconsOfEveryKindOfFile)
{
    TempDrives drives;
    const std::vector<Resource> res = {
        {3, 1, IconImage(32)}, {3, 2, IconImage(32, 8)}, {14, 1, GroupIcon({{32, 1}})}, {14, 2, GroupIcon({{32, 2}})},
    };
    drives.writeFile("APP.EXE", AsString(PeFile(res)));
    drives.writeFile("OLD.DLL", AsString(NeFile(res)));
    // Two sizes of one picture, so it counts as 1 icon.
    drives.writeFile("ONE.ICO", AsString(IconFile({IconImage(16), IconImage(32)})));
    drives.writeFile("NOTE.TXT", "just text, no icons at all");
    drives.writeFile("BARE.EXE", AsString(NeFile({{6, 1, Bytes(4, 0)}})));

    struct Case {
        const char* path;
        std::uintptr_t count;
    };
    const Case cases[] = {
        {"C:\\APP.EXE", 2}, {"C:\\OLD.DLL", 2}, {"C:\\ONE.ICO", 1}, {"C:\\BARE.EXE", 0},
        {"C:\\NOTE.TXT", 1 /* not a kind of file that holds icons */}, {"C:\\MISSING.ICO", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Value(ExtractIcon(nullptr, c.path, kCount)), c.count);
    }
    for (const char* path : {"C:\\APP.EXE", "C:\\OLD.DLL"}) {
        for (UINT i : {0u, 1u}) {
            HICON icon = ExtractIcon(nullptr, path, i);
            // Neither 0 for no icon nor 1 for a file of another kind.
            EXPECT_GT(Value(icon), 1u) << path << " " << i;
            DestroyIcon(icon);
        }
        EXPECT_EQ(ExtractIcon(nullptr, path, 2), nullptr);
    }
    HICON icon = ExtractIcon(nullptr, "C:\\ONE.ICO", 0);
    EXPECT_GT(Value(icon), 1u);
    DestroyIcon(icon);
    EXPECT_EQ(ExtractIcon(nullptr, "C:\\ONE.ICO", 1), nullptr);
    EXPECT_EQ(ExtractIcon(nullptr, "C:\\NOTE.TXT", 0), PdNotAnIconFile());
    EXPECT_EQ(ExtractIcon(nullptr, nullptr, 0), PdNotAnIconFile());
}
