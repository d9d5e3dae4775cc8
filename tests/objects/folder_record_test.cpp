/*
 * Checks that a folder saved by cvSave and read back by the reading constructor of cvFolderIcon is
 * the same folder, and fixes how older layouts, shortened records and extreme values are read.
 * Sample builds a folder, Written saves it and returns the bytes, and Read puts bytes into a file
 * and builds a folder from them. Reading also changes static state, namely the next-number counter
 * and the count of folders. Tests that look at those must reset or set them after the save and
 * before the read.
 */
#include "objects_world.h"

#include "objects/cvfolder.h"

#include <limits>
#include <memory>

namespace {

class FolderRecordTest : public ObjectsWorld {
protected:
    // The values are picked to expose a lossy field: negative coordinates need a signed read, and
    // the scroll position 123456 does not fit in 16 bits.
    std::unique_ptr<cvFolderIcon> Sample(std::int32_t number)
    {
        auto folder = std::make_unique<cvFolderIcon>(nullptr, 300, "FOLD.ICO", "Projects", number, POINT{80, 70},
                                                     0x00336699);
        folder->StLastOpenPos(POINT{-5, 17});
        folder->StLastOpenSize(POINT{640, 480});
        folder->StScrollXPos(123456);
        folder->StScrollYPos(-2);
        folder->cvSetOpenStatus(cvFolderOpen);
        folder->StAliasName("TEAM.ALS");
        return folder;
    }

    // Returns the folder even when the record could not be read, so callers check AmIValid. The
    // handle is closed here, which means a test that wants to see what follows the record has to
    // open the file itself.
    std::unique_ptr<cvFolderIcon> Read(const std::string& bytes, int version = CV_FILEVERSION)
    {
        HFILE in = OpenBytes(bytes);
        auto folder = std::make_unique<cvFolderIcon>(cvFolderIcon::GtNextDtlId(), in, nullptr, version);
        _lclose(in);
        return folder;
    }

