/*
 * Checks how a folder lays out its contents: finding a free place, filling rows, snapping to the
 * grid, keeping entries sorted and choosing the neighbour for an arrow key. The fixture holds one
 * folder with a grid of 77 by 69, and Place adds objects of 72 by 64 unless told otherwise, so
 * grid neighbours do not touch. StepByStep states the placement rule in its slowest form, and the
 * randomized tests compare the folder with it; the others use positions worked out by hand.
 * Because the folder sorts its entries, an object's index can change whenever something is added
 * or moved, and tests look it up again with IndexOf.
 */
#include "core/dtmsgs.h"
#include "objects_world.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

class LayoutTest : public ObjectsWorld {
protected:
    void SetUp() override
    {
        // The base goes first: it resets the global state and installs the default looks, which a
        // new folder picks up when it is built.
        ObjectsWorld::SetUp();
        folder = std::make_unique<cvFolderIcon>(nullptr, 200, "F.ICO", "layout", 5, POINT{77, 69},
                                                cvDefaultFolderColor);
        folder->StLastOpenSize(POINT{400, 300});
    }
    void TearDown() override
    {
        // The folder has to go before the base resets the global state it was built on.
        folder.reset();
        ObjectsWorld::TearDown();
    }

    // An object of cell size (w, h) at (x, y).
    cvCommonIcon* Place(int x, int y, int w = 72, int h = 64)
    {
        // The look is set before the object is added, so its cell size is known from the start.
        // Tests keep the returned pointer only to identify the object and do not delete it.
        auto* object = new cvCommonIcon(nullptr, cvFolderIcon::GtNextDtlId(), "X.ICO", "x");
        object->StIconLookStatus(cvOwnLook, LookOfSize(w, h));
        folder->AddFolderDetail(x, y, object);
        return object;
    }

    // Gives the positions in contents order, so comparing the whole list checks the sorting as
    // well as the places.
    std::vector<std::pair<int, int>> Positions() const
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
            out.emplace_back(folder->GtFolderDetail(i)->x, folder->GtFolderDetail(i)->y);
        return out;
    }

    // Compares pointers, not positions, and so tells apart two objects on the same spot. An index
    // found earlier may be stale after an entry is added, moved or deleted.
    int IndexOf(const cvCommonIcon* object) const
    {
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
            if (folder->GtDetailIcon(i) == object)
                return i;
        return -1;
    }

    std::unique_ptr<cvFolderIcon> folder;
};

// Used inside EXPECT_TRUE, because the templates behind EXPECT_EQ would not find an operator
// declared in this unnamed namespace.
bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The placement rule one step at a time, as an oracle for the real one.
POINT StepByStep(const std::vector<std::pair<POINT, POINT>>& cells, POINT point, POINT size, POINT space, int right)
{
    // Edges that meet count as touching. A cell 72 wide at x 2 ends at 74, so it clashes with one
    // starting at 74 but not with one at 79. By the same rule a cell of size 0 can still block a
    // place.
    auto touches = [&](POINT c, const std::pair<POINT, POINT>& e) {
        return c.x + size.x >= e.first.x && e.first.x + e.second.x >= c.x && c.y + size.y >= e.first.y &&
               e.first.y + e.second.y >= c.y;
    };
    // The candidate c moves, while p keeps the starting point, which the diagonal walk needs to
    // begin each new diagonal.
    POINT c = point;
    const POINT p = point;
    for (std::size_t i = 0; i < cells.size();) {
        if (!touches(c, cells[i])) {
            ++i;
            continue;
        }
        while (touches(c, cells[i])) {
            // A limit other than 0 selects row filling. The wrap goes to column 2, not to the
            // starting x, and the limit is tested only after a step. So with a limit narrower than
            // one cell each step wraps, giving one cell a row instead of an endless loop.
            if (right != 0) {
                c.x += space.x;
                if (c.x + size.x > right) {
                    c.x = 2;
                    c.y += space.y;
                }
            } else if (p.x >= c.x) {
                // The candidate is back at the starting column, so this diagonal is used up and
                // the next one starts in the top row. From (2, 71) with p (2, 2) and space (77,
                // 69): (69 / 69 + 1) * 77 + 2 = 156, giving (156, 2).
                c.x = ((c.y - p.y) / space.y + 1) * space.x + p.x;
                c.y = p.y;
            } else {
                // Along a diagonal the walk goes one column left and one row down, as from (79, 2)
                // to (2, 71).
                c.x -= space.x;
                c.y += space.y;
            }
        }
        // A moved candidate may now touch a cell that was passed before, so the scan starts over.
        // Since each step depends only on the candidate, the result is the first point of the walk
        // that touches nothing, whatever the order of the cells.
        i = 0;
    }
    return c;
}

