// Drops on services and applications: the count check, which dropped icons
// an application takes, and how it hands them to the DMS.
#include "cvint/records.h"
#include "cvint/store.h"
#include "core/dtmsgs.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/deskserv.h"
#include "objects/objmsgs.h"
#include "tests/dms/dms_world.h"
#include "tests/objects_kinds/recording_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

// Stand-ins for the icon windows of the dragged objects; only their
// addresses travel in messages.
cvVisibleIcon* IconNumber(int n)
{
    // The sixteen bytes are static, so each n from 0 to 15 gives a distinct address that stays
    // valid for the whole run. No larger n may be asked for. The bytes hold no window object, so
    // the pointers may be compared but not used to reach one.
    static char icons[16];
    return reinterpret_cast<cvVisibleIcon*>(&icons[n]);
}

// Owns the dragged objects and keeps the drop list that points at them. The list holds raw
// pointers, so a Dropped must outlive every use of its list.
struct Dropped {
    std::vector<std::unique_ptr<cvCommonIcon>> objects;
    cvDropList list;

    // Takes ownership of object. The icon number is the length of the list before the new entry
    // goes in, so the first object gets IconNumber(0) and list[1].icon is IconNumber(1).
    void Add(cvCommonIcon* object)
    {
        objects.emplace_back(object);
        list.push_back({object, IconNumber(static_cast<int>(list.size()))});
    }
    // The default number serves drops that are settled without looking the document up. Tests that
    // reach the DMS pass the number of a stored document instead.
    void Document(const char* app, const char* dataset, std::int32_t number = 1)
    {
        Add(new cvDocumentIcon(nullptr, 100 + static_cast<int>(list.size()), nullptr, "doc", number, app, dataset));
    }
    void Service() { Add(new cvServiceIcon(nullptr, 100 + static_cast<int>(list.size()), nullptr, "svc", 1136)); }
};

// Joins the caption and text of each box with a slash, in the order shown, so that one comparison
// checks the number of boxes, their order and their content.
std::vector<std::string> Texts(const std::vector<CaughtBox>& boxes)
{
    std::vector<std::string> out;
    for (const CaughtBox& b : boxes)
        out.push_back(b.caption + "/" + b.text);
    return out;
}

TEST(DropCheck, MaximumItems)
{
    DeskWorld world;
    struct Case {
        int maximum, count;
        bool accepted;
    };
    // A maximum of -1 sets no limit, 0 takes no item at all, and a positive maximum is itself
    // still accepted: with 1, one item passes and two are refused. An empty drop passes even a
    // maximum of 0.
    const Case cases[] = {{-1, 50, true}, {0, 1, false}, {0, 0, true}, {1, 1, true}, {1, 2, false}, {3, 2, true}};
    for (const Case& c : cases) {
        // The world outlives the cases, so a box left from the last refusal would be counted
        // against the next case.
        world.boxes.clear();
        cvServiceIcon service(nullptr, 1, nullptr, "svc", 1136);
        service.StMaxItemsProc(c.maximum);
        EXPECT_EQ(service.ValidDropReceived(c.count), c.accepted ? 1 : 0) << c.maximum << " " << c.count;
        EXPECT_EQ(Texts(world.boxes), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"1600/1601"});
    }
}

TEST(ServiceIcon, RunsItsCommandInTheActiveOrTheDragWindow)
{
    DeskWorld world;
    RecordingWindow active, drag;
    ShowWindow(active.hwnd, SW_SHOW);
    SetActiveWindow(active.hwnd);
    // OpenIcon is given no window and sends its command to the active one, so the test is
    // pointless unless the recorder really is active.
    ASSERT_EQ(GetActiveWindow(), active.hwnd);
    cvServiceIcon service(nullptr, 1, nullptr, "Comment", CM_COMMENT);
    service.StMaxItemsProc(2);
    service.OpenIcon();
    ASSERT_EQ(active.received.size(), 1u);
    EXPECT_EQ(active.received[0].msg, static_cast<UINT>(CM_COMMENT));
    EXPECT_EQ(active.received[0].wParam, 0u);
    EXPECT_EQ(active.received[0].lParam, 0);

    Dropped three;
    three.Document("TEXT", "MAIN");
    three.Document("TEXT", "MAIN");
    // Two documents just reach the maximum of 2. The command is sent once for the whole drop, not
    // once per document, and goes to the window passed in although another one is active.
    EXPECT_EQ(service.ReceiveDrops(drag.hwnd, three.list), 0);
    ASSERT_EQ(drag.received.size(), 1u);
    EXPECT_EQ(drag.received[0].msg, static_cast<UINT>(CM_COMMENT));

    // Too many: nothing runs (a print service prints nothing).
    three.Document("TEXT", "MAIN");
    // The third document takes the drop over the maximum. The count of one message below is the
    // one from the accepted drop, so nothing was added.
    EXPECT_NE(service.ReceiveDrops(drag.hwnd, three.list), 0);
    EXPECT_EQ(drag.received.size(), 1u);
    EXPECT_EQ(Texts(world.boxes), std::vector<std::string>{"1600/1601"});
}

