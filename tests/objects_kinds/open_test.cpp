// Opening objects: an application starts its program in its working
// directory, a document is retrieved through the DMS, a search has its
// window run it with the object's criteria and scope.
#include "core/dtmsgs.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvsearch.h"
#include "objects/objmsgs.h"
#include "platform/owl/window.h"
#include "platform/win/dosruntime.h"
#include "tests/dms/dms_world.h"
#include "tests/objects_kinds/recording_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Gives each box as caption, slash and text, in the order shown.
std::vector<std::string> Texts(const std::vector<CaughtBox>& boxes)
{
    std::vector<std::string> out;
    for (const CaughtBox& b : boxes)
        out.push_back(b.caption + "/" + b.text);
    return out;
}

// Returns an empty text if the directory cannot be had, so that a comparison fails instead of
// reading an unfilled buffer.
std::string CurrentDirectory()
{
    char buffer[_MAX_PATH];
    return _getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// A program on drive E: that writes the directory it runs in and its
// arguments into C:\RAN.TXT.
class ApplicationOpen : public ::testing::Test {
protected:
    // Prepares two drives, the script and a current directory that is neither a root nor a working
    // directory used by the tests, so a start that fails to restore it is noticed.
    void SetUp() override
    {
        world.drives.map('E');
        world.drives.writeFile("WORK/KEEP", "", 'E');
        const std::string script = world.drives.root('E') + "/RUN.SH";
        // The script writes its directory and arguments as one line. It appends, so a second run
        // would add a second line instead of hiding the first.
        std::ofstream(script) << "#!/bin/sh\necho \"$(pwd) $*\" >> '" << ranFile() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        world.drives.writeFile("SUB/KEEP", "");
        ASSERT_EQ(_chdir("C:\\SUB"), 0);
        app.StExecCommand("E:\\RUN.SH one two");
    }

    std::string ranFile() const { return world.drives.root('C') + "/RAN.TXT"; }

    // Waits up to about five seconds for the first line of the script's output. The file is opened
    // anew on each pass, because the program runs on its own and may not have created it yet. An
    // empty text means that nothing ran in that time.
    std::string Ran()
    {
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(ranFile());
            std::string line;
            if (std::getline(in, line))
                return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    // Declared before app, so the drives and the message box catcher exist for as long as the icon
    // does.
    DeskWorld world;
    cvUserAppIcon app{nullptr, 1, nullptr, "Run"};
};

TEST_F(ApplicationOpen, StartsInTheWorkingDirectoryAndRestoresTheCurrentOne)
{
    app.StWorkingDir("E:\\WORK");
    app.OpenIcon();
    // The path is made canonical because the temporary directory may be reached through a symbolic
    // link, while the script prints the directory it finds itself in.
    EXPECT_EQ(Ran(), std::filesystem::canonical(world.drives.root('E') + "/WORK").string() + " one two");
    EXPECT_TRUE(world.boxes.empty());
    // Drives count from 1 for A:, so 3 is C:.
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(CurrentDirectory(), "C:\\SUB");
    char e[_MAX_PATH];
    // Each drive has a current directory of its own. Drive 5 is E:, and it must be back at its
    // root as well, not left in E:\WORK, although C: is the current drive again.
    EXPECT_STREQ(_getdcwd(5, e, sizeof e), "E:\\");
}

TEST_F(ApplicationOpen, WorkingDirectoryWithoutDriveIsIgnored)
{
    // A path without a drive letter is not applied, so the program starts in the current directory
    // C:\SUB and no box appears.
    app.StWorkingDir("\\WORK");
    app.OpenIcon();
    EXPECT_EQ(Ran(), std::filesystem::canonical(world.drives.root('C') + "/SUB").string() + " one two");
    EXPECT_TRUE(world.boxes.empty());
}

TEST_F(ApplicationOpen, MissingWorkingDirectoryStartsNothing)
{
    app.StWorkingDir("E:\\NOWHERE");
    app.OpenIcon();
    // The failed change of directory is reported first, with the path as the caption, and the
    // failed start second. The size is asserted because the lines below index both boxes.
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.boxes[0].caption, "E:\\NOWHERE");
    EXPECT_EQ(world.boxes[0].text, "1905");
    EXPECT_EQ(world.boxes[1].caption + "/" + world.boxes[1].text, "3004/3005");
    EXPECT_EQ(CurrentDirectory(), "C:\\SUB");
    // A start after it is the first and only one to run.
    app.StWorkingDir("E:\\WORK");
    app.OpenIcon();
    EXPECT_EQ(Ran(), std::filesystem::canonical(world.drives.root('E') + "/WORK").string() + " one two");
    std::ifstream in(ranFile());
    // Counts the lines in the file. Ran has already waited for the second start, so a single
    // newline shows that the first attempt did not run the program in some other directory.
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'), 1);
}

TEST_F(ApplicationOpen, FailedStartIsReported)
{
    // A missing file, an empty command and a directory in place of a program all end in the same
    // single box.
    for (const char* command : {"E:\\NOSUCH.EXE", "", "E:\\WORK"}) {
        world.boxes.clear();
        app.StExecCommand(command);
        app.OpenIcon();
        EXPECT_EQ(Texts(world.boxes), std::vector<std::string>{"3004/3005"}) << command;
    }
}

TEST_F(ApplicationOpen, CommandLineIsNotGivenToAShell)
{
    app.StExecCommand("E:\\RUN.SH a;touch C:\\HACKED");
    app.OpenIcon();
    // A shell would end the command at the semicolon and run touch by itself. Here the text
    // arrives as an argument of the script. Calling Ran first also makes sure that the program has
    // run before the next line looks for the file.
    EXPECT_NE(Ran().find("a;touch"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(world.drives.root('C') + "/HACKED"));
}

// Each test gets its own DMS and a recorder that plays the window of the searches. The recorder is
// declared last and so goes first.
class DmsOpen : public ::testing::Test {
protected:
    DmsWorld dms;
    RecordingWindow window;
};

TEST_F(DmsOpen, DocumentIsRetrievedFromItsDataset)
{
    cvDocumentIcon doc(nullptr, 1, nullptr, "Brief", dms.lawDoc, "TEXT", "LAW");
    doc.OpenIcon();
    EXPECT_TRUE(dms.world.boxes.empty());
    // The icon names LAW, and opening it has to switch the DMS there before the document number
    // means anything.
    EXPECT_EQ(DmsWorld::DmsDataset(), "LAW");
    EXPECT_EQ(cvServices::playingintcall, 0);

    // A document the DMS does not have is reported by the document mapping.
    cvDocumentIcon gone(nullptr, 2, nullptr, "Gone", 999999, "TEXT", "MAIN");
    gone.OpenIcon();
    ASSERT_EQ(dms.world.boxes.size(), 1u);
    EXPECT_EQ(dms.world.boxes[0].caption, "3050");
}

// A profile search whose record holds shorter criteria blocks than the DMS
// reads hands it the bytes held, zero-filled (not what lies beyond them).
TEST_F(DmsOpen, ShortCriteriaBlocksAreFilled)
{
    TWindow parent(nullptr, "");
    // Lends the recorder's handle to parent, so whatever the search sends to its window ends up in
    // window.received.
    parent.HWindow = window.hwnd;
    // The buffers have the full block sizes, and the initialiser fills the rest after the text
    // with zeros.
    char criteria[cvServices::qbeSize] = "name=Memo";
    char comment[cvServices::qbeCommentSize] = "about fences";
    cvSearchIcon whole(&parent, 50, nullptr, "Memos", 50, POINT{77, 69}, 0x02000000, 1, criteria, comment);
    HFILE f = _lcreat("C:\\SEARCH.REC", 0);
    ASSERT_EQ(whole.cvSave(f, 0), 0);
    _lclose(f);
    std::string bytes = dms.world.drives.readFile("SEARCH.REC");
    // Rewrites one stored block as a shorter one. A block starts with its maximum and its stored
    // length, two bytes each with the low byte first. Both equal size in the record just saved, so
    // those four bytes followed by the text identify the block. A failed assertion in here leaves
    // only the lambda, not the test.
    const auto shorten = [&bytes](int size, const std::string& text) {
        const std::string stored = std::string{char(size & 0xFF), char(size >> 8), char(size & 0xFF), char(size >> 8)} + text;
        const std::size_t at = bytes.find(stored);
        ASSERT_NE(at, std::string::npos) << text;
        // The terminator counts as stored, so "name=Memo" with its 9 characters keeps 10 bytes.
        // The maximum stays as it was. The high byte of the new length is written as 0, which
        // holds for texts shorter than 255 characters.
        const int kept = static_cast<int>(text.size()) + 1;
        bytes.replace(at, 4 + static_cast<std::size_t>(size),
                      std::string{char(size & 0xFF), char(size >> 8), char(kept), 0} + text + '\0');
    };
    shorten(cvServices::qbeSize, "name=Memo");
    shorten(cvServices::qbeCommentSize, "about fences");
    dms.world.drives.writeFile("SEARCH.REC", bytes);

    f = _lopen("C:\\SEARCH.REC", READ);
    cvSearchIcon search(51, f, 400);
    _lclose(f);
    ASSERT_TRUE(search.AmIValid());
    EXPECT_EQ(search.GtSearchCriteriaSize(), 10);
    // An object read from a record has no window yet, and a search without one does not run.
    search.StParentPtr(&parent);
    search.OpenIcon();
    char got[cvServices::qbeSize] = {};
    char gotComment[cvServices::qbeCommentSize] = {};
    // The criteria are fetched through a new cvServices object, so they come from the DMS and not
    // from the icon.
    cvServices().cvGtQBECrit(got, gotComment);
    EXPECT_STREQ(got, "name=Memo");
    EXPECT_STREQ(gotComment, "about fences");
    EXPECT_NE(search.GtCriteriaAsText(), nullptr);
}

TEST_F(DmsOpen, SearchRunsInItsWindowWithItsCriteriaAndScope)
{
    TWindow parent(nullptr, "");
    parent.HWindow = window.hwnd;
    cvServices services;
    cvServices::cvscope_t before{};
    // Kept so that the DMS can be given its own scope back after the first search has set the
    // object's.
    services.cvGetSearchScope(before);

    char criteria[cvServices::qbeSize] = "name=Memo";
    char comment[cvServices::qbeCommentSize] = "about fences";
    cvSearchIcon search(&parent, 50, nullptr, "Memos", 50, POINT{77, 69}, 0x02000000, 1, criteria, comment);
    ASSERT_TRUE(search.AmIValid());
    EXPECT_EQ(search.GtIconType(), cvSearchType);
    search.OpenIcon();
    ASSERT_EQ(window.received.size(), 1u);
    // The search was created with 1 before its criteria and is sent as a profile search. The
    // full-text searches below pass 0 there.
    EXPECT_EQ(window.received[0].msg, static_cast<UINT>(CM_PROFILESEARCH));
    EXPECT_EQ(window.received[0].wParam, 1u);
    EXPECT_NE(RunSearchScopeAfter(window.received[0].wParam, window.received[0].lParam), nullptr);

    char got[cvServices::qbeSize] = {};
    char gotComment[cvServices::qbeCommentSize] = {};
    services.cvGtQBECrit(got, gotComment);
    EXPECT_STREQ(got, "name=Memo");
    EXPECT_STREQ(gotComment, "about fences");

    // Without criteria nothing runs, and the DMS keeps its own scope, not
    // the object's (all datasets, from the scope dialog).
    services.cvSearchScope(before);
    ASSERT_EQ(search.cvChangeSearchScope(), 0);
    cvServices::cvscope_t own{};
    search.cvGetSearchScope(own);
    // If both scopes were equal, the comparison at the end could not tell whose scope the DMS
    // holds.
    ASSERT_NE(std::memcmp(before.bytes, own.bytes, sizeof own.bytes), 0);
    // Takes the criteria away, so the next OpenIcon has to stop before it sends a message or
    // touches the scope of the DMS.
    search.StSearchCriteria(nullptr, nullptr, 0);
    window.received.clear();
    search.OpenIcon();
    EXPECT_TRUE(window.received.empty());
    cvServices::cvscope_t after{};
    services.cvGetSearchScope(after);
    EXPECT_EQ(std::memcmp(before.bytes, after.bytes, sizeof before.bytes), 0);
    // The handle belongs to the recorder, so parent gives it up before it is destroyed.
    parent.HWindow = nullptr;
}

TEST_F(DmsOpen, ScopeDialogChangesTheObjectsScopeOnly)
{
    cvServices services;
    cvServices::cvscope_t dmsBefore{};
    services.cvGetSearchScope(dmsBefore);
    cvSearchIcon search(nullptr, 53, nullptr, "Scoped", 53, POINT{77, 69}, 0x02000000, 0, "gate", nullptr);
    cvServices::cvscope_t objectBefore{};
    search.cvGetSearchScope(objectBefore);
    // A new search starts with a copy of the scope the DMS has at that moment.
    EXPECT_EQ(std::memcmp(objectBefore.bytes, dmsBefore.bytes, sizeof dmsBefore.bytes), 0);

    // The DMS's dialog is answered with the all-datasets row.
    EXPECT_EQ(search.cvChangeSearchScope(), 0);
    ASSERT_FALSE(dms.dialogs.empty());
    EXPECT_EQ(dms.dialogs.back().kind, "scope");
    cvServices::cvscope_t objectAfter{}, dmsAfter{};
    search.cvGetSearchScope(objectAfter);
    services.cvGetSearchScope(dmsAfter);
    // The dialog's choice must reach the object, while the DMS is put back to the scope it had
    // before the dialog ran.
    EXPECT_NE(std::memcmp(objectAfter.bytes, objectBefore.bytes, sizeof objectAfter.bytes), 0);
    EXPECT_EQ(std::memcmp(dmsAfter.bytes, dmsBefore.bytes, sizeof dmsAfter.bytes), 0);
}

TEST_F(DmsOpen, FullTextSearchAndItsCriteriaAsText)
{
    TWindow parent(nullptr, "");
    parent.HWindow = window.hwnd;
    cvSearchIcon search(&parent, 51, nullptr, "Fences", 51, POINT{77, 69}, 0x02000000, 0, "fence", nullptr);
    EXPECT_EQ(search.GtCommentCriteria(), nullptr);
    // The returned pointer owns the text, which therefore lives only until this comparison is
    // done.
    EXPECT_STREQ(search.GtCriteriaAsText().get(), "fence");
    search.OpenIcon();
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].msg, static_cast<UINT>(CM_FULLTEXTSEARCH));
    char got[cvServices::fullTextSize] = {};
    // The full-text criteria have their own buffer size and getter, apart from those of a profile
    // search.
    cvServices().cvGtFullTextCrit(got);
    EXPECT_STREQ(got, "fence");
    parent.HWindow = nullptr;

    // Without a window nothing happens.
    cvSearchIcon alone(nullptr, 52, nullptr, "Alone", 52, POINT{77, 69}, 0x02000000, 0, "gate", nullptr);
    window.received.clear();
    alone.OpenIcon();
    EXPECT_TRUE(window.received.empty());
}

} // namespace
