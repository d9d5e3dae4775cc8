// Two desktops of two operating-system logins, each the real program on a
// display of its own, share one store in PostgreSQL, each connecting as its
// own login: what one does with a document, the other meets. Root only (the
// logins are made); skipped where Xvfb, xdotool or the server is missing.
// The store's headers come before Qt's, whose "slots" is a macro.
#include "cvint/criteria.h"
#include "cvint/dms_strings.h"
#include "cvint/pg_store.h"
#include "cvint/records.h"
#include "cvint/text_extract.h"

#include <gtest/gtest.h>

#include "access/cvaccess.h"
#include "core/cvdiskio.h"
#include "desktop_process.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "platform/win/files.h"
#include "resources/strings/cvdsktop_ids.h"
#include "screen.h"
#include "tests/support/pg_logins.h"

#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const logins[] = {"cvdeska", "cvdeskb"};
const char* const users[] = {"ANNA", "BERT"};
constexpr Geometry mainWindow{40, 40, 700, 440};
// The shared document's icon, away from the top left where a found one goes.
constexpr POINT budgetIcon{420, 260};

// One user's desktop: a display, a world, the program running as the login.
struct Desk {
    VirtualDisplay display;
    DesktopWorld world;

    std::string xdotool(const std::string& args) const { return display.xdotool(args); }
    // A visible window with this caption.
    bool shows(const std::string& caption) const { return !display.windowCalled(caption).empty(); }
    void keysTo(const std::string& caption, const std::string& keys) const
    {
        EXPECT_TRUE(display.keysTo(caption, keys)) << caption << " has the keyboard";
    }
    // Clicks an icon of the main window, which selects it and gives the
    // window the keyboard.
    void select(POINT icon) const
    {
        const POINT at = OnScreen(mainWindow, icon, true);
        xdotool("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
        PauseAfterPress();
    }
    // The keys of a menu command, each after the popup that the one before
    // it opened is up: {"alt+d", "o"}.
    void menu(std::initializer_list<const char*> keys) const
    {
        // After a form closed, the X focus may still be on its way back.
        EXPECT_TRUE(WaitFor([&] {
            const std::string focus = xdotool("getwindowfocus");
            for (const Geometry& w : Windows(display))
                if (w == mainWindow && w.id + "\n" == focus)
                    return true;
            return false;
        }, 20000)) << "the main window has the keyboard";
        std::size_t shown = Windows(display).size();
        bool first = true;
        for (const char* key : keys) {
            if (!first) {
                EXPECT_TRUE(WaitFor([&] { return Windows(display).size() > shown; })) << "the popup before " << key;
                shown = Windows(display).size();
            }
            first = false;
            xdotool(std::string("key ") + key);
        }
    }
    // How many boxes so far had this caption and text (desktop string ids).
    int boxes(int caption, int text) const
    {
        const std::string wanted = DesktopWorld::Text(caption) + "\t" + DesktopWorld::Text(text);
        int n = 0;
        for (const std::string& b : world.boxes())
            n += b.find(wanted) != std::string::npos;
        return n;
    }
    // The boxes so far, for a failure's message.
    std::string shown() const
    {
        std::string all;
        for (const std::string& b : world.boxes())
            all += "\n  " + b;
        return all;
    }
};

class TwoLogins : public testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
        if (::geteuid() != 0)
            GTEST_SKIP() << "two desktops of two logins: run as root to have the logins made";
        server = pdtest::PgServer::shared();
        if (!server)
            PD_NO_PG_SERVER("no PostgreSQL server: " << pdtest::PgServer::why());
        for (const char* login : logins)
            ASSERT_TRUE(pdtest::MakeLogin(login)) << login;
        ASSERT_TRUE(cvtext::load(PD_BIN_DIR "/corvane.ctx"));

        // The programs where every login reaches them (the build tree may be
        // in root's home).
        fs::permissions(programs.path().toStdString(), fs::perms::owner_all | fs::perms::group_read |
                                                           fs::perms::group_exec | fs::perms::others_read |
                                                           fs::perms::others_exec);
        for (const char* file : {"desktop", "dmsadmin", "CVDSKTOP.CTX", "corvane.ctx", "CVDSKTOP.HLP"}) {
            const fs::path to = programs.path().toStdString() + "/" + file;
            std::error_code linked;
            fs::create_hard_link(BuiltProgram(file), to, linked);
            if (linked)
                fs::copy_file(BuiltProgram(file), to);
        }