// Drops refused before the DMS is asked anything.
TEST(ApplicationDrop, RefusalsAndQuestions)
{
    DeskWorld world;
    RecordingWindow drag;
    // One refused drop: fill builds it, answer is what the message box returns, and boxes lists
    // what the user must have seen.
    struct Case {
        const char* what;
        std::function<void(Dropped&)> fill;
        int docsPerLaunch;
        int answer;
        std::vector<std::string> boxes;
    };
    // Box 729/726 reports a drop in which nothing fits, be it the kind, the application code or
    // the dataset, while several services get 729/725. A mixed drop asks 729/727 and ends on No.
    // With 0 documents per launch, even one fitting document brings up 729/730, and an answer of
    // IDOK does not let it through.
    const std::vector<Case> cases = {
        {"nothing", [](Dropped&) {}, 1, IDOK, {"729/728"}},
        {"one service", [](Dropped& d) { d.Service(); }, 1, IDOK, {"729/726"}},
        {"two services", [](Dropped& d) { d.Service(); d.Service(); }, 1, IDOK, {"729/725"}},
        {"wrong application", [](Dropped& d) { d.Document("CAD", "MAIN"); }, 1, IDOK, {"729/726"}},
        {"no application code", [](Dropped& d) { d.Document("", "MAIN"); }, 1, IDOK, {"729/726"}},
        {"wrong dataset", [](Dropped& d) { d.Document("TEXT", "LAW"); }, 1, IDOK, {"729/726"}},
        {"mixed, answered No", [](Dropped& d) { d.Document("TEXT", "MAIN"); d.Service(); }, 1, IDNO, {"729/727"}},
        {"all in one launch", [](Dropped& d) { d.Document("TEXT", "MAIN"); }, 0, IDOK, {"729/730"}},
    };
    for (const Case& c : cases) {
        world.boxes.clear();
        world.answer = c.answer;
        cvUserAppIcon app(nullptr, 1, nullptr, "List");
        // Without a limit on the items, the count check cannot refuse first with 1600/1601 and
        // hide the check under test.
        app.StMaxItemsProc(-1);
        app.StAcceptApps("TEXT");
        app.StExecDataSet("MAIN");
        app.StExecApp("LIST");
        app.StDocsPerLaunch(c.docsPerLaunch);
        Dropped dropped;
        c.fill(dropped);
        EXPECT_NE(app.ReceiveDrops(drag.hwnd, dropped.list), 0) << c.what;
        EXPECT_EQ(Texts(world.boxes), c.boxes) << c.what;
        EXPECT_TRUE(drag.received.empty()) << c.what;
    }
    // The counter has to be back at zero once all the refused drops have returned.
    EXPECT_EQ(cvServices::playingintcall, 0);
}

// A new application has a maximum of 0 items, so the count check refuses the single document
// before its application or dataset matters. The null window does no harm, since no message is
// sent.
TEST(ApplicationDrop, NewApplicationRefusesEveryDrop)
{
    DeskWorld world;
    cvUserAppIcon app(nullptr, 1, nullptr, "New");
    Dropped one;
    one.Document("TEXT", "MAIN");
    EXPECT_NE(app.ReceiveDrops(nullptr, one.list), 0);
    EXPECT_EQ(Texts(world.boxes), std::vector<std::string>{"1600/1601"});
}

// Drops that reach the DMS: a store with a mark-list application whose
// program logs how many files each launch carries.
class DmsApplicationDrop : public ::testing::Test {
protected:
    // Adds the application LIST and two further documents to the store before a test drops
    // anything. Together with dms.mainDoc this gives three TEXT documents in MAIN.
    void SetUp() override
    {
        dms.world.RegisterDmsStrings({{3692, "DA"}, {3693, "ML"}});
        log = dms.world.drives.root('C') + "/launches.txt";
        const std::string script = dms.world.drives.root('C') + "/count.sh";
        // Each launch appends one line with the number of its arguments, so the log shows both how
        // many launches there were and how large each was. The stream is a temporary and closes at
        // the end of the statement, which leaves the script complete before it can be run.
        std::ofstream(script) << "#!/bin/sh\necho $# >> '" << log << "'\n";
        // The script is started as a program, so it needs the execute permission.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        cvstore::Store store(dms.world.drives.hostPath("CORVANE"), false);
        store.addApplication({"LIST", cvrec::MarkListClass, "Count the files", script, ""});
        cvstore::ProfileFields f;
        f.name = "More";
        f.app = "TEXT";
        for (int i = 0; i < 2; ++i)
            more[i] = store.addProfile("MAIN", DmsWorld::userCode, f, dms.world.drives.hostPath("FILES/MEMO.TXT"), "");
    }

