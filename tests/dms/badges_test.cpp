// The badges of document icons against a real store that another desktop
// (another process, as another user) changes.
#include "cvint/cvint_automation.h"
#include "cvint/store.h"
#include "cvint/default_store.h"
#include "cvint/session.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "dms/docstates.h"
#include "platform/win/tooltip.h"
#include "tests/windows/window_world.h"
#include "windows/badgefeed.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Checks the badges on document icons while a second process changes the same store. The test
// program starts itself again for that: BadgesTest::OtherDesktop puts action, store and document
// into these environment variables and runs just OtherDesktop.Acts, which does one operation and
// prints its result behind kResult. The parent then either runs its message loop until the badge
// feed has noticed the change, or calls cvBadgeFeed::Tick itself. In an ordinary run the variables
// are not set and OtherDesktop.Acts skips itself.
constexpr const char* kActionEnv = "PD_BADGES_ACTION";
constexpr const char* kStoreEnv = "PD_BADGES_STORE";
constexpr const char* kDocEnv = "PD_BADGES_DOC";
constexpr const char* kResult = "badges-result=";

// Runs the desktop's message loop until ready() holds or the deadline passes.
bool Within(std::chrono::milliseconds deadline, const std::function<bool()>& ready)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is tested before the clock, so a state already reached passes at once and a
    // last success is not lost to the deadline.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Both queues have to be served: the desktop's window messages and the events of Qt.
        DrainMessages();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Called by SQLite for each statement that starts on the traced connection; counter is the int
// given to sqlite3_trace_v2.
int CountStatement(unsigned, void* counter, void*, void*)
{
    ++*static_cast<int*>(counter);
    return 0;
}

class BadgesTest : public WindowWorld {
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        storeDir = desk.drives.hostPath("CORVANE");
        {
            // Lives in its own block, so this connection is closed before the desktop opens the
            // store below.
            cvstore::Store store(storeDir, true);
            cvstore::populateDefaults(store, "tester");
            // The child process logs in as this user, so the record must exist before it starts.
            store.addUser({"OTHER", "other", "Olga Other", "STAF", false, "MAIN"});
            desk.drives.writeFile("FILES/MEMO.TXT", "a memo\n");
            for (int i = 0; i < 3; ++i)
                docs.push_back(store.addProfile("MAIN", "TESTER", {"Memo " + std::to_string(i), "TEXT", "", "", "", ""},
                                                desk.drives.hostPath("FILES/MEMO.TXT"), "a memo"));
        }
        std::filesystem::copy_file(std::string(PD_BIN_DIR) + "/corvane.ctx", storeDir + "/corvane.ctx");
        // The desktop's own texts, for the hint.
        std::filesystem::copy_file(std::string(PD_BIN_DIR) + "/CVDSKTOP.CTX", desk.drives.hostPath("DESK/CVDSKTOP.CTX"),
                                   std::filesystem::copy_options::overwrite_existing);
        // The texts loaded earlier are dropped first, so that the hints come from the file just
        // copied.
        cvStrings::PdResetStrings();
        cvStrings().cvInitStrings("C:\\DESK\\CVDSKTOP.CTX", nullptr);
        PdSetDmsLogin("tester");
        // Answers each DMS dialog at once; otherwise a check-out could wait for a user.
        PdSetDmsDialogResponder([](PdDmsDialog& d) { d.answer = "ok"; });
        cvGlobal::CorvaneCommand.StTextStr("store=C:\\CORVANE dataset=MAIN work=C:\\CVWORK");
        // 1 switches the badges on whatever CVDSKTOP.INI says; the -1 in TearDown hands the
        // decision back to that file.
        cvBadgeFeed::PdSetEnabled(1);
        // The document states are one shared object, so what an earlier test left behind would
        // count here.
        cvDocStates::Get().Reset();
        ASSERT_EQ(CVLOADCORVANE("store=C:\\CORVANE dataset=MAIN work=C:\\CVWORK"), CV_OK);
    }
    void TearDown() override
    {
        // The windows go first, while the DMS is still loaded; the shared settings are put back
        // last.
        WindowWorld::TearDown();
        CVEXITCORVANE();
        PdSetDmsDialogResponder({});
        PdSetDmsLogin("");
        cvDocStates::Get().Reset();
        cvBadgeFeed::PdSetEnabled(-1);
    }

    // The other desktop, as user OTHER, checks doc out ("out") or in ("in").
    void OtherDesktop(const char* action, std::int32_t doc)
    {
        QProcess child;
        // Starts from this process's own environment, so the child keeps the paths it needs to
        // run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kActionEnv, action);
        env.insert(kStoreEnv, QString::fromStdString(storeDir));
        env.insert(kDocEnv, QString::number(doc));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OtherDesktop.Acts"});
        // Blocks without running the message loop, so the one second a caller allows starts after
        // the other desktop has finished. It also fails if the child could not be started.
        ASSERT_TRUE(child.waitForFinished(30000));
        const std::string out = child.readAllStandardOutput().toStdString();
        // The test framework prints its own lines around the result, so the marker has to be
        // searched for.
        const auto at = out.find(kResult);
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::atoi(out.c_str() + at + std::strlen(kResult)), 0) << out;
    }

    // The same document number may be shown in several folders; each call makes a new icon for it.
    cvDocumentIcon* Show(cvFolderIcon& folder, std::int32_t doc, int x)
    {
        auto* icon = Document("Memo", doc);
        folder.AddFolderDetail(x, 10, icon);
        return icon;
    }

    std::string storeDir;
    std::vector<std::int32_t> docs;
};