TEST_F(LayoutTest, DiagonalFillingVisitsAntiDiagonalsInOrder)
{
    // p; (p+sx, p); (p, p+sy); (p+2sx, p); (p+sx, p+sy); (p, p+2sy); ...
    const POINT expected[] = {{2, 2}, {79, 2}, {2, 71}, {156, 2}, {79, 71}, {2, 140}, {233, 2}};
    // Each search starts at (2, 2) again and has to walk past the places filled so far. The limit
    // 0 selects the diagonal walk.
    for (const POINT& next : expected) {
        POINT place{2, 2};
        folder->FindAvailablePlace(place, POINT{72, 64}, folder->GtNumFldrDtls(), 0);
        EXPECT_TRUE(place == next) << place.x << "," << place.y;
        Place(place.x, place.y);
    }
}

TEST_F(LayoutTest, RowFillingWrapsAtTheRightLimit)
{
    Place(2, 2);
    Place(79, 2);
    POINT place{2, 2};
    folder->FindAvailablePlace(place, POINT{72, 64}, 2, 200);
    EXPECT_TRUE(place == (POINT{2, 71})) << "156 + 72 passes 200: next row";
    // The point is both the start and the result of the search, so it has to be set back before
    // each call.
    place = POINT{2, 2};
    folder->FindAvailablePlace(place, POINT{72, 64}, 2, 300);
    EXPECT_TRUE(place == (POINT{156, 2}));
    place = POINT{2, 2};
    folder->FindAvailablePlace(place, POINT{72, 64}, 1, 300);
    EXPECT_TRUE(place == (POINT{79, 2})) << "only the first count entries count";
}

TEST_F(LayoutTest, RemovedObjectsLeaveTheirPlaceFree)
{
    // The entry stays in the list and falls within the count of 1 passed below; its removed mode
    // alone frees the place.
    Place(2, 2)->StIconDisplayMode(cvModeRemoved);
    POINT place{2, 2};
    folder->FindAvailablePlace(place, POINT{72, 64}, 1, 300);
    EXPECT_TRUE(place == (POINT{2, 2}));
}

TEST_F(LayoutTest, PlacementMatchesTheStepRuleEverywhere)
{
    // A fixed seed makes a failing round repeatable; the message names the round and the limit.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        folder->FlushFolderDetail();
        // Spaces start at 1: a step of 0 would never leave a clash, and the diagonal rule divides
        // by the space.
        const POINT space{1 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 90)};
        folder->StFolderSpace(space);
        std::vector<std::pair<POINT, POINT>> cells;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            const POINT at{static_cast<int>(random() % 300) - 20, static_cast<int>(random() % 300) - 20};
            const POINT box{static_cast<int>(random() % 150), static_cast<int>(random() % 150)};
            Place(at.x, at.y, box.x, box.y);
        }
        // The cells are read back from the folder, so the step rule works on the positions and box
        // sizes that the folder itself holds.
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i) {
            const cvFolderDetails& d = *folder->GtFolderDetail(i);
            cells.push_back({POINT{d.x, d.y}, d.object->GtFormatPtr()->GtIconBoxDim()});
        }
        const POINT size{static_cast<int>(random() % 100), static_cast<int>(random() % 100)};
        const POINT start{static_cast<int>(random() % 100), static_cast<int>(random() % 100)};
        // 0 is the diagonal walk, 250 leaves room for several columns, and 60 is narrower than
        // many of the cells. With -5 each step wraps, because the candidate's right edge is never
        // below 0.
        for (int right : {0, 250, 60, -5}) {
            POINT place = start;
            folder->FindAvailablePlace(place, size, n, right);
            const POINT expected = StepByStep(cells, start, size, space, right);
            ASSERT_TRUE(place == expected) << "round " << round << " right " << right << ": " << place.x << ","
                                           << place.y << " expected " << expected.x << "," << expected.y;
        }
    }
}