    // Builds a fresh application for dataset MAIN and returns a reference to it. The next call
    // destroys that object, so an earlier reference must not be kept. No accepted applications are
    // set, and TEXT documents are still taken.
    cvUserAppIcon& App(const char* execApp, int docsPerLaunch)
    {
        app = std::make_unique<cvUserAppIcon>(nullptr, 1, nullptr, "List");
        app->StMaxItemsProc(-1);
        app->StExecDataSet("MAIN");
        app->StExecApp(execApp);
        app->StDocsPerLaunch(docsPerLaunch);
        return *app;
    }

    // The file counts of the launches, once at least n have been logged, in
    // descending order (the programs run side by side).
    std::vector<std::string> Launches(std::size_t n)
    {
        std::vector<std::string> lines;
        // Waits at most 100 times 50 ms, about five seconds. Each pass reads the log again from
        // its start, hence the clear. If too few launches appear, the lines found so far are
        // returned and the caller's comparison fails.
        for (int i = 0; i < 100 && lines.size() < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lines.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        // Sorting through reverse iterators gives descending order. The lines compare as text,
        // which matches the numbers only while the counts have one digit.
        std::sort(lines.rbegin(), lines.rend());
        return lines;
    }

    // Declared first, so the application and the window are destroyed while the DMS world still
    // exists.
    DmsWorld dms;
    RecordingWindow drag;
    std::unique_ptr<cvUserAppIcon> app;
    std::string log;
    std::int32_t more[2] = {};
};

TEST_F(DmsApplicationDrop, MarkListLaunchesInGroups)
{
    Dropped three;
    three.Document("TEXT", "MAIN", dms.mainDoc);
    three.Document("TEXT", "MAIN", more[0]);
    three.Document("TEXT", "MAIN", more[1]);
    // Three documents at two per launch make one launch with 2 files and one with the remaining 1.
    // Since every document fits, no question is asked, and the drag window gets no message because
    // the files go to the program.
    EXPECT_EQ(App("LIST", 2).ReceiveDrops(drag.hwnd, three.list), 0);
    EXPECT_EQ(Launches(2), (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(dms.world.boxes.empty());
    EXPECT_TRUE(drag.received.empty());
    EXPECT_EQ(cvServices::playingintcall, 0);
}

TEST_F(DmsApplicationDrop, AfterYesEverythingGoesInOneLaunch)
{
    dms.world.answer = IDYES;
    Dropped dropped;
    dropped.Document("TEXT", "MAIN", dms.mainDoc);
    dropped.Service();
    dropped.Document("TEXT", "MAIN", more[0]);
    dropped.Document("TEXT", "MAIN", more[1]);
    // Yes to 729/727 leaves the service out and goes on with the three documents. With 0 documents
    // per launch they all travel in one launch, and the question 729/730 does not follow the first
    // one.
    EXPECT_EQ(App("LIST", 0).ReceiveDrops(drag.hwnd, dropped.list), 0);
    EXPECT_EQ(Texts(dms.world.boxes), std::vector<std::string>{"729/727"});
    EXPECT_EQ(Launches(1), std::vector<std::string>{"3"});
}

TEST_F(DmsApplicationDrop, OrdinaryApplicationOpensWhatMatchesInTheDragWindow)
{
    dms.world.answer = IDYES;
    Dropped dropped;
    dropped.Document("TEXT", "MAIN", dms.mainDoc);
    dropped.Document("TEXT", "LAW", dms.lawDoc);
    // The document from LAW does not fit an application set to MAIN. After Yes its icon is
    // deselected in the drag window first, and only then is the open command sent, so that the
    // command meets just the fitting document.
    EXPECT_EQ(App("TEXT", 1).ReceiveDrops(drag.hwnd, dropped.list), 0);
    ASSERT_EQ(drag.received.size(), 2u);
    EXPECT_EQ(drag.received[0].msg, static_cast<UINT>(DM_REMOTEDESELECT));
    EXPECT_EQ(RemoteDeselectIcon(drag.received[0].lParam), dropped.list[1].icon);
    EXPECT_EQ(drag.received[1].msg, static_cast<UINT>(CM_OPEN));
}

TEST_F(DmsApplicationDrop, UnknownApplicationEndsSilently)
{
    Dropped one;
    one.Document("TEXT", "MAIN", dms.mainDoc);
    // The drop fails with a nonzero result but without a box, unlike the refusals that come before
    // the DMS is asked.
    EXPECT_NE(App("NOSUCH", 1).ReceiveDrops(drag.hwnd, one.list), 0);
    EXPECT_TRUE(dms.world.boxes.empty());
    EXPECT_TRUE(drag.received.empty());
    // A launch after it is the first and only one.
    EXPECT_EQ(App("LIST", 1).ReceiveDrops(drag.hwnd, one.list), 0);
    EXPECT_EQ(Launches(1), std::vector<std::string>{"1"});
}

} // namespace
