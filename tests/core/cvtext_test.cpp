/*
 * Checks how cvText holds, cuts, joins, compares and saves a text, down to the single byte. Stored
 * gives the bytes held in memory and Saved the bytes written to a file, so most expectations are
 * byte strings with their zeros spelled out. A saved text is a two-byte maximum, a two-byte
 * length, both low byte first, and then as many bytes as the length says. The length counts a
 * terminator only where one is part of the stored bytes, and several tests turn on that
 * difference.
 */
#include "core/cvtext.h"

#include "platform/win/files.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// Takes the length from the object, not from the first zero, so inner zeros and a counted
// terminator show up. A text that was never set gives a marker that differs from an empty one.
std::string Stored(const cvText& t)
{
    return t.GtTextPtr() == nullptr ? "<null>"s : std::string(t.GtTextPtr(), static_cast<std::size_t>(t.GtTextStrLen()));
}

// The persistent form of the texts, as the file holds it.
std::string Saved(std::initializer_list<const cvText*> texts)
{
    TempDrives drives;
    HFILE f = _lcreat("C:\\TEXT.DAT", 0);
    EXPECT_NE(f, HFILE_ERROR);
    // The texts go into one file back to back, with nothing between them.
    for (const cvText* t : texts)
        EXPECT_EQ(t->cvSave(f), 0);
    _lclose(f);
    return drives.readFile("TEXT.DAT");
}

TEST(cvText, PersistentFormByteForByte)
{
    cvText empty;
    cvText limitedEmpty(nullptr, 5);
    cvText ab(nullptr, 10);
    ab.StTextStr("ab");
    // With no text the record is the header alone. For ab the maximum 10 is 0A 00 and the length
    // 03 00, two letters and the terminator.
    EXPECT_EQ(Saved({&empty}), "\0\0\0\0"s);
    EXPECT_EQ(Saved({&limitedEmpty, &ab}), "\x05\0\0\0"s + "\x0A\0\x03\0ab\0"s);
}

TEST(cvText, ReadsBackWhatItWrote)
{
    TempDrives drives;
    cvText empty;
    cvText ab(nullptr, 10);
    ab.StTextStr("ab");
    cvText fixed(nullptr, 6);
    // Six bytes reach the maximum of 6, so the last z gives way to a terminator: x, y, 0, z, z, 0.
    fixed.StTextStr("xy\0zzz", 6);
    HFILE f = _lcreat("C:\\TEXT.DAT", 0);
    for (const cvText* t : {&empty, &ab, &fixed})
        ASSERT_EQ(t->cvSave(f), 0);
    _lclose(f);
    const std::string written = drives.readFile("TEXT.DAT");

    f = _lopen("C:\\TEXT.DAT", READ);
    // Each constructor reads on from where the last one stopped, so the order must be that of the
    // writing.
    cvText e(f), a(f), x(f);
    _lclose(f);
    for (const cvText* t : {&e, &a, &x})
        EXPECT_TRUE(t->AmIValid());
    EXPECT_EQ(e.GtTextPtr(), nullptr);
    EXPECT_EQ(Stored(a), "ab\0"s);
    EXPECT_EQ(a.GtMaxTextLen(), 10);
    EXPECT_EQ(Stored(x), "xy\0zz\0"s) << "a fixed-width field is read as it comes";
    EXPECT_EQ(Saved({&e, &a, &x}), written);
}

TEST(cvText, DamagedFieldsLeaveTheObjectInvalid)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first two bytes are the maximum, the next two the length: FF 7F is 32767 with three
    // bytes behind it, FF FF is -1, and FE FF is -2. Where abc follows a hex escape it is a
    // separate literal, because a, b and c are hex digits and would be drawn into the escape.
    const Case cases[] = {
        {"nothing", ""s},
        {"half a header", "\0\0\x03"s},
        {"text shorter than its length", "\0\0\x05\0ab"s},
        {"huge length, short file", "\0\0\xFF\x7F"s + "abc"s},
        {"negative length", "\0\0\xFF\xFF"s + "abc"s},
        {"negative maximum", "\xFE\xFF\x01\0\0"s},
        {"length above the maximum", "\x02\0\x04\0abc\0"s},
    };
    for (const Case& c : cases) {
        TempDrives drives;
        drives.writeFile("BAD.DAT", c.bytes);
        HFILE f = _lopen("C:\\BAD.DAT", READ);
        cvText t(f);
        _lclose(f);
        EXPECT_FALSE(t.AmIValid()) << c.what;
    }
}