TEST_F(LayoutTest, StraightenMatchesTheStepRule)
{
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        folder->FlushFolderDetail();
        folder->StFolderSpace(POINT{20 + static_cast<int>(random() % 80), 20 + static_cast<int>(random() % 80)});
        const int n = 5 + static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i)
            Place(static_cast<int>(random() % 400), static_cast<int>(random() % 400), static_cast<int>(random() % 90),
                  static_cast<int>(random() % 90));
        // the rule, entry by entry, against the entries done before
        const POINT space = folder->GtFolderSpace();
        std::vector<std::pair<POINT, POINT>> done;
        std::vector<std::pair<int, int>> expected;
        // Expected places are computed from the entries as the folder holds them, in contents
        // order, because an earlier entry keeps its place when a later one clashes with it. This
        // must happen before StraightenDetails changes the positions.
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i) {
            const cvFolderDetails& d = *folder->GtFolderDetail(i);
            const POINT box = d.object->GtFormatPtr()->GtIconBoxDim();
            // Rounds to the nearest grid point, with the grid starting at 2. For x 120 and space
            // 77: (38 + 118) / 77 = 2, and 2 * 77 + 2 = 156.
            const POINT snapped{((space.x / 2 + d.x - 2) / space.x) * space.x + 2,
                                ((space.y / 2 + d.y - 2) / space.y) * space.y + 2};
            const POINT place = StepByStep(done, snapped, box, space, 0);
            done.push_back({place, box});
            expected.emplace_back(place.x, place.y);
        }
        // Clashes can push entries out of order, and the folder sorts again when done. The pairs
        // hold x first but contents go by y and then x, hence the swap in the comparison.
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
        folder->StraightenDetails();
        ASSERT_EQ(Positions(), expected) << "round " << round;
    }
}

// The cells are 72 wide, so not even one fits into 50. The first still gets (2, 2), as a free
// starting point is taken without a look at the limit; the others wrap at each step and land 69
// apart.
TEST_F(LayoutTest, ArrangeInANarrowWidthGivesOneIconARow)
{
    for (int i = 0; i < 4; ++i)
        Place(300 - 50 * i, 7 * i);
    folder->ArrangeDetails(50);
    const std::vector<std::pair<int, int>> expected = {{2, 2}, {2, 71}, {2, 140}, {2, 209}};
    EXPECT_EQ(Positions(), expected);
}

TEST_F(LayoutTest, ArrangeFillsRowsInContentsOrder)
{
    cvCommonIcon* a = Place(500, 9);
    cvCommonIcon* b = Place(10, 300);
    cvCommonIcon* c = Place(40, 400);
    // By y this one lies between b and c. If it were counted it would take (2, 71) and push c on
    // to (79, 71).
    cvCommonIcon* hidden = Place(0, 350);
    hidden->StIconDisplayMode(cvModeRemoved);
    folder->ArrangeDetails(200);
    // 2 + 77 + 72 fits 200, 79 + 77 + 72 does not
    EXPECT_EQ(folder->GtFolderDetail(IndexOf(a))->x, 2);
    EXPECT_EQ(folder->GtFolderDetail(IndexOf(b))->x, 79);
    EXPECT_EQ(folder->GtFolderDetail(IndexOf(c))->x, 2);
    EXPECT_EQ(folder->GtFolderDetail(IndexOf(c))->y, 71);
    EXPECT_EQ(folder->GtFolderDetail(IndexOf(hidden))->y, 350) << "a removed object is not moved";
    EXPECT_LT(IndexOf(a), IndexOf(b));
    EXPECT_LT(IndexOf(b), IndexOf(c));
}

TEST_F(LayoutTest, StraightenSnapsAndMovesTheLaterOfAClash)
{
    // Contents order decides who keeps the place: y 20 comes before y 30, so the second object is
    // the one that moves.
    cvCommonIcon* first = Place(30, 20);   // snaps to (2, 2)
    cvCommonIcon* second = Place(40, 30);  // snaps to (2, 2) too: clash
    cvCommonIcon* far = Place(120, 100);   // snaps to (156, 71)
    folder->StraightenDetails();
    const cvFolderDetails* d1 = folder->GtFolderDetail(IndexOf(first));
    const cvFolderDetails* d2 = folder->GtFolderDetail(IndexOf(second));
    const cvFolderDetails* d3 = folder->GtFolderDetail(IndexOf(far));
    EXPECT_TRUE((POINT{d1->x, d1->y}) == (POINT{2, 2}));
    EXPECT_TRUE((POINT{d2->x, d2->y}) == (POINT{79, 2})) << "next point of the first anti-diagonal";
    EXPECT_TRUE((POINT{d3->x, d3->y}) == (POINT{156, 71}));
    // order restored
    for (int i = 1; i < folder->GtNumFldrDtls(); ++i)
        EXPECT_FALSE(folder->GtFolderDetail(i)->IsPlacedBefore(*folder->GtFolderDetail(i - 1)));
}

