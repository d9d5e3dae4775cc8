/*
 * Checks how a cvCommonIcon is stored, read back, copied and given a look. Several tests build an
 * object, have cvSave put its record into a byte string through Written, and construct a second
 * object from those bytes through OpenBytes; others lay out the bytes by hand to get records of
 * older versions or broken ones. AmIValid tells whether a reading constructor accepted its record.
 * The looks handed out by DefaultLook are shared, so altering one changes what objects with look
 * status 0 show.
 */
#include "objects_world.h"

#include "objects/cvcomico.h"

#include <memory>

namespace {

using CommonIconTest = ObjectsWorld;

// An object with a look of its own, an alias binding and a display mode.
std::unique_ptr<cvCommonIcon> RichObject(std::int32_t id)
{
    auto object = std::make_unique<cvCommonIcon>(nullptr, id, "PICTURE.ICO", "Quarterly report");
    object->StIconType(cvSearchType);
    auto* look = new cvIconInfo;
    look->StIconBoxDim(POINT{90, 40});
    look->StIconTextPos('R');
    // With cvOwnLook the object takes over the look and deletes it when another replaces it, so
    // nothing here frees it.
    object->StIconLookStatus(cvOwnLook, look);
    object->StAliasListName("SHARED.ALS");
    object->StAliasId(3);
    // 0x1100 is the selected bit 0x0100 together with the focus bit 0x1000. It differs from 0x200,
    // which a record without a mode yields, so a mode lost on the way shows up.
    object->StIconDisplayMode(0x1100);
    return object;
}

TEST_F(CommonIconTest, RecordRoundTripsByteForByte)
{
    auto original = RichObject(40);
    const std::string first = Written([&](HFILE f) { return original->cvSave(f, 0); });

    HFILE in = OpenBytes(first);
    // The id comes from the constructor argument and not from the record: the object saved as 40
    // is read back as 41.
    cvCommonIcon back(41, in);
    _lclose(in);
    ASSERT_TRUE(back.AmIValid());
    EXPECT_EQ(back.GtDetailId(), 41);
    EXPECT_STREQ(back.GtIconText(), "Quarterly report");
    EXPECT_EQ(back.GtIconType(), cvSearchType);
    EXPECT_EQ(back.GtIconLookStatus(), cvOwnLook);
    ASSERT_NE(back.GtFormatPtr(), nullptr);
    EXPECT_EQ(back.GtFormatPtr()->GtIconBoxDim().x, 90);
    EXPECT_EQ(back.GtFormatPtr()->GtIconTextPos(), 'R');
    EXPECT_EQ(back.GtAliasId(), 3);
    EXPECT_STREQ(back.GtAliasListName(), "SHARED.ALS");
    EXPECT_EQ(back.GtIconDisplayMode(), 0x1100);

    const std::string second = Written([&](HFILE f) { return back.cvSave(f, 0); });
    // Comparing the two records also covers stored fields that no getter above looks at.
    EXPECT_EQ(first, second);
}

TEST_F(CommonIconTest, SharedLookIsNotWrittenAndFollowsTheDefault)
{
    cvCommonIcon object(nullptr, 50, "DOC.ICO", "letter");
    object.StIconType(cvDocumentType);
    // Status 0 marks the look as borrowed: the object points at the default and does not own it.
    object.StIconLookStatus(0, DefaultLook(cvDocumentType));
    const std::string shared = Written([&](HFILE f) { return object.cvSave(f, 0); });

    auto own = RichObject(51);
    own->StIconType(cvDocumentType);
    const std::string owned = Written([&](HFILE f) { return own->cvSave(f, 0); });
    // the own-look record is the shared one plus the 115-byte look (and a
    // longer caption, name and alias binding)
    EXPECT_GT(owned.size(), shared.size() + cvIconInfoRecordSize - 1);

    HFILE in = OpenBytes(shared);
    cvCommonIcon back(52, in);
    _lclose(in);
    ASSERT_TRUE(back.AmIValid());
    EXPECT_EQ(back.GtIconLookStatus(), 0);
    EXPECT_EQ(back.GtFormatPtr(), DefaultLook(cvDocumentType)) << "shares the kind's look";
    // Altering the default after the read shows that back points at the very same look and not at
    // a copy taken while reading.
    DefaultLook(cvDocumentType)->StIconBoxDim(POINT{99, 33});
    EXPECT_EQ(back.GtFormatPtr()->GtIconBoxDim().x, 99);
}

TEST_F(CommonIconTest, OwnLookSurvivesAChangeOfTheDefault)
{
    auto object = RichObject(60);
    // The default of the object's own kind is the one changed, since a look still tied to it would
    // now report 10 instead of 90.
    DefaultLook(cvSearchType)->StIconBoxDim(POINT{10, 10});
    EXPECT_EQ(object->GtFormatPtr()->GtIconBoxDim().x, 90);
}

TEST_F(CommonIconTest, OlderVersionsHaveNoAliasOrDisplayMode)
{
    // version 100: picture (name, from-disk word), caption, type, status 0
    const std::string v100 = Bytes().Text("OLD.ICO").Word(1).Text("old one").Word(cvDocumentType).Word(0).str();
    // The four extra bytes stand in for whatever follows the record in a real file. The
    // constructor must leave the file position exactly before them, or the next reader would start
    // in the wrong place.
    HFILE in = OpenBytes(v100 + "tail");
    cvCommonIcon old(70, in, 100);
    ASSERT_TRUE(old.AmIValid());
    EXPECT_EQ(old.GtAliasId(), 0);
    EXPECT_EQ(old.GtAliasListName(), nullptr);
    EXPECT_EQ(old.GtIconDisplayMode(), 0x200);
    char tail[4];
    EXPECT_EQ(_lread(in, tail, 4), 4u) << "nothing past the version-100 record is read";
    _lclose(in);

    // version 110: the icon number, then the alias binding, no display mode
    const std::string v110 =
        Bytes().Text("OLD.ICO").Word(1).Word(0).Text("alias").Word(cvDocumentType).Word(0).Word(2).Text("L.ALS").str();
    in = OpenBytes(v110);
    // The version is passed in because the record does not carry it; 110 makes the reader expect
    // the icon number and the alias binding, but no display mode.
    cvCommonIcon alias(71, in, 110);
    _lclose(in);
    ASSERT_TRUE(alias.AmIValid());
    EXPECT_EQ(alias.GtAliasId(), 2);
    EXPECT_STREQ(alias.GtAliasListName(), "L.ALS");
    EXPECT_EQ(alias.GtIconDisplayMode(), 0x200);
}

TEST_F(CommonIconTest, DeselectWhenFocusLostClearsTheSavedSelection)
{
    cvCommonIcon object(nullptr, 80, "X.ICO", "picked");
    object.StIconLookStatus(0, DefaultLook(0));
    object.StIconDisplayMode(0x0100);
    const std::string bytes = Written([&](HFILE f) { return object.cvSave(f, 0); });

    // The flag is global and is consulted while a record is read. The same bytes are read under
    // both settings, so only the flag can account for 0x0100 staying selected once and turning
    // into 0x0200 the other time.
    cvDesktopSettingFlags().StDeselFocusLost(0);
    HFILE in = OpenBytes(bytes);
    EXPECT_EQ(cvCommonIcon(81, in).GtIconDisplayMode(), 0x0100);
    _lclose(in);

    cvDesktopSettingFlags().StDeselFocusLost(1);
    in = OpenBytes(bytes);
    EXPECT_EQ(cvCommonIcon(82, in).GtIconDisplayMode(), 0x0200);
    _lclose(in);
}

TEST_F(CommonIconTest, EveryShortRecordIsRefused)
{
    // The rich object is used because its record has the own look, the alias name and the display
    // mode in it, so the cuts below fall into those parts too.
    const std::string whole = Written([&](HFILE f) { return RichObject(90)->cvSave(f, 0); });
    // Runs from the empty file up to one byte short of the whole record; the full length is left
    // out because that record is valid.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        HFILE in = OpenBytes(whole.substr(0, cut));
        cvCommonIcon part(91, in);
        _lclose(in);
        EXPECT_FALSE(part.AmIValid()) << "cut at " << cut << " of " << whole.size();
    }
}