TEST(cvText, FieldWithoutTerminatorStillReadsAsAString)
{
    TempDrives drives;
    // The length is 3 and no zero follows. The object must still end the string in memory, without
    // counting that zero, or the saved form would grow.
    drives.writeFile("RAW.DAT", "\0\0\x03\0abc"s);
    HFILE f = _lopen("C:\\RAW.DAT", READ);
    cvText t(f);
    _lclose(f);
    ASSERT_TRUE(t.AmIValid());
    EXPECT_EQ(t.GtTextStrLen(), 3);
    EXPECT_STREQ(t.GtTextPtr(), "abc");
    EXPECT_EQ(Saved({&t}), "\0\0\x03\0abc"s) << "written back unchanged";
}

TEST(cvText, MaximumCutsTheText)
{
    struct Case {
        const char* s;
        int max;
        std::string stored;
    };
    // The maximum includes the terminator: 4 leaves room for three letters, 1 for none. A maximum
    // of 0 means no limit. Cutting is not an error, so the result is still 0.
    const Case cases[] = {
        {"abcdef", 4, "abc\0"s}, {"abc", 4, "abc\0"s}, {"ab", 4, "ab\0"s},
        {"abcdef", 1, "\0"s},    {"abcdef", 0, "abcdef\0"s}, {"", 0, "\0"s},
    };
    cvText made("abcdef", 4);
    EXPECT_EQ(Stored(made), "abc\0"s);
    for (const Case& c : cases) {
        cvText set(nullptr, c.max);
        EXPECT_EQ(set.StTextStr(c.s), 0);
        EXPECT_EQ(Stored(set), c.stored) << c.s << " max " << c.max;
    }
}

TEST(cvText, FixedWidthCopyTakesExactlyCountBytes)
{
    const char buffer[8] = {'a', 'b', 0, 'z', 'z', 'z', 'z', 'z'};
    cvText t;
    EXPECT_EQ(t.StTextStr(buffer, 8), 0);
    EXPECT_EQ(Stored(t), "ab\0zzzzz"s) << "the bytes are kept as given";
    // Comparison stops at the first zero, although eight bytes are stored.
    EXPECT_TRUE(t == "ab");
    cvText cut(nullptr, 5);
    // Of the eight bytes four fit under the maximum of 5, the inner zero among them, and a
    // terminator takes the fifth place.
    cut.StTextStr(buffer, 8);
    EXPECT_EQ(Stored(cut), "ab\0z\0"s);

    // A block under a maximum, as the constructor takes it: zero bytes inside
    // and no terminator at the end.
    const char block[6] = {0, 0, 'x', 0, '\xFF', '\x7F'};
    cvText criteria(block, 6);
    EXPECT_EQ(Stored(criteria), std::string(block, 5) + '\0') << "reaching the maximum ends in a terminator";
    EXPECT_EQ(criteria.GtMaxTextLen(), 6);
    // The fourth byte is zero already, so ending in a terminator leaves the block unchanged.
    cvText shortBlock(block, 4);
    EXPECT_EQ(Stored(shortBlock), std::string(block, 4));

    cvText unterminated;
    unterminated.StTextStr("abcd", 4);
    EXPECT_EQ(unterminated.GtTextStrLen(), 4);
    EXPECT_STREQ(unterminated.GtTextPtr(), "abcd") << "still safe to read as a string";
    char* copy = unterminated.GtCopyOfStr();
    EXPECT_STREQ(copy, "abcd");
    delete[] copy;
    // The length goes from 4 to 7: two letters more and the terminator, which now counts.
    unterminated.ApTextStr("ef");
    EXPECT_EQ(Stored(unterminated), "abcdef\0"s) << "appending after bytes without a terminator adds one";
}

