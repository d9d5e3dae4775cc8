// The document services against a real DMS store.
#include "core/resetstate.h"
#include "core/dtmsgs.h"
#include "dms/cvserv.h"
#include "dms/dmserrors.h"
#include "objects/cvfolder.h"
#include "tests/dms/dms_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Calls the document services on a store prepared by DmsWorld and checks three things besides the
// return code: the shared statics of cvServices, the dialogs the DMS opened and the message boxes
// the desktop showed. Constructing cvServices loads the DMS, so a test sets the command line or
// dialogAnswer before the call that depends on it. playingintcall is set while the DMS works and
// must afterwards have the value it had before, after failures as well. This helper turns the null
// pointer of an empty cvText into "", so it can be compared.
std::string Text(const cvText& t) { return t.GtTextPtr() != nullptr ? t.GtTextPtr() : ""; }

TEST(DmsErrorMapping, CaptionAndTextByResult)
{
    using M = cvDmsErrorMapping;
    struct Case {
        int result;
        M mapping;
        int caption, text;  // 0, 0: no message
    };
    // The mapping picks the caption, 3050 for documents and 3060 for both kinds of search. The
    // texts for denied, checked out and store failure are shared, while not found has its own in
    // each mapping: 3051, 3061 and 3062. A missing dataset is reported for documents but not for
    // searches.
    const Case cases[] = {
        {CV_NOTFOUND, M::document, 3050, 3051}, {CV_DENIED, M::document, 3050, 3052}, {CV_CHECKEDOUT, M::document, 3050, 3053},
        {CV_STOREFAILED, M::document, 3050, 3054}, {CV_NODATASET, M::document, 3050, 3055}, {CV_NOTFOUND, M::search, 3060, 3061},
        {CV_DENIED, M::search, 3060, 3052}, {CV_CHECKEDOUT, M::search, 3060, 3053}, {CV_STOREFAILED, M::search, 3060, 3054},
        {CV_NODATASET, M::search, 0, 0}, {CV_NOTFOUND, M::searchResult, 3060, 3062}, {CV_CHECKEDOUT, M::searchResult, 3060, 3053},
        {CV_CANCELLED, M::document, 0, 0}, {CV_CANCELLED, M::search, 0, 0}, {CV_BUSY, M::document, 0, 0},
        {CV_NOTFOUND, M::none, 0, 0}, {CV_OK, M::document, 0, 0}, {CV_PICKED, M::search, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so numbers from the one before cannot pass for an answer.
        int caption = 0, text = 0;
        const bool shown = cvDmsErrorIds(c.result, c.mapping, caption, text);
        EXPECT_EQ(shown, c.caption != 0) << c.result << " mapping " << static_cast<int>(c.mapping);
        if (shown) {
            EXPECT_EQ(caption, c.caption) << c.result;
            EXPECT_EQ(text, c.text) << c.result;
        }
    }
}

class Services : public ::testing::Test {
protected:
    DmsWorld dms;
    // Bound to a member of dms, so it has to be declared after it.
    std::vector<CaughtBox>& boxes = dms.world.boxes;
};

TEST_F(Services, LoadsTheDmsAndLearnsTheDataset)
{
    cvServices services;
    EXPECT_EQ(services.cvNotLoaded(), 0);
    EXPECT_STREQ(services.cvGetCurrentDataset(), "MAIN");
    EXPECT_EQ(cvServices::playingintcall, 0);

    EXPECT_EQ(services.cvExitCorvane(), 0);
    EXPECT_NE(services.cvNotLoaded(), 0);
    // Unloading twice is allowed and gives 0 again.
    EXPECT_EQ(services.cvExitCorvane(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Services, SwitchesTheDatasetOnlyForTheOperation)
{
    cvServices services;
    EXPECT_EQ(services.cvComment("LAW", dms.lawDoc), 0);
    // After the call the DMS still stands in LAW while the desktop's own CurrentDataset keeps
    // MAIN. The two are separate, and an operation names the dataset it needs.
    EXPECT_EQ(DmsWorld::DmsDataset(), "LAW");
    EXPECT_EQ(Text(cvServices::CurrentDataset), "MAIN");

    // In the all-datasets view nothing is switched.
    EXPECT_EQ(services.cvChangeDataset("***"), 0);
    EXPECT_EQ(Text(cvServices::CurrentDataset), "***");
    EXPECT_EQ(services.cvComment("MAIN", dms.mainDoc), 0);
    EXPECT_EQ(DmsWorld::DmsDataset(), "***");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Services, FailedSwitchEndsTheOperationSilently)
{
    cvServices services;
    // Unknown, empty, thirteen characters long, and no name at all: each ends with the same
    // result.
    const char* names[] = {"NOSUCH", "", "THIRTEENCHARS", nullptr};
    for (const char* name : names) {
        dms.dialogs.clear();
        EXPECT_EQ(services.cvComment(name, dms.mainDoc), CV_NODATASET) << (name ? name : "null");
        // No dialog was opened, so the failed switch stopped the call before the operation itself
        // began.
        EXPECT_TRUE(dms.dialogs.empty()) << (name ? name : "null");
    }
    EXPECT_EQ(DmsWorld::DmsDataset(), "MAIN");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(cvServices::playingintcall, 0);
}

TEST_F(Services, BusyWhileTheDmsRunsAndClearAfterwards)
{
    cvServices services;
    EXPECT_EQ(services.cvAddInfo("MAIN", dms.mainDoc), 0);
    ASSERT_EQ(dms.dialogs.size(), 1u);
    // Noted while the dialog was open; the line below shows the flag down again after the return.
    EXPECT_EQ(dms.dialogs[0].busy, 1);
    EXPECT_EQ(cvServices::playingintcall, 0);

    // After a failure too, which shows the document box.
    EXPECT_EQ(services.cvComment("MAIN", 999999), CV_NOTFOUND);
    EXPECT_EQ(cvServices::playingintcall, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "3050");
    EXPECT_EQ(boxes[0].text, "3051");
    EXPECT_EQ(boxes[0].style, 0x2030u);
}

TEST_F(Services, CallMadeDuringAnotherKeepsItsBusyFlag)
{
    cvServices services;
    // Stands for an outer call still running. The inner one must put back the value it found, as
    // clearing the flag would make the outer call look finished.
    cvServices::playingintcall = 1;
    char name[71] = {};
    LONG doc = dms.mainDoc;
    EXPECT_EQ(services.cvGetDocName("MAIN", &doc, name, sizeof name), 0);
    EXPECT_STREQ(name, "Memo");
    EXPECT_EQ(cvServices::playingintcall, 1);
}

TEST_F(Services, CancelledDialogShowsNothing)
{
    cvServices services;
    dms.dialogAnswer = "cancel";
    LONG doc = dms.mainDoc;
    // The result goes back to the caller, but the mapping has no message for CV_CANCELLED, so no
    // box appears.
    EXPECT_EQ(services.cvChangeProfile("MAIN", &doc), CV_CANCELLED);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Services, NoKeptResultsHaveTheirOwnText)
{
    cvServices services;
    LONG doc = 0;
    // No search has been made yet. The result is the same CV_NOTFOUND as for an empty search, yet
    // the text is 3062 and not 3061.
    EXPECT_EQ(services.cvSearchResult("MAIN", &doc), CV_NOTFOUND);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "3060");
    EXPECT_EQ(boxes[0].text, "3062");
}

TEST_F(Services, DocumentNameAndApplication)
{
    cvServices services;
    LONG doc = dms.lawDoc;
    // Room for 70 characters and the closing zero.
    char name[71] = {};
    char app[9] = {};
    EXPECT_EQ(services.cvGetDocName("LAW", &doc, name, sizeof name), 0);
    EXPECT_EQ(services.cvGetAppCode("LAW", &doc, app, sizeof app), 0);
    EXPECT_STREQ(name, "Brief");
    EXPECT_STREQ(app, "TEXT");

    // Cut to the buffer; a buffer the request does not fit gets nothing.
    char small[4] = {};
    // Four bytes hold three characters and the zero, so "Brief" becomes "Bri", and this still
    // counts as success.
    EXPECT_EQ(services.cvGetDocName("LAW", &doc, small, sizeof small), 0);
    EXPECT_STREQ(small, "Bri");
    // Filled with letters to show that the failed call ends the buffer at its first byte, so the
    // caller does not read old contents.
    char tiny[2] = {'x', 'x'};
    EXPECT_NE(services.cvGetDocName("LAW", &doc, tiny, sizeof tiny), 0);
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Services, ChangingTheDataset)
{
    cvServices services;
    EXPECT_EQ(services.cvChangeDataset("LAW"), 0);
    EXPECT_EQ(Text(cvServices::CurrentDataset), "LAW");
    EXPECT_EQ(DmsWorld::DmsDataset(), "LAW");
    EXPECT_EQ(services.cvChangeDataset("LAW"), 0);

    // Unlike a failed switch inside an operation, a change asked for directly is reported in a
    // box. The dataset in use stays LAW.
    EXPECT_EQ(services.cvChangeDataset("NOSUCH"), CV_NODATASET);
    EXPECT_EQ(Text(cvServices::CurrentDataset), "LAW");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "3050");
    EXPECT_EQ(boxes[0].text, "3055");
}

TEST_F(Services, LowestDocumentNumberCannotBeNegated)
{
    cvServices services;
    // A check-out hands the DMS the negated number, and the lowest 32-bit value has no positive
    // counterpart. It is answered as a document not found, before any dialog opens.
    EXPECT_EQ(services.cvCheckOut("MAIN", INT32_MIN), CV_NOTFOUND);
    EXPECT_TRUE(dms.dialogs.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "3051");
}

TEST_F(Services, UserRecord)
{
    cvServices services;
    EXPECT_EQ(Text(services.cvGetUserAccessCode()), "STAF");

    char code[9] = {};
    EXPECT_EQ(services.cvGetUserCode(code, sizeof code), 0);
    EXPECT_STREQ(code, DmsWorld::userCode);
    // Fills the static copy of the user code that cvGetUserCode returns.
    cvGlobal::cvSetUserCode();
    EXPECT_STREQ(cvGlobal::cvGetUserCode(), DmsWorld::userCode);
}

TEST_F(Services, SystemManagerByTheDmsMark)
{
    cvServices services;
    EXPECT_FALSE(services.IsUserSysMgr());  // no DMS string file yet
    // The mark is looked up again on each call, so replacing string 3630 changes the answer at
    // once. "S" shows that the beginning of the mark is not enough.
    dms.world.RegisterDmsStrings({{3630, "SM"}});
    EXPECT_TRUE(services.IsUserSysMgr());
    dms.world.RegisterDmsStrings({{3630, "XY"}});
    EXPECT_FALSE(services.IsUserSysMgr());
    dms.world.RegisterDmsStrings({{3630, "S"}});
    EXPECT_FALSE(services.IsUserSysMgr());
}

TEST_F(Services, StringFileOfTheDmsAsADosPath)
{
    cvServices services;
    char file[128] = {};
    ASSERT_EQ(services.cvGetStringsFile(file, sizeof file), 0);
    // A colon in second place means that the path starts with a drive letter.
    EXPECT_EQ(file[1], ':') << file;
    EXPECT_NE(std::string(file).find("\\corvane.ctx"), std::string::npos) << file;
    // Registered as it comes, it gives the DMS's texts.
    cvStrings strings;
    EXPECT_EQ(strings.cvInitStrings(nullptr, file), 0);
    EXPECT_STREQ(strings.cvGetCorvaneString(3630), "SM");
    EXPECT_TRUE(boxes.empty());

    char small[5] = {};
    // A path that does not fit is not cut as a document name is; the call fails and leaves the
    // buffer empty.
    EXPECT_NE(services.cvGetStringsFile(small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(Services, NoUserRecordWithoutTheDms)
{
    // Set before the constructor, which tries to load the DMS with it and fails.
    cvGlobal::CorvaneCommand.StTextStr("nonsense");
    cvServices services;
    EXPECT_NE(services.cvNotLoaded(), 0);
    const cvText access = services.cvGetUserAccessCode();
    // Without a user record the text is still a valid object, just empty, so callers need no
    // separate check.
    EXPECT_TRUE(access.AmIValid());
    EXPECT_EQ(access.GtTextStrLen(), 0);
    EXPECT_FALSE(services.IsUserSysMgr());
    EXPECT_EQ(services.cvCheckBusy(), -1);
    EXPECT_EQ(cvServices::CurrentDataset.GtTextStrLen(), 0);
}

TEST_F(Services, DatasetList)
{
    cvGlobal::cvReadCVDatasets();
    const cvDatasetArray& list = cvGlobal::GtDatasetList();
    ASSERT_EQ(list.getItemsInContainer(), 2);
    EXPECT_EQ(Text(list.GtDataset(0)->GtDatasetName()), "LAW");
    EXPECT_EQ(Text(list.GtDataset(1)->GtDatasetName()), "MAIN");

    // Reading again replaces the list; with appending it would now hold four entries. list is a
    // reference and sees the new contents.
    cvGlobal::cvReadCVDatasets();
    EXPECT_EQ(list.getItemsInContainer(), 2);
}

TEST_F(Services, ConvertingCriteriaLeavesTheDmsCriteria)
{
    cvServices services;
    char mine[cvServices::qbeSize] = {};
    std::strcpy(mine + 8, "Memo*");
    char comment[cvServices::qbeCommentSize] = {};
    // These are the user's criteria in the DMS, which the conversion of other must leave as they
    // are.
    services.cvStQBECrit(mine, comment);

    char other[cvServices::qbeSize] = {};
    std::strcpy(other + 8, "Brief");
    const auto full = services.cvQBEToFull(other, nullptr);
    ASSERT_TRUE(full);
    EXPECT_EQ(cvServices::playingintcall, 0);

    char back[cvServices::qbeSize];
    char backComment[cvServices::qbeCommentSize];
    services.cvGtQBECrit(back, backComment);
    // Compares the whole block, including the bytes behind the text.
    EXPECT_EQ(std::memcmp(back, mine, sizeof mine), 0);
    EXPECT_NE(std::string(full.get()).find("Brief"), std::string::npos) << full.get();
}

TEST_F(Services, Searches)
{
    cvServices services;
    // A search that finds the memo; the user picks it to retrieve.
    char criteria[cvServices::fullTextSize] = "fences";
    services.cvStFullTextCrit(criteria);
    char back[cvServices::fullTextSize] = {};
    services.cvGtFullTextCrit(back);
    EXPECT_STREQ(back, "fences");

    // Makes the result dialog end by picking a document, which gives CV_PICKED and puts the number
    // into doc.
    dms.dialogAnswer = "retrieve";
    LONG doc = 0;
    dms.dialogs.clear();
    const int result = services.cvSearch("MAIN", &doc, "fences", 1);
    EXPECT_EQ(result, CV_PICKED);
    EXPECT_EQ(doc, dms.mainDoc);
    ASSERT_FALSE(dms.dialogs.empty());
    EXPECT_EQ(dms.dialogs.back().busy, 1);

    // Nothing found is the search box.
    doc = 0;
    EXPECT_EQ(services.cvSearch("MAIN", &doc, "zebras", 1), CV_NOTFOUND);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "3060");
    EXPECT_EQ(boxes[0].text, "3061");
}

// A window procedure is a plain function without an object of its own, so the count is kept
// outside it.
int titleRebuilds = 0;

LRESULT CountTitleRebuilds(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == DM_SETMAINTITLE)
        ++titleRebuilds;
    // The other messages must go on to DefWindowProc; without its answers the window could not
    // even be created.
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Services, LoadingTellsTheMainWindowOnceThereIsAMainFolder)
{
    WNDCLASS wc;
    wc.lpfnWndProc = CountTitleRebuilds;
    wc.lpszClassName = "TitleCounter";
    RegisterClass(&wc);
    HWND main = CreateWindow("TitleCounter", "Desktop", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    cvFolderIcon::OpenFolderAs(cvMainFolderNumber, main, 0);
    // Counts from here, leaving out anything sent while the window was set up.
    titleRebuilds = 0;

    cvServices services;  // loads the DMS: no main folder yet
    EXPECT_EQ(titleRebuilds, 0);
    // Unloads the DMS, so that the cvLoadCorvane below has something to load and tell.
    services.cvExitCorvane();

    cvGlobal::MainFolder = new cvFolderIcon(nullptr, 1, nullptr, "", cvMainFolderNumber, POINT{77, 69},
                                            cvDefaultFolderColor);
    EXPECT_EQ(services.cvLoadCorvane(), 0);
    EXPECT_EQ(titleRebuilds, 1);
    // Clears the desktop state while the window still exists, as it was registered there as the
    // main folder's window.
    PdResetDesktopState();
    DestroyWindow(main);
}

class MainTitle : public ::testing::Test {
protected:
    // The two strings are the patterns for the parts around the name: %U becomes the user code, %D
    // the dataset.
    DmsWorld dms{{{1549, "%U"}, {1550, "%D"}}};
};

TEST_F(MainTitle, TwoAnswersAroundTheName)
{
    cvServices services;
    char title[80];
    EXPECT_EQ(services.cvGetMainTitle(title, sizeof title), 0);
    EXPECT_STREQ(title, "TESTER  Corvane Paperdesk  MAIN");
    // Ten bytes keep nine characters and the zero: the six of TESTER, two blanks and the C.
    char cut[10];
    services.cvGetMainTitle(cut, sizeof cut);
    EXPECT_STREQ(cut, "TESTER  C");
    EXPECT_EQ(cvServices::playingintcall, 0);
}

}  // namespace