TEST_F(CommonIconTest, ADamagedPictureRecordIsRefused)
{
    // The picture's name claims 8 bytes in a field of 4. Read on past it,
    // those bytes would pass for an empty caption, type 0 and look status 0.
    const std::string bytes = Bytes().Word(4).Word(8).Raw(std::string(8, '\0')).Word(0).Word(0x0200).str();
    HFILE in = OpenBytes(bytes);
    cvCommonIcon object(93, in, CV_FILEVERSION);
    _lclose(in);
    EXPECT_FALSE(object.AmIValid());
}

TEST_F(CommonIconTest, AnAliasIdWithoutAListNameIsRefused)
{
    // alias id 5, then the file ends where the name should be
    const std::string bytes = Bytes().Text("A.ICO").Word(1).Word(0).Text("x").Word(0).Word(0).Word(5).str();
    HFILE in = OpenBytes(bytes);
    cvCommonIcon object(92, in, CV_FILEVERSION);
    _lclose(in);
    EXPECT_FALSE(object.AmIValid());
}

TEST_F(CommonIconTest, SelectKeepsOnlyTheFocusBit)
{
    struct Case {
        int before, select, after;
    };
    // In the first case 0x1200 loses 0x0200, gains 0x0100 and keeps 0x1000, giving 0x1100. In the
    // fourth, 0x1800 drops 0x0800 as well and ends as 0x1200. The last shows that even the hidden
    // bit 0x0002 does not outlive a selection.
    const Case cases[] = {
        {0x1200, 1, 0x1100}, {0x0100, 0, 0x0200}, {0x0400, 1, 0x0100}, {0x1800, 0, 0x1200}, {0x0002, 1, 0x0100},
    };
    cvCommonIcon object(nullptr, 100, "X.ICO", "x");
    for (const Case& c : cases) {
        object.StIconDisplayMode(c.before);
        object.SelectIcon(c.select);
        EXPECT_EQ(object.GtIconDisplayMode(), c.after) << std::hex << c.before;
    }
}