TEST(cvText, NullSourceChangesNothing)
{
    cvText t("keep");
    EXPECT_EQ(t.StTextStr(nullptr), 0);
    EXPECT_EQ(t.ApTextStr(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(Stored(t), "keep\0"s);
}

TEST(cvText, AppendGrowsUpToTheMaximum)
{
    struct Case {
        const char* start;
        int max;
        const char* add;
        std::string stored;
    };
    // In the first case ab and its terminator fill three of four places, so one letter fits. With
    // abc there is no room left and nothing changes.
    const Case cases[] = {
        {"ab", 4, "xy", "abx\0"s},  {"ab", 0, "xy", "abxy\0"s}, {nullptr, 4, "xyzzy", "xyz\0"s},
        {"abc", 4, "xy", "abc\0"s}, {"ab", 0, "", "ab\0"s},
    };
    for (const Case& c : cases) {
        cvText t(nullptr, c.max);
        // A null start leaves the text unset, so that case appends to nothing.
        t.StTextStr(c.start);
        EXPECT_EQ(t.ApTextStr(c.add), 0);
        EXPECT_EQ(Stored(t), c.stored) << (c.start ? c.start : "null") << " + " << c.add;
    }
    cvText fixed;
    fixed.StTextStr("ab\0\0\0", 5);
    // The letters go in at the first zero, not after the stored five bytes; the length becomes 5 +
    // 2 = 7.
    fixed.ApTextStr("xy");
    EXPECT_EQ(Stored(fixed), "abxy\0\0\0"s) << "the stored length grows by the string length";

    cvText self("ab");
    // Source and target share one buffer here, so the old text must still be readable while the
    // new one is built.
    self.ApTextStr(self);
    EXPECT_EQ(Stored(self), "abab\0"s);
}

TEST(cvText, CopiesAndLengths)
{
    cvText limited(nullptr, 10);
    limited.StTextStr("abcdef");
    cvText plain(limited, 0);
    EXPECT_EQ(plain.GtMaxTextLen(), 10) << "the other's maximum is taken over";
    cvText narrower(limited, 4);
    EXPECT_EQ(Stored(narrower), "abc\0"s);
    cvText unlimited("abc");
    // A text made from a string without a maximum reports its size with the terminator, 3 + 1, as
    // a negative number.
    EXPECT_EQ(unlimited.GtMaxTextLen(), -4);
    EXPECT_EQ(cvText().GtMaxTextLen(), 0);

    cvText target(nullptr, 3);
    // Assignment keeps the target's maximum of 3, unlike the copy above, which took over the 10.
    target.StTextStr(limited);
    EXPECT_EQ(Stored(target), "ab\0"s) << "limited to its own maximum";

    char* copy = limited.GtCopyOfStr();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, limited.GtTextPtr());
    EXPECT_STREQ(copy, "abcdef");
    // The copy belongs to the caller and was made with new[].
    delete[] copy;
    EXPECT_EQ(cvText().GtCopyOfStr(), nullptr);
}

TEST(cvText, ComparisonIsByteWiseAndEmptyIsLeast)
{
    cvText null;
    cvText zero("");
    cvText abc("abc");
    cvText ABC("ABC");
    // An unset text and one holding just a terminator are equal here, though Stored tells them
    // apart.
    EXPECT_TRUE(null == zero);
    EXPECT_TRUE(null == cvText());
    EXPECT_TRUE(null == "");
    EXPECT_TRUE(zero == static_cast<const char*>(nullptr));
    EXPECT_FALSE(null != zero);
    EXPECT_FALSE(abc == ABC);
    EXPECT_TRUE(abc != "ABC");
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(ABC < abc);
    EXPECT_TRUE(null < abc);
    EXPECT_TRUE(zero < "a");
    EXPECT_FALSE(null < zero);
    EXPECT_FALSE(null > zero);
    EXPECT_TRUE(cvText("ab") < "abc");
    // E9 is 233 unsigned, above z at 122; as a signed char it would be -23 and sort below.
    EXPECT_TRUE(cvText("\xE9") > "z") << "bytes compare unsigned";
}

} // namespace