    // The common part of a plain folder record in a version-100 or -110 file.
    static Bytes OldCommonPart(int version)
    {
        // Version 110 has two words more than version 100, one after the icon name and its word,
        // one at the end: 38 bytes against 34. The caller appends the body and must read with the
        // same version, or the later fields are taken from the wrong offsets.
        Bytes b;
        b.Text("FOLD.ICO").Word(1);
        if (version >= 110)
            b.Word(0);
        b.Text("Old folder").Word(cvFolderType).Word(0);
        if (version >= 110)
            b.Word(0);
        return b;
    }
};

TEST_F(FolderRecordTest, RecordRoundTripsByteForByte)
{
    auto folder = Sample(12);
    const std::string first = Written([&](HFILE f) { return folder->cvSave(f, 0); });

    // Clears the static folder state left by Sample, so that the count of 1 and the counter of 13
    // below come from the read alone.
    cvFolderIcon::PdResetFolders();
    auto back = Read(first);
    ASSERT_TRUE(back->AmIValid());
    EXPECT_EQ(back->GtFolderNum(), 12);
    EXPECT_EQ(back->GtIconType(), cvFolderType);
    EXPECT_EQ(back->GtFolderSpace().x, 80);
    EXPECT_EQ(back->GtFolderSpace().y, 70);
    EXPECT_EQ(back->GtFolderColor(), 0x00336699u);
    EXPECT_EQ(back->GtLastOpenPos().x, -5);
    EXPECT_EQ(back->GtLastOpenSize().y, 480);
    EXPECT_EQ(back->GtScrollXPos(), 123456);
    EXPECT_EQ(back->GtScrollYPos(), -2);
    EXPECT_EQ(back->cvGetOpenStatus(), cvFolderOpen);
    EXPECT_STREQ(back->GtAliasName(), "TEAM.ALS");
    EXPECT_STREQ(back->GtLoadedAliasName(), "TEAM.ALS");
    EXPECT_EQ(back->GtFormatPtr(), DefaultLook(cvFolderType));
    EXPECT_EQ(cvFolderIcon::GtNumberOfFolders(), 1) << "reading enters the folder in openfldrs";
    EXPECT_EQ(cvFolderIcon::cvNextFolderNumber, 13) << "the counter passes every number read";

    // Saving the copy again also covers fields without a check above, such as the y of the last
    // open position.
    const std::string second = Written([&](HFILE f) { return back->cvSave(f, 0); });
    EXPECT_EQ(first, second);
}

TEST_F(FolderRecordTest, ModeOneAsksForANewNumber)
{
    auto folder = Sample(12);
    const std::string bytes = Written([&](HFILE f) { return folder->cvSave(f, 1); });
    // Set after the save, so 40 can only be handed out while reading: the 12 of the saved folder
    // is dropped and the counter moves on to 41.
    cvFolderIcon::StNextFolderNum(40);
    auto back = Read(bytes);
    ASSERT_TRUE(back->AmIValid());
    EXPECT_EQ(back->GtFolderNum(), 40);
    EXPECT_EQ(cvFolderIcon::cvNextFolderNumber, 41);
}

// Counterpart of the round trip, where reading 12 raises the counter to 13. Here 3 lies below 50,
// and lowering the counter would let later folders get numbers already in use.
TEST_F(FolderRecordTest, ANumberBelowTheCounterLeavesIt)
{
    auto folder = Sample(3);
    const std::string bytes = Written([&](HFILE f) { return folder->cvSave(f, 0); });
    cvFolderIcon::StNextFolderNum(50);
    EXPECT_EQ(Read(bytes)->GtFolderNum(), 3);
    EXPECT_EQ(cvFolderIcon::cvNextFolderNumber, 50);
}

TEST_F(FolderRecordTest, OpenStatusWritten)
{
    // Each row gives the folder number, the status before the save, the close-all setting and the
    // status read back. In {7, 3, 1, 2} the 3 is open plus maximized, and close-all drops the open
    // bit 1 and leaves 2. In {1, 3, 1, 1} the main folder comes back open but without its
    // maximized bit.
    struct Case {
        std::int32_t number;
        int stored;
        int closeAll;
        int expected;
    };
    const Case cases[] = {
        {1, 0, 0, 1}, {1, 3, 1, 1},  // the main folder always reopens
        {7, 3, 0, 3}, {7, 3, 1, 2},  // close-all keeps only the maximized bit
        {7, 1, 1, 0}, {7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto folder = Sample(c.number);
        folder->cvSetOpenStatus(c.stored);
        cvDesktopSettingFlags().StCloseAllOnExit(c.closeAll);
        const std::string bytes = Written([&](HFILE f) { return folder->cvSave(f, 0); });
        EXPECT_EQ(Read(bytes)->cvGetOpenStatus(), c.expected) << c.number << " " << c.stored << " " << c.closeAll;
    }
}

TEST_F(FolderRecordTest, AMaximizedWindowSetsTheMaximizedBit)
{
    RecordingWindow window;
    ShowWindow(window.hwnd, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(window.hwnd));
    auto folder = Sample(8);
    folder->cvSetOpenStatus(cvFolderOpen);
    // Ties the window to number 8, the number given to Sample. The folder's own status is just
    // open, so the maximized bit in the record has to come from the state of this window at the
    // time of saving.
    cvFolderIcon::OpenFolderAs(8, window.hwnd, 0);
    const std::string bytes = Written([&](HFILE f) { return folder->cvSave(f, 0); });
    EXPECT_EQ(Read(bytes)->cvGetOpenStatus(), cvFolderOpen | cvFolderMaximized);
}

TEST_F(FolderRecordTest, AnAliasFolderWritesOnlyItsCommonPart)
{
    auto folder = Sample(9);
    const std::string full = Written([&](HFILE f) { return folder->cvSave(f, 0); });
    folder->StAliasListName("L.ALS");
    folder->StAliasId(4);
    // The qualified call skips the folder's own cvSave. It runs after the alias fields are set, so
    // both records hold the same alias data and can be compared byte for byte.
    const std::string common = Written([&](HFILE f) { return folder->cvCommonIcon::cvSave(f, 0); });
    EXPECT_EQ(Written([&](HFILE f) { return folder->cvSave(f, 0); }), common);
    EXPECT_LT(common.size(), full.size() + 10);
}

TEST_F(FolderRecordTest, Version100And110Bodies)
{
    // version 100: a word before the number; nothing after the size
    const std::string v100 = OldCommonPart(100)
                                 .Word(0x7777)
                                 .Long(21)
                                 .Word(60)
                                 .Word(50)
                                 .Long(0x02000000)
                                 .Word(10)
                                 .Word(20)
                                 .Word(300)
                                 .Word(200)
                                 .Raw("next")
                                 .str();
    // Opened by hand because the handle is needed after the folder is built. The version 100 body
    // is 22 bytes long, and the next four must be "next"; a read that is a word too long or too
    // short would shift them.
    HFILE in = OpenBytes(v100);
    cvFolderIcon old(cvFolderIcon::GtNextDtlId(), in, nullptr, 100);
    char next[4];
    EXPECT_EQ(_lread(in, next, 4), 4u);
    _lclose(in);
    ASSERT_TRUE(old.AmIValid());
    EXPECT_EQ(old.GtFolderNum(), 21);
    EXPECT_EQ(old.GtFolderSpace().x, 60);
    EXPECT_EQ(old.GtLastOpenSize().x, 300);
    // Fields that version 100 does not store come out as zero or null.
    EXPECT_EQ(old.GtScrollXPos(), 0);
    EXPECT_EQ(old.cvGetOpenStatus(), 0);
    EXPECT_EQ(old.GtAliasName(), nullptr);
    // Reading counts the folder but does not open it, hence no window for 21 although the count is
    // 1.
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(21), nullptr);
    EXPECT_EQ(cvFolderIcon::GtNumberOfFolders(), 1);

    // version 110: the whole body, no display mode in the common part
    const std::string v110 = OldCommonPart(110)
                                 .Long(22)
                                 .Word(60)
                                 .Word(50)
                                 .Long(0)
                                 .Word(10)
                                 .Word(20)
                                 .Word(300)
                                 .Word(200)
                                 .Long(5)
                                 .Long(6)
                                 .Word(3)
                                 .Word(1)
                                 .Text("X.ALS")
                                 .str();
    // The word 3 sets both status bits. The word 1 after it announces the alias name; where that
    // word is 0, as in the zero-filled records below, the record ends there.
    auto mid = Read(v110, 110);
    ASSERT_TRUE(mid->AmIValid());
    EXPECT_EQ(mid->GtFolderNum(), 22);
    EXPECT_EQ(mid->GtScrollYPos(), 6);
    EXPECT_EQ(mid->cvGetOpenStatus(), 3);
    EXPECT_STREQ(mid->GtAliasName(), "X.ALS");
}

TEST_F(FolderRecordTest, DamagedBodiesAreRefused)
{
    auto folder = Sample(12);
    const std::string whole = Written([&](HFILE f) { return folder->cvSave(f, 0); });
    // Tries each shortened length, from the empty file to one byte less than the whole. The full
    // length is left out because that record is valid.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(Read(whole.substr(0, cut))->AmIValid()) << "cut at " << cut;

}

// Numbers at the ends of the range are kept as read; the counter stops at
// the largest.
TEST_F(FolderRecordTest, NumbersAtTheEndsOfTheRange)
{
    // The largest number comes first: one more would overflow 32 bits, so the counter has to stay
    // there. The smallest then must not pull it back down.
    for (std::int32_t end : {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
        const std::string bytes = OldCommonPart(110).Long(end).Raw(std::string(30, '\0')).str();
        auto folder = Read(bytes, 110);
        ASSERT_TRUE(folder->AmIValid()) << end;
        EXPECT_EQ(folder->GtFolderNum(), end);
    }
    EXPECT_EQ(cvFolderIcon::cvNextFolderNumber, std::numeric_limits<std::int32_t>::max());
}

TEST_F(FolderRecordTest, SpacesBelowOneAreClamped)
{
    // The -9 is stored as the word 0xFFF7 and has to be read as signed; taken as 65527 it would
    // escape the clamp. A space of 0 must not survive either, since snapping to the grid divides
    // by the space.
    const std::string bytes = OldCommonPart(110)
                                  .Long(30)
                                  .Word(0)
                                  .Word(-9)
                                  .Long(0)
                                  .Raw(std::string(8, '\0'))
                                  .Raw(std::string(12, '\0'))
                                  .str();
    auto folder = Read(bytes, 110);
    ASSERT_TRUE(folder->AmIValid());
    EXPECT_EQ(folder->GtFolderSpace().x, 1);
    EXPECT_EQ(folder->GtFolderSpace().y, 1);
    // The setter clamps each axis separately: -3 becomes 1 while 12 stays.
    folder->StFolderSpace(POINT{-3, 12});
    EXPECT_EQ(folder->GtFolderSpace().x, 1);
    EXPECT_EQ(folder->GtFolderSpace().y, 12);
}

TEST_F(FolderRecordTest, NewFolderGeometryWithoutAParent)
{
    auto folder = Sample(2);
    // The window takes four fifths of the screen and is centred. For a width of 1920 that is 1536,
    // starting at (1920 - 1536) / 2 = 192. Multiplying before dividing matters: 1368 * 4 / 5 is
    // 1094, but 1368 / 5 * 4 is 1092.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    cvFolderIcon fresh(nullptr, 310, "F.ICO", "new", 3, POINT{77, 69}, cvDefaultFolderColor);
    EXPECT_EQ(fresh.GtLastOpenSize().x, w * 4 / 5);
    EXPECT_EQ(fresh.GtLastOpenSize().y, h * 4 / 5);
    EXPECT_EQ(fresh.GtLastOpenPos().x, (w - w * 4 / 5) / 2);
    EXPECT_EQ(fresh.GtLastOpenPos().y, (h - h * 4 / 5) / 2);
    EXPECT_EQ(fresh.GtIconLookStatus(), 0);
    EXPECT_EQ(fresh.GtFormatPtr(), DefaultLook(cvFolderType));
    EXPECT_EQ(fresh.GtDoesReceive(), 1);
    EXPECT_EQ(fresh.GtDoesConsume(), 1);
}

} // namespace