// The other desktop's part: one DMS operation as user OTHER on the parent's
// store through the desktop's services.
TEST(OtherDesktop, Acts)
{
    const char* action = std::getenv(kActionEnv);
    if (!action)
        GTEST_SKIP() << "run by BadgesTest as the other desktop";
    DeskWorld desk;
    const char* login = std::getenv("PD_BADGES_LOGIN");
    PdSetDmsLogin(login ? login : "other");
    const std::string store = std::getenv(kStoreEnv);
    // Uses the host path as it comes: this process has its own DeskWorld, whose C: drive is not
    // the parent's.
    cvGlobal::CorvaneCommand.StTextStr(("store=" + store + " dataset=MAIN work=" + store + "/work").c_str());
    // Constructing cvServices loads the DMS, so login and command line must be set before it.
    cvServices services;
    const LONG doc = std::atol(std::getenv(kDocEnv));
    const int result = std::string(action) == "out" ? services.cvCheckOut("MAIN", doc) : services.cvCheckIn("MAIN", doc);
    std::printf("%s%d\n", kResult, result);
    std::fflush(stdout);
    CVEXITCORVANE();
    PdSetDmsLogin("");
}

// Another desktop's check-out shows within a second, its check-in clears it
// and shows the new version and that someone else changed the document.
TEST_F(BadgesTest, AnotherDesktopsChangesShowWithinASecond)
{
    Show(*main, docs[0], 10);
    OpenMain();
    const std::int32_t doc = docs[0];
    // A document without any news has no entry at all, and its badges are then empty.
    ASSERT_TRUE(Within(std::chrono::seconds(1), [&] { return cvDocStates::Get().Find(doc) == nullptr; }));
    EXPECT_FALSE(cvBadgeFeed::BadgesOf(doc).Any());

    OtherDesktop("out", doc);
    EXPECT_TRUE(Within(std::chrono::seconds(1), [&] { return cvBadgeFeed::BadgesOf(doc).checkout == cvBadgeOutOther; }));
    // Checking out makes no new version; the check-in below raises it from 1 to 2.
    EXPECT_EQ(cvBadgeFeed::BadgesOf(doc).version, 1);

    OtherDesktop("in", doc);
    EXPECT_TRUE(Within(std::chrono::seconds(1), [&] { return cvBadgeFeed::BadgesOf(doc).checkout == cvBadgeNotOut; }));
    const cvBadges after = cvBadgeFeed::BadgesOf(doc);
    EXPECT_EQ(after.version, 2);
    EXPECT_TRUE(after.changed) << "another user changed the content";

    // This desktop opening the document has seen it.
    cvDocStates::Get().Opened(doc);
    cvBadgeFeed::Tick();
    EXPECT_FALSE(cvBadgeFeed::BadgesOf(doc).changed);
}

