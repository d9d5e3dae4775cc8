/*
 * Checks how an icon look is stored and read back: its default values, its 115-byte saved form,
 * and what becomes of short or older data. cvSave and the reading constructor go through a file on
 * a temporary C: drive, while ToRecord and FromRecord work on a byte array, so single offsets can
 * be checked. The reading constructor reports a failed read through AmIValid. Colours and box
 * styles are held twice, under 1 for the active state and 0 for the inactive one.
 */
#include "look/cvicoinf.h"

#include "platform/win/files.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

LOGFONT Arial()
{
    LOGFONT f{};
    f.lfHeight = -13;
    f.lfWeight = 700;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

} // namespace

TEST(IconInfo, DefaultLookSavedAndReadGivesTheSameBytes)
{
    TempDrives drives;
    cvIconInfo look;
    EXPECT_EQ(look.GtIconTextPos(), 'B');
    EXPECT_EQ(look.GtIconBoxDim().x, 72);
    EXPECT_EQ(look.GtIconBoxDim().y, 64);
    EXPECT_EQ(look.GtIconBorderWidth(), 0);
    EXPECT_EQ(look.GtIconImageSize().x, 32);
    EXPECT_EQ(look.GtIconImageSize().y, 32);
    EXPECT_EQ(look.GtAlignText(), 0x0021u);
    for (int active : {0, 1}) {
        coloredbox box;
        look.GtBoxColors(box, active);
        EXPECT_EQ(box.style, 2);
        EXPECT_EQ(box.background, cvNoColor);
        EXPECT_EQ(box.highlight, cvNoColor);
        EXPECT_EQ(box.shadow, cvNoColor);
        EXPECT_EQ(box.frame, cvNoColor);
    }

    HFILE out = _lcreat("C:\\LOOK.BIN", 0);
    ASSERT_NE(out, HFILE_ERROR);
    ASSERT_EQ(look.cvSave(out), 0);
    _lclose(out);
    const std::string first = drives.readFile("LOOK.BIN");
    ASSERT_EQ(first.size(), 115u);

    HFILE in = _lopen("C:\\LOOK.BIN", READ);
    cvIconInfo back(in, CV_FILEVERSION);
    _lclose(in);
    ASSERT_TRUE(back.AmIValid());
    out = _lcreat("C:\\LOOK2.BIN", 0);
    ASSERT_EQ(back.cvSave(out), 0);
    _lclose(out);
    EXPECT_EQ(drives.readFile("LOOK2.BIN"), first);
}

TEST(IconInfo, RecordLayoutAndVersionRules)
{
    cvIconInfo look;
    look.StTextLf(Arial());
    look.StTextOrient(2700);
    look.StIconTextPos('R');
    look.StIconBoxDim(POINT{100, -2});
    look.StIconBorderWidth(3);
    look.StIconImageSize(POINT{40, 10});
    look.StIconTextColor(0x00ABCDEF, 1);
    look.StBoxColors(0x00808080, 0);
    std::uint8_t r[cvIconInfoRecordSize];
    look.ToRecord(r);
    // Numbers are little-endian: -13 is 0xFFF3, so 0xF3 comes first, and 2700 is 0x0A8C. The
    // inactive box at 86 takes 18 bytes, which puts the caption position at 104.
    EXPECT_EQ(r[0], 0xF3);  // height -13
    EXPECT_EQ(r[1], 0xFF);
    EXPECT_EQ(r[4], 0x8C);  // escapement 2700
    EXPECT_EQ(r[6], 0x8C);  // orientation 2700
    EXPECT_EQ(0, std::memcmp(r + 18, "Arial", 6));
    EXPECT_EQ(r[58], 0xEF);  // highlight text
    EXPECT_EQ(r[86], 0x80);  // inactive box background
    EXPECT_EQ(r[104], 'R');
    EXPECT_EQ(r[107], 0xFE);
    EXPECT_EQ(r[108], 0xFF);

    struct Case {
        int version;
        int storedHeight;
        int width, height;
    };
    // Version 100 ignores the stored height and the result equals the width, so 77 becomes 40.
    // Versions 110 and 400 keep a height of 20 or more; a smaller or negative one gives way to the
    // width, so 19 becomes 40 but 20 stays.
    const Case cases[] = {
        {100, 77, 40, 40}, {400, 10, 40, 40}, {400, 19, 40, 40}, {400, 20, 40, 20}, {110, 33, 40, 33}, {400, -5, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 1000 + c.storedHeight);
        // Replaces the height of 10 set above. The high byte carries the sign: -5 is stored as
        // 0xFB 0xFF.
        r[113] = static_cast<std::uint8_t>(c.storedHeight);
        r[114] = static_cast<std::uint8_t>(c.storedHeight < 0 ? 0xFF : 0);
        cvIconInfo back;
        back.FromRecord(r, c.version);
        EXPECT_EQ(back.GtIconImageSize().x, c.width);
        EXPECT_EQ(back.GtIconImageSize().y, c.height);
        EXPECT_EQ(back.GtIconTextPos(), 'R');
        EXPECT_EQ(back.GtTextOrient(), 2700);
        EXPECT_EQ(back.GtIconTextColor(1), 0x00ABCDEFu);
        EXPECT_EQ(back.GtIconBoxDim().y, -2);
        EXPECT_EQ(back.GtBkgColor(0), 0x00808080u);
        EXPECT_EQ(back.GtBoxStyle(0), 2);
    }
}

