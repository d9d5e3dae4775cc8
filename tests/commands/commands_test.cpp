// The menu commands through the real windows: what the folder and the DMS
// hold afterwards.
#include "core/dtmsgs.h"
#include "dms/multsel_ids.h"
#include "tests/commands/commands_world.h"
#include "windows/wintiling.h"

#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

TEST_F(CommandsWorld, ProfileSearchAddsTheChosenDocumentAsAnIcon)
{
    // The scripted answer stays in force until it is replaced, so the first two searches both pick
    // a document and differ only in the command.
    answers["results"] = "select";
    // The folder is emptied first, so the one document counted afterwards must come from the
    // search.
    main->ClearListDetail();
    Command(CM_NEWPROFILESEARCH);
    EXPECT_EQ(DocumentsShown().size(), 1u);
    EXPECT_NE(std::find(dmsDialogs.begin(), dmsDialogs.end(), "qbe"), dmsDialogs.end());

    // Found but retrieved instead (the Search menu's own entry): no icon.
    Command(CM_PROFILESEARCH);
    EXPECT_EQ(DocumentsShown().size(), 1u);
    // Nothing picked: nothing added.
    answers["results"] = "close";
    Command(CM_NEWPROFILESEARCH);
    EXPECT_EQ(DocumentsShown().size(), 1u);
}

TEST_F(CommandsWorld, CheckOutAndInChangeTheDocumentForEveryone)
{
    main->SelectAnIcon(main->IconOf(cvGlobal::MainFolder->GtDetailIcon(0)), 1, 1);
    // The cast relies on the first entry being a document icon. Its number is kept so that the
    // stored record can be looked up after each command.
    const std::int32_t doc = static_cast<cvDocumentIcon*>(cvGlobal::MainFolder->GtDetailIcon(0))->GtDocNum();
    Command(CM_CHECKOUT);
    EXPECT_EQ(Stored(doc).checkedOutBy, "CLERK");
    Command(CM_CHECKIN);
    EXPECT_EQ(Stored(doc).checkedOutBy, "");
    // Neither command may add or drop an icon, so the three documents are still there.
    EXPECT_EQ(DocumentsShown().size(), 3u);
}

// Three dialogs are answered in turn: the copy dialog, Yes for the first document and Cancel for
// the second. The third document is never asked about, so one copy results.
TEST_F(CommandsWorld, CopyOfThreeAsksPerDocumentAndCancelStops)
{
    SelectAll();
    std::vector<std::string> asked;
    driver
        .Then([](HWND d) { D::Click(d, IDOK); })  // the copy dialog: the own dataset
        .Then([&](HWND d) {
            asked.push_back(D::Text(d, IDC_MULT_NAME));
            D::Click(d, IDC_MULT_YES);
        })
        .Then([&](HWND d) {
            asked.push_back(D::Text(d, IDC_MULT_NAME));
            D::Click(d, IDCANCEL);
        });
    Command(CM_PROFILECOPY);
    // An assertion that stops the test, because the lines below index into asked.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0], asked[1]);
    EXPECT_EQ(DocumentsShown().size(), 4u);  // one copy, as a new icon
    std::int32_t copy = 0;
    // The copy is recognised as the one number shown that is not among the original documents.
    for (std::int32_t n : DocumentsShown())
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end())
            copy = n;
    EXPECT_EQ(Stored(copy).dataset, "MAIN");
    // The copy is of the document asked about first ("docN" shows numbers[N]).
    ASSERT_EQ(asked[0].substr(0, 3), "doc");
    // The digit in the caption gives the index: for "doc2", '2' - '0' is 2 and the source is
    // numbers[2]. This works for one digit only.
    EXPECT_EQ(Stored(copy).name, Stored(numbers[static_cast<std::size_t>(asked[0][3] - '0')]).name);
}