TEST_F(LayoutTest, StraightenRoundsHalfwayAndNegativeTowardZero)
{
    Place(41, 37);  // (38 + 39) / 77 = 1 -> 79; (34 + 35) / 69 = 1 -> 71
    // Integer division drops the fraction toward zero, so -64 / 77 is 0 and x becomes 2, although
    // -75 would be the nearer grid point.
    Place(-100, 500, 10, 10);  // (38 - 102) / 77 = 0 -> 2; (34 + 498) / 69 = 7 -> 485
    folder->StraightenDetails();
    const std::vector<std::pair<int, int>> expected = {{79, 71}, {2, 485}};
    EXPECT_EQ(Positions(), expected);
}

TEST_F(LayoutTest, ReSortPutsMovedEntriesBack)
{
    cvCommonIcon* a = Place(2, 2);
    cvCommonIcon* b = Place(79, 2);
    cvCommonIcon* c = Place(2, 71);
    // Writing y through the entry does not move it in the list, so a would still come first until
    // ReSortDetails runs.
    folder->GtFolderDetail(IndexOf(a))->y = 500;
    folder->ReSortDetails();
    EXPECT_EQ(IndexOf(b), 0);
    EXPECT_EQ(IndexOf(c), 1);
    EXPECT_EQ(IndexOf(a), 2);
}

TEST_F(LayoutTest, SameSpotKeepsBothAndRemovesExactlyOne)
{
    cvCommonIcon* a = Place(10, 10);
    cvCommonIcon* b = Place(10, 10);
    EXPECT_EQ(folder->GtNumFldrDtls(), 2);
    // Both entries have the same x and y, so the one to delete has to be found by its object; a
    // search by position could take a instead.
    folder->DelFolderDetail(b, 1);
    ASSERT_EQ(folder->GtNumFldrDtls(), 1);
    EXPECT_EQ(folder->GtDetailIcon(0), a);
}

TEST_F(LayoutTest, AutomaticPlacementUsesTheLastOpenWidth)
{
    // last open width 400 less two frames: 4 icons of 77 a row
    std::vector<POINT> got;
    // Six are enough for any frame width: 2 + 4 * 77 + 72 = 382 fits into 400 but 459 does not, so
    // a row holds at most five and got[perRow] exists.
    for (int i = 0; i < 6; ++i) {
        auto* object = new cvCommonIcon(nullptr, cvFolderIcon::GtNextDtlId(), "X.ICO", "x");
        object->StIconLookStatus(cvOwnLook, LookOfSize(72, 64));
        got.push_back(folder->AddFolderDetail(object));
    }
    // The frame width depends on the system, so the number per row is worked out here. With frames
    // of 4 the limit is 392 and five fit, the last ending at 382.
    const int right = 400 - 2 * GetSystemMetrics(SM_CXFRAME);
    int perRow = 1;
    while (2 + perRow * 77 + 72 <= right)
        ++perRow;
    EXPECT_TRUE(got[0] == (POINT{2, 2}));
    EXPECT_TRUE(got[static_cast<std::size_t>(perRow)] == (POINT{2, 71}));
    EXPECT_TRUE(got[static_cast<std::size_t>(perRow - 1)] == (POINT{2 + 77 * (perRow - 1), 2}));
}