        const std::string admin = server->createDatabase();
        const std::string database = pdtest::DatabaseOf(admin);
        store = std::make_unique<cvstore::PgStore>(admin, true);
        store->addDataset("MAIN", "");
        store->addGroup({"STAF", "Staff"});
        for (int i = 0; i < 2; ++i)
            store->addUser({users[i], logins[i], "", "STAF", false, "MAIN"});
        store->addApplication({"TEXT", cvrec::OrdinaryClass, "Text editor", "true", "txt"});
        const std::string text = programs.path().toStdString() + "/budget.txt";
        std::ofstream(text) << "The budget of the harbour office.";
        cvstore::ProfileFields fields;
        fields.name = "Budget";
        fields.app = "TEXT";
        budget = store->addProfile("MAIN", users[0], fields, text, cvstore::extractText(text));
        pdtest::GrantStoreToLogins(*server, database, {logins[0], logins[1]});
        conninfo = pdtest::LoginConninfo(*server, database);

        for (int i = 0; i < 2; ++i) {
            desk[i] = std::make_unique<Desk>();
            Desk& d = *desk[i];
            ASSERT_FALSE(d.display.name().empty()) << "a virtual display started";
            d.world.setDisplay(d.display.name());
            d.world.setLogin(logins[i], programs.path().toStdString());
            SaveDesktop(d.world, 0, [this](cvFolderIcon& main) {
                // Neither is a system manager: every group has every right.
                cvText all(nullptr, cvRightsLength);
                all.StTextStr(std::string(cvRightsLength - 1, '\xFF').data(), cvRightsLength - 1);
                cvDiskIO io;
                const HFILE groups = io.OpenAccessFile(0, 1);
                ASSERT_NE(groups, HFILE_ERROR);
                ASSERT_EQ(cvAccessArray().cvSave(groups), 0);
                _lclose(groups);
                ASSERT_EQ(io.StDefaultAccess(all), 0);
                ASSERT_EQ(io.RenameAccessFiles(), 0);
                main.StLastOpenPos({mainWindow.x, mainWindow.y});
                main.StLastOpenSize({mainWindow.w, mainWindow.h});
                main.AddFolderDetail(budgetIcon.x, budgetIcon.y,
                                     new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "Budget",
                                                        budget, "TEXT", "MAIN"));
            });
            d.world.switches("deskdata=C:\\DESK\nuser=tester\ncvcommand=store=\"pg:" + conninfo + "\"\n");
        }
        // Both start at once: each connects to the store as its login.
        for (auto& d : desk)
            d->world.start({}, "ok");
        for (auto& d : desk)
            ASSERT_TRUE(WaitFor([&] { return HasWindowAt(d->display, mainWindow); }, 30000))
                << "a desktop's main window";
    }

    cvstore::Profile profile() { return store->profile(budget).value_or(cvstore::Profile{}); }

    // Waits for a DMS form of this caption on the desk.
    static bool formShown(const Desk& d, cvtext::Id caption)
    {
        return WaitFor([&] { return d.shows(cvtext::text(caption)); }, 20000);
    }

    pdtest::PgServer* server = nullptr;
    QTemporaryDir programs;
    std::unique_ptr<cvstore::PgStore> store;
    std::string conninfo;
    std::int32_t budget = 0;
    std::unique_ptr<Desk> desk[2];
};