TEST_F(CommandsWorld, NothingSelectedSaysSoAndChangesNothing)
{
    Command(CM_PROFILEDELETE);
    // back() on an empty vector is undefined, so the test stops here if no box was shown.
    ASSERT_FALSE(w.world.boxes.empty());
    EXPECT_EQ(w.world.boxes.back().text, "728");
    EXPECT_EQ(DocumentsShown().size(), 3u);

    cvServices::playingintcall = 1;  // a DMS call under way
    // With an icon selected, the refusal can only come from the call under way; the text is
    // therefore "1901" and not "728".
    main->SelectAnIcon(main->IconOf(cvGlobal::MainFolder->GtDetailIcon(0)), 1, 1);
    Command(CM_PROFILEDELETE);
    // The flag is static and would outlive this test, so it is cleared before the checks.
    cvServices::playingintcall = 0;
    EXPECT_EQ(w.world.boxes.back().text, "1901");
    EXPECT_EQ(DocumentsShown().size(), 3u);
}

TEST_F(CommandsWorld, DeleteOfAllRemovesEachOnce)
{
    SelectAll();
    answers["confirm"] = "yes";
    // One step is enough for three documents, as Yes to all answers for the remaining ones.
    driver.Then([](HWND d) { D::Click(d, IDC_MULT_YESTOALL); });
    Command(CM_PROFILEDELETE);
    EXPECT_TRUE(DocumentsShown().empty());
    for (std::int32_t n : numbers)
        EXPECT_EQ(Stored(n).number, 0) << n;
}

TEST(WindowArrangement, TileAndCascadeFollowTheRule)
{
    const RECT area{0, 0, 600, 400};
    // Counts the rectangles of each column by starting a new count whenever the left edge changes,
    // which needs them to arrive column by column. The starting value -1 matches no column, since
    // the area begins at 0.
    const auto columns = [&](int n) {
        std::vector<int> perColumn;
        LONG lastLeft = -1;
        for (const RECT& r : cvTileRects(area, n)) {
            if (r.left != lastLeft)
                perColumn.push_back(0);
            ++perColumn.back();
            lastLeft = r.left;
        }
        return perColumn;
    };
    // The column count here is the whole number nearest to the square root: 2 for 5, 3 for 7 and
    // 14 for 200. Surplus windows go to the first columns.
    EXPECT_EQ(columns(5), (std::vector<int>{3, 2}));
    EXPECT_EQ(columns(7), (std::vector<int>{3, 2, 2}));
    EXPECT_EQ(columns(1), std::vector<int>{1});
    EXPECT_EQ(columns(200).size(), 14u);
    EXPECT_TRUE(cvTileRects(area, 0).empty());
    const RECT one = cvTileRects(area, 1).front();
    EXPECT_EQ(one.right - one.left, 600);
    EXPECT_EQ(one.bottom - one.top, 400);
    // The last row and column take the remainders.
    const std::vector<RECT> seven = cvTileRects(RECT{0, 0, 100, 100}, 7);
    EXPECT_EQ(seven.back().right, 100);
    EXPECT_EQ(seven.back().bottom, 100);
    // The first column has three rows, and 100 / 3 gives 33 for each but the last.
    EXPECT_EQ(seven[0].bottom - seven[0].top, 33);

    // The index counts from 0. Index 7 is shifted by 7 * 20 = 140, and index 8 starts again at the
    // corner. The width leaves room for those seven shifts, hence 600 - 140.
    const RECT ninth = cvCascadeRect(area, 20, 8);
    EXPECT_EQ(ninth.left, 0);
    EXPECT_EQ(ninth.right, 600 - 140);
    EXPECT_EQ(cvCascadeRect(area, 20, 7).top, 140);
}

TEST(WindowArrangement, AlignmentKeepsTheOtherCoordinate)
{
    // The band is 100 wide and 200 high, the box 20 wide and 30 high. Modes 0, 1 and 2 move only
    // y, to 20, 105 and 189; mode 5 moves only x, to 89.
    const RECT band{10, 20, 110, 220};
    const RECT box{40, 60, 60, 90};
    EXPECT_EQ(cvAlignedPlace(0, band, box).y, 20);
    EXPECT_EQ(cvAlignedPlace(0, band, box).x, 40);
    EXPECT_EQ(cvAlignedPlace(1, band, box).y, 20 + (200 - 30) / 2);
    EXPECT_EQ(cvAlignedPlace(2, band, box).y, 220 - 1 - 30);
    EXPECT_EQ(cvAlignedPlace(5, band, box).x, 110 - 1 - 20);
    EXPECT_EQ(cvAlignedPlace(5, band, box).y, 60);
}

}  // namespace