TEST_F(LayoutTest, AutomaticPlacementUsesTheWindowShowingTheFolder)
{
    RecordingWindow window;
    RECT client{};
    GetClientRect(window.hwnd, &client);
    // From here on the client width of this window is the limit, with no frames taken off. The
    // width of 5000 set next would keep all the icons in the first row, so a wrap shows which
    // width was used.
    cvFolderIcon::OpenFolderAs(folder->GtFolderNum(), window.hwnd, 0);
    folder->StLastOpenSize(POINT{5000, 300});  // not used while a window shows the folder
    int perRow = 1;
    while (2 + perRow * 77 + 72 <= client.right - client.left)
        ++perRow;
    POINT last{};
    // Adds one icon more than a row holds, so the last one has to start the second row.
    for (int i = 0; i <= perRow; ++i) {
        auto* object = new cvCommonIcon(nullptr, cvFolderIcon::GtNextDtlId(), "X.ICO", "x");
        object->StIconLookStatus(cvOwnLook, LookOfSize(72, 64));
        last = folder->AddFolderDetail(object);
    }
    EXPECT_EQ(last.x, 2);
    EXPECT_EQ(last.y, 71);
}

TEST_F(LayoutTest, ArrowKeysPickTheNearestInTheirCone)
{
    cvCommonIcon* centre = Place(200, 200, 20, 20);  // centre (210, 210)
    cvCommonIcon* up = Place(200, 100, 20, 20);
    // Its centre is (330, 220), 120 to the right and 10 below, so a target need not be exactly
    // level to lie in the cone.
    cvCommonIcon* right = Place(320, 210, 20, 20);
    cvCommonIcon* diagonal = Place(300, 300, 20, 20);  // dx = dy: in no cone
    const std::int32_t id = centre->GtDetailId();
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYUP, id), up->GtDetailId());
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYSHIFTUP, id), up->GtDetailId());
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYRIGHT, id), right->GtDetailId());
    // The result is a detail id, not an index, and 0 means that nothing lies in that direction.
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYLEFT, id), 0);
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYDOWN, id), 0) << "the diagonal one is outside the cone";
    (void)diagonal;
}

TEST_F(LayoutTest, ArrowKeyTiesGoToTheEarlierEntry)
{
    cvCommonIcon* centre = Place(200, 200, 20, 20);
    // both 100 below, 10 aside: same score when on the favoured side ...
    cvCommonIcon* leftBelow = Place(190, 300, 20, 20);
    // In contents order leftBelow comes first, having the same y and a smaller x. A win for this
    // one therefore comes from the weight and not from the rule for ties.
    cvCommonIcon* rightBelow = Place(210, 300, 20, 20);
    // down: centre.x >= ref.x weighs 3, else 4, so the right one wins
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYDOWN, centre->GtDetailId()), rightBelow->GtDetailId());
    // ... exact ties: two at the same distance and side, the earlier wins
    cvCommonIcon* upA = Place(195, 100, 20, 20);  // centre (205, 110): dx 5
    cvCommonIcon* upB = Place(195, 100, 20, 20);
    // Looks up both indexes instead of assuming in which order the folder keeps two entries with
    // equal positions.
    const int earlier = std::min(IndexOf(upA), IndexOf(upB));
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYUP, centre->GtDetailId()), folder->GtDetailIcon(earlier)->GtDetailId());
    (void)leftBelow;
}

TEST_F(LayoutTest, ArrowKeysWithoutFocusAndHiddenObjects)
{
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYUP, 0), 0);
    cvCommonIcon* hidden = Place(2, 2);
    // At (2, 2) this is the first entry, so the search without a current object has to pass over
    // it to reach the shown one.
    hidden->StIconDisplayMode(cvModeDragHidden);
    cvCommonIcon* shown = Place(79, 2);
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYRIGHT, 0), shown->GtDetailId()) << "first shown entry";
    // an unknown current id measures from the scroll position
    folder->StScrollXPos(0);
    folder->StScrollYPos(0);
    // Seen from (0, 0), the shown object has its centre at (79 + 36, 2 + 32) = (115, 34), which is
    // well inside the cone to the right.
    EXPECT_EQ(folder->NearestActiveIcon(CM_KEYRIGHT, 9999), shown->GtDetailId());
}

TEST_F(LayoutTest, ActiveCountLeavesOutRemovedObjects)
{
    Place(2, 2);
    Place(79, 2)->StIconDisplayMode(cvModeRemoved);
    // Hidden during a drag is not removed: this object still counts as active, which gives 2 of 3.
    Place(156, 2)->StIconDisplayMode(cvModeDragHidden);
    EXPECT_EQ(folder->GtNumFldrDtls(), 3);
    EXPECT_EQ(folder->GtNumActiveDtls(), 2);
    // With three entries, 3 is the first index past the end and gives null.
    EXPECT_EQ(folder->GtDetailIcon(3), nullptr);
}

} // namespace