TEST_F(TwoLogins, ShareOneStoreThroughTheirMenus)
{
    Desk& a = *desk[0];
    Desk& b = *desk[1];
    // A checks the document out; B may neither check it out, nor change its
    // profile, nor check it in: the desktop shows the DMS's refusal.
    a.select(budgetIcon);
    a.menu({"alt+d", "o"});
    ASSERT_TRUE(WaitFor([&] { return profile().checkedOutBy == users[0]; }, 20000)) << "A checked it out" << a.shown();
    a.display.screenshot("two-logins-a-checked-out.png");
    b.select(budgetIcon);
    b.menu({"alt+d", "o"});
    EXPECT_TRUE(WaitFor([&] { return b.boxes(IDS_DOCUMENT, IDS_DOCCHECKEDOUT) == 1; }, 20000))
        << "B's check-out refused";
    b.menu({"alt+p", "c"});
    EXPECT_TRUE(WaitFor([&] { return b.boxes(IDS_DOCUMENT, IDS_DOCCHECKEDOUT) == 2; }, 20000))
        << "B's change of the profile refused";
    b.menu({"alt+d", "i"});
    EXPECT_TRUE(WaitFor([&] { return b.boxes(IDS_DOCUMENT, IDS_DOCDENIED) == 1; }, 20000)) << "B's check-in refused";
    b.display.screenshot("two-logins-b-refused.png");
    const cvstore::Profile held = profile();
    EXPECT_EQ(held.checkedOutBy, users[0]);
    EXPECT_EQ(held.name, "Budget");
    a.menu({"alt+d", "i"});
    ASSERT_TRUE(WaitFor([&] { return profile().checkedOutBy.empty(); }, 20000)) << "A checked it in";

    // Both open the profile form at one revision; B saves first, so A's
    // form comes back saying so, and A's Cancel keeps B's name.
    a.menu({"alt+p", "c"});
    ASSERT_TRUE(formShown(a, cvtext::ChangeProfileTitle)) << "A's profile form";
    b.menu({"alt+p", "c"});
    ASSERT_TRUE(formShown(b, cvtext::ChangeProfileTitle)) << "B's profile form";
    const std::string form = cvtext::text(cvtext::ChangeProfileTitle);
    // Dataset and number are read-only; Tab into the name selects it.
    b.keysTo(form, "key Tab Tab type --delay 20 \"Bert's budget\"");
    b.display.screenshot("two-logins-b-form.png");
    b.xdotool("key Return");
    ASSERT_TRUE(WaitFor([&] { return profile().name == "Bert's budget"; }, 20000)) << "B's save";
    a.keysTo(form, "key Tab Tab type --delay 20 \"Anna's budget\"");
    const std::string first = a.display.windowCalled(form);
    a.xdotool("key Return");
    EXPECT_TRUE(WaitFor([&] {
        const std::string again = a.display.windowCalled(form);
        return !again.empty() && again != first && again == a.xdotool("getwindowfocus");
    }, 20000)) << "A's form of an older revision back";
    a.display.screenshot("two-logins-a-refused.png");
    EXPECT_EQ(profile().name, "Bert's budget") << "no update lost";
    a.xdotool("key Escape");
    EXPECT_TRUE(WaitFor([&] { return !a.shows(form); }, 20000)) << "A's form cancelled";
    EXPECT_EQ(profile().name, "Bert's budget") << "B's name kept";
    EXPECT_EQ(a.boxes(IDS_DOCUMENT, IDS_DOCCHECKEDOUT), 0) << a.shown();

    // A imports a document as its login; B's full-text search from the menu
    // finds it and puts its icon into the main folder.
    const std::string file = a.world.home("zeppelin-hangar.txt");
    std::ofstream(file) << "Minutes of the board about the zeppelin hangar.";
    QProcess import;
    import.setProcessEnvironment(a.world.environment());
    import.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_EQ(::chown(file.c_str(), ::getpwnam(logins[0])->pw_uid, ::getpwnam(logins[0])->pw_gid), 0);
    StartAsLogin(import, logins[0]);
    import.start(programs.path() + "/dmsadmin",
                 {"--store", QString::fromStdString("pg:" + conninfo), "import", "MAIN", QString::fromStdString(file)});
    ASSERT_TRUE(import.waitForFinished(30000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardOutput().toStdString();
    const auto hits = store->searchText(*cvcrit::parseFullText("zeppelin"), {}, 10);
    ASSERT_EQ(hits.size(), 1u);
    const cvstore::Profile imported = store->profile(hits[0].number).value_or(cvstore::Profile{});
    EXPECT_EQ(imported.author, users[0]);

    const POINT at = OnScreen(mainWindow, budgetIcon, true);
    const Geometry budgetArea{at.x - 50, at.y - 30, 100, 80};  // icon and name
    ASSERT_FALSE(FirstIcon(b.display, mainWindow, budgetArea).has_value()) << "only Budget in B's main folder";
    b.menu({"alt+f", "d", "f"});
    b.keysTo(cvtext::text(cvtext::FullTextTitle), "type --delay 20 zeppelin");
    b.xdotool("key Return");
    ASSERT_TRUE(formShown(b, cvtext::SearchResultsTitle)) << "B's search results";
    b.display.screenshot("two-logins-b-results.png");
    // Select once, in the list: alt+s in the main window opens a popup.
    b.keysTo(cvtext::text(cvtext::SearchResultsTitle), "key alt+s");
    EXPECT_TRUE(WaitFor([&] { return FirstIcon(b.display, mainWindow, budgetArea).has_value(); }, 20000))
        << "the found document's icon in B's main folder";
    b.display.screenshot("two-logins-b-found.png");

    // Saved, B's main folder holds it by its name.
    b.menu({"alt+o", "s"});
    ASSERT_TRUE(WaitFor([&] { return b.boxes(1555, 1556) == 1; }, 20000)) << "B's settings saved";
    const auto names = DumpedContents(b.world)[1];
    EXPECT_NE(std::find(names.begin(), names.end(), imported.name), names.end()) << imported.name;
}

}  // namespace