// A change repaints the document's icon in every open window showing it; this desktop's own check-out is told apart, with its hint.
TEST_F(BadgesTest, ChangeRepaintsEveryIconOfTheDocument)
{
    // The first document is shown in both folders, so one change must repaint icons in two
    // windows.
    cvFolderIcon* sub = SubFolder(*main, "Sub", 200, 10);
    cvDocumentIcon* first = Show(*main, docs[0], 10);
    Show(*main, docs[1], 100);
    cvDocumentIcon* again = Show(*sub, docs[0], 10);
    cvWindow* mainWindow = OpenMain();
    cvWindow* subWindow = OpenFolder(mainWindow, sub);
    // A first tick and a repaint give the picture without badges that the later one is compared
    // with.
    cvBadgeFeed::Tick();
    DrainMessages();
    // The colour on screen where a check-out badge of mine is a full plate.
    auto plate = [](cvIconWindow* w, cvCommonIcon* object) {
        cvVisibleIcon* icon = w->IconOf(object);
        HDC dc = GetDC(icon->HWindow);
        // Worked out for a check-out badge even while none is shown, so the same pixel is read
        // before and after.
        const cvBadgePlaces at = cvPlaceBadges(dc, *object->GtFormatPtr(), cvBadges{cvBadgeOutMine, 1, false});
        ReleaseDC(icon->HWindow, dc);
        POINT p{at.checkout.left + 2, at.checkout.top + 5};
        // The place is relative to the icon's window but the picture is of the whole folder
        // window, hence the way over screen coordinates.
        ClientToScreen(icon->HWindow, &p);
        ScreenToClient(w->HWindow, &p);
        // The mask drops the alpha byte, which leaves 0 for black.
        return PdWidgetFromHwnd(w->HWindow)->grab().toImage().pixel(p.x, p.y) & 0xFFFFFFu;
    };
    EXPECT_NE(plate(mainWindow, first), 0u);

    // The negated number asks for a check-out, so afterwards the badge is the one for this user.
    ASSERT_EQ(CVCHECKINOUT(-docs[0], 1), CV_OK);
    cvBadgeFeed::Tick();
    DrainMessages();
    EXPECT_EQ(plate(mainWindow, first), 0u) << "black, the caption's colour";
    EXPECT_EQ(plate(subWindow, again), 0u);
    DrainMessages();
    EXPECT_EQ(cvBadgeFeed::BadgesOf(docs[0]).checkout, cvBadgeOutMine);

    cvVisibleIcon* icon = mainWindow->IconOf(first);
    HDC dc = GetDC(icon->HWindow);
    const cvBadgePlaces places =
        cvPlaceBadges(dc, *icon->GtObject()->GtFormatPtr(), cvBadgeFeed::BadgesOf(docs[0]));
    ReleaseDC(icon->HWindow, dc);
    const POINT on{(places.checkout.left + places.checkout.right) / 2, (places.checkout.top + places.checkout.bottom) / 2};
    // Finding the text at position 0 means that the hint begins with it. The rest is a date, of
    // which just the century is fixed.
    EXPECT_EQ(cvBadgeFeed::HintAt(icon, on).rfind("Checked out by TESTER since 20", 0), 0u)
        << cvBadgeFeed::HintAt(icon, on) << " at " << on.x << "," << on.y;
    EXPECT_EQ(cvBadgeFeed::HintAt(icon, POINT{2, 60}), "");
    cvBadgeFeed::Hover(icon, on);
    EXPECT_TRUE(Within(std::chrono::seconds(1), [] { return !PdToolTipText().empty(); }));
    EXPECT_EQ(PdToolTipText(), cvBadgeFeed::HintAt(icon, on));
    cvBadgeFeed::Hover(icon, POINT{2, 60});
    EXPECT_TRUE(Within(std::chrono::seconds(1), [] { return PdToolTipText().empty(); })) << "off the badge";
}

// However many document icons are open, a tick costs the store one pragma,
// and one query more when something changed.
TEST_F(BadgesTest, TenThousandIconsCostOneQueryATick)
{
    // Forty icons to a row, 77 apart, with rows 69 apart: icon 41 lands at x 87, y 79. They share
    // three documents.
    for (int i = 0; i < 10000; ++i)
        main->AddFolderDetail(10 + (i % 40) * 77, 10 + (i / 40) * 69, Document("D", docs[i % 3]));
    OpenMain();
    ASSERT_EQ(cvBadgeFeed::ShownCount(), 10000u);
    // Takes in the state as it stands, so that the tick counted below finds nothing new.
    cvBadgeFeed::Tick();

    int statements = 0;
    // Traces the session's own connection; statements of the second store below are not counted.
    sqlite3* db = dynamic_cast<cvstore::Store&>(*cvsess::current()->store).db().handle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, CountStatement, &statements);
    cvBadgeFeed::Tick();
    EXPECT_EQ(statements, 1) << "nothing changed: the pragma only";

    {
        cvstore::Store other(storeDir, false);
        for (std::int32_t doc : docs)
            other.checkOut(doc, "OTHER", storeDir + "/elsewhere");
    }
    statements = 0;
    cvBadgeFeed::Tick();
    // Three documents have changed, yet their states come with a single query.
    EXPECT_EQ(statements, 2) << "the pragma and one query for every change";
    // Switched off before the function ends, because the trace holds the address of a local
    // counter.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    for (std::int32_t doc : docs)
        EXPECT_EQ(cvBadgeFeed::BadgesOf(doc).checkout, cvBadgeOutOther);
}

// Off unless CVDSKTOP.INI asks for them: no icon is followed, no timer runs.
TEST_F(BadgesTest, OffByDefault)
{
    cvBadgeFeed::PdSetEnabled(-1);
    EXPECT_FALSE(cvBadgeFeed::Enabled());
    char windows[MAX_PATH] = {};
    GetWindowsDirectory(windows, sizeof windows);
    const std::string ini = std::string(windows) + "\\CVDSKTOP.INI";
    ASSERT_TRUE(WritePrivateProfileString("paperdesk", "badges", "1", ini.c_str()));
    // Setting -1 again makes Enabled follow the value just written.
    cvBadgeFeed::PdSetEnabled(-1);
    EXPECT_TRUE(cvBadgeFeed::Enabled());
    ASSERT_TRUE(WritePrivateProfileString("paperdesk", "badges", "0", ini.c_str()));
    cvBadgeFeed::PdSetEnabled(-1);
    Show(*main, docs[0], 10);
    OpenMain();
    EXPECT_EQ(cvBadgeFeed::ShownCount(), 0u);
}

}  // namespace