TEST_F(CommonIconTest, CopiesHaveTheirOwnIdsAndLooks)
{
    auto source = RichObject(110);
    // A null list name asks for a plain copy, which takes the binding from the source; the 0 after
    // it is not used as the alias id, as the check for 3 below shows.
    cvCommonIcon a(111, *source, nullptr, 0);
    cvCommonIcon b(112, *source, nullptr, 0);
    EXPECT_NE(a.GtDetailId(), b.GtDetailId());
    EXPECT_NE(a.GtFormatPtr(), source->GtFormatPtr());
    EXPECT_NE(a.GtFormatPtr(), b.GtFormatPtr());
    // Writing through the look of one copy must leave the other at 90, which proves two separate
    // looks and not just two pointers that differ.
    a.GtFormatPtr()->StIconBoxDim(POINT{1, 1});
    EXPECT_EQ(b.GtFormatPtr()->GtIconBoxDim().x, 90);
    // without a list name the binding and display mode come along
    EXPECT_EQ(a.GtAliasId(), 3);
    EXPECT_STREQ(a.GtAliasListName(), "SHARED.ALS");
    EXPECT_EQ(a.GtIconDisplayMode(), 0x1100);
    EXPECT_STREQ(a.GtIconText(), "Quarterly report");
    EXPECT_STREQ(a.GtBmapDisk(), source->GtBmapDisk());

    // an alias form takes the given binding and starts normal
    cvCommonIcon alias(113, *source, "OTHER.ALS", 7);
    EXPECT_EQ(alias.GtAliasId(), 7);
    EXPECT_STREQ(alias.GtAliasListName(), "OTHER.ALS");
    EXPECT_EQ(alias.GtIconDisplayMode(), 0x200);

    // a shared look is shared by the copy too
    cvCommonIcon plain(nullptr, 114, "X.ICO", "x");
    plain.StIconLookStatus(0, DefaultLook(0));
    cvCommonIcon copy(115, plain, nullptr, 0);
    EXPECT_EQ(copy.GtIconLookStatus(), 0);
    EXPECT_EQ(copy.GtFormatPtr(), DefaultLook(0));
}

TEST_F(CommonIconTest, AnimationNamesAreCopiedOut)
{
    const char* names[] = {"ONE", "TWO"};
    cvCommonIcon object(nullptr, 120, "X.ICO", "x", names, 2);
    EXPECT_EQ(object.GtNumAnimations(), 2);
    // The name is handed out as a new array that the caller must release with delete[], which the
    // unique_ptr does.
    std::unique_ptr<char[]> second(object.GtAnimageName(1));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second.get(), "TWO");
    // Valid indexes run from 0 to the count less one, so with two names 2 is already outside and
    // gives null, as does a negative index.
    EXPECT_EQ(object.GtAnimageName(2), nullptr);
    EXPECT_EQ(object.GtAnimageName(-1), nullptr);
}

TEST_F(CommonIconTest, LookStatusRules)
{
    cvCommonIcon object(nullptr, 130, "X.ICO", "x");
    object.StIconLookStatus(0, DefaultLook(2));
    object.StIconLookStatus(0, nullptr);
    EXPECT_EQ(object.GtFormatPtr(), DefaultLook(2)) << "a null look changes nothing";
    auto* own = LookOfSize(5, 5);
    object.StIconLookStatus(cvOwnLook, own);
    EXPECT_EQ(object.GtFormatPtr(), own);
    // Setting the look normally deletes the one owned before. Here old and new are the same
    // pointer, so deleting first would leave the object with a dead look.
    object.StIconLookStatus(cvOwnLook, own);  // the same look again stays alive
    EXPECT_EQ(object.GtFormatPtr()->GtIconBoxDim().x, 5);
    object.StIconLookStatus(0, DefaultLook(1));  // deletes the own look
    EXPECT_EQ(object.GtIconLookStatus(), 0);
    EXPECT_EQ(object.GtFormatPtr(), DefaultLook(1));
}

} // namespace