TEST(IconInfo, ShortReadsMakeTheLookInvalid)
{
    TempDrives drives;
    // An empty file, one that ends inside the record, and one a single byte short of the full 115.
    for (std::size_t size : {0u, 67u, 114u}) {
        drives.writeFile("SHORT.BIN", std::string(size, '\x01'));
        HFILE in = _lopen("C:\\SHORT.BIN", READ);
        cvIconInfo look(in, CV_FILEVERSION);
        _lclose(in);
        EXPECT_FALSE(look.AmIValid()) << size;
    }
    // One byte short of the 18 that a box record takes.
    drives.writeFile("SHORT.BIN", std::string(17, '\x01'));
    HFILE in = _lopen("C:\\SHORT.BIN", READ);
    cvPaintBox box(in, cvReadRecord);
    _lclose(in);
    EXPECT_FALSE(box.AmIValid());
}

TEST(IconInfo, FaceNameWithoutTerminatorIsCut)
{
    cvTextAtt att{LOGFONT{}};
    std::uint8_t r[cvTextAttRecordSize] = {};
    // Fills the whole 32-byte name field, leaving no zero in it. The reader has to give up the
    // last character for the terminator, hence 31.
    std::memset(r + 18, 'A', 32);
    att.FromRecord(r);
    LOGFONT f;
    att.GtTextLf(f);
    EXPECT_EQ(std::strlen(f.lfFaceName), 31u);
}

TEST(IconInfo, CopiesAreDeepAndStatesSeparate)
{
    cvIconInfo a;
    a.StBoxColors(0x000000FF, 1);
    a.StBoxStyle(3, 1);
    a.StIconTextBg(0x0000FF00, 0);
    cvIconInfo b(a);
    // Changed after b was copied, so b must still show the old colour, while c, filled later from
    // a, gets the new one.
    a.StBoxColors(0x00FF0000, 1);
    EXPECT_EQ(b.GtBkgColor(1), 0x000000FFu);
    EXPECT_EQ(b.GtBoxStyle(1), 3);
    EXPECT_EQ(b.GtBoxStyle(0), 2);
    EXPECT_EQ(b.GtIconTextBg(0), 0x0000FF00u);
    EXPECT_EQ(b.GtIconTextBg(1), 0x00000000u);
    cvIconInfo c;
    c.StIconData(a);
    EXPECT_EQ(c.GtBkgColor(1), 0x00FF0000u);

    cvTextAtt t(Arial());
    EXPECT_EQ(t.GtAlignText(), 0x0011u);
    EXPECT_EQ(t.GtNormalBg(), cvNoColor);
    EXPECT_EQ(t.GtHilightText(), 0x00FFFFFFu);
}
