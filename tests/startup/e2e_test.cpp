// The desktop as a user meets it: the real program on a virtual X display,
// driven by xdotool on a prepared desk-data directory. Skipped where Xvfb
// or xdotool is missing.
// The store's headers come before Qt's, whose "slots" is a macro.
#include "cvint/default_store.h"
#include "cvint/dms_strings.h"
#include "cvint/records.h"
#include "cvint/pg_store.h"
#include "cvint/store.h"
#include "cvint/text_extract.h"

#include <gtest/gtest.h>

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "desktop_process.h"
#include "screen.h"
#include "dms/cvserv.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/deskserv.h"
#include "platform/win/dosdrives.h"
#include "core/dtmsgs.h"
#include "platform/win/user.h"
#include "tests/support/e2e_tools.h"
#include "tests/support/pg_server.h"
#include "tests/support/virtual_display.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Layout of the prepared desktop (screen and client coordinates).
constexpr Geometry mainGeometry{40, 40, 760, 440};
constexpr Geometry archiveGeometry{820, 40, 420, 300};
constexpr Geometry projectsGeometry{40, 540, 500, 300};
constexpr POINT projectsIcon{20, 20}, archiveIcon{120, 20}, removeIcon{220, 20};
constexpr POINT budgetIcon{20, 20}, letterIcon{120, 20};

cvFolderIcon* Folder(const char* title, Geometry g, int openStatus)
{
    auto* f = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", title, cvFolderIcon::GtNextFolderNum(),
                               POINT{77, 69}, cvDefaultFolderColor);
    f->StLastOpenPos({g.x, g.y});
    f->StLastOpenSize({g.w, g.h});
    f->cvSetOpenStatus(openStatus);
    return f;
}

// Main folder: Projects (closed; Budget and Letter in it), Archive (open,
// empty) and a service that removes what is dropped on it.
void PrepareDesktop(DesktopWorld& world)
{
    SaveDesktop(world, 1, [](cvFolderIcon& main) {
        main.StLastOpenPos({mainGeometry.x, mainGeometry.y});
        main.StLastOpenSize({mainGeometry.w, mainGeometry.h});
        cvDesktopSettingFlags().StConfirmRemove(1);
        cvFolderIcon* projects = Folder("Projects", projectsGeometry, 0);
        cvFolderIcon* archive = Folder("Archive", archiveGeometry, 1);
        main.AddFolderDetail(projectsIcon.x, projectsIcon.y, projects);
        main.AddFolderDetail(archiveIcon.x, archiveIcon.y, archive);
        main.AddFolderDetail(removeIcon.x, removeIcon.y,
                             new cvServiceIcon(nullptr, cvFolderIcon::GtNextDtlId(), "CVDSKTOP", "Remove", CM_REMOVE));
        projects->AddFolderDetail(budgetIcon.x, budgetIcon.y,
                                  new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "Budget", 1, "TEXT", "MAIN"));
        projects->AddFolderDetail(letterIcon.x, letterIcon.y,
                                  new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "Letter", 2, "TEXT", "MAIN"));
    });
}

// Drags from one screen point to another (holding Ctrl for a copy); with a
// screenshot name, the screen is taken just before the button goes up.
void Drag(const VirtualDisplay& display, POINT from, POINT to, bool copy, const char* shot = nullptr)
{
    // (--sync would wait in vain when the pointer is already there.)
    std::string steps = "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y);
    if (copy)
        steps += " keydown ctrl";
    steps += " mousedown 1";
    for (int i = 1; i <= 8; ++i)
        steps += " sleep 0.01 mousemove " + std::to_string(from.x + (to.x - from.x) * i / 8) + " " +
                 std::to_string(from.y + (to.y - from.y) * i / 8);
    if (shot != nullptr) {
        display.xdotool(steps + " sleep 0.1");
        display.screenshot(shot, "doccursor.cur");
        steps.clear();
    }
    steps += " sleep 0.01 mouseup 1";
    if (copy)
        steps += " keyup ctrl";
    display.xdotool(steps);
}

TEST(EndToEnd, ArrangeDragCopyDropSaveAndReopen)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "a virtual display started";
    DesktopWorld world;
    world.setDisplay(display.name());
    PrepareDesktop(world);

    world.start({}, "yes");
    ASSERT_NE(world.waitForMainWindow(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasWindowAt(display, mainGeometry) && HasWindowAt(display, archiveGeometry); }))
        << "the main window and the folder window open at the last save";
    for (POINT icon : {projectsIcon, archiveIcon, removeIcon}) {
        const POINT at = OnScreen(mainGeometry, icon, true);
        EXPECT_TRUE(WaitFor([&] { return display.DrawnAt(at.x - 16, at.y - 16, 32, 32); }))
            << "an icon at its stored place " << icon.x << "," << icon.y;
    }
    const POINT empty = OnScreen(mainGeometry, {320, 20}, true);
    EXPECT_FALSE(display.DrawnAt(empty.x - 16, empty.y - 16, 32, 32)) << "and none where none is stored";
    display.screenshot("main-window.png");

    // A double-click opens the sub-folder's window where it was last.
    const POINT projects = OnScreen(mainGeometry, projectsIcon, true);
    display.xdotool("mousemove --sync " + std::to_string(projects.x) + " " + std::to_string(projects.y) +
                    " click --repeat 2 --delay 60 1");
    ASSERT_TRUE(WaitFor([&] { return HasWindowAt(display, projectsGeometry); })) << "Projects opened";
    display.screenshot("sub-folder.png");

    // Select Budget, then drag it into Archive; Ctrl-drag a copy of Letter.
    const POINT budget = OnScreen(projectsGeometry, budgetIcon, false);
    display.xdotool("mousemove --sync " + std::to_string(budget.x) + " " + std::to_string(budget.y) + " click 1");
    display.screenshot("selection.png");
    PauseAfterPress();
    const POINT archiveSpot = OnScreen(archiveGeometry, {40, 40}, false);
    Drag(display, budget, archiveSpot, false, "drag.png");
    EXPECT_TRUE(WaitFor([&] { return display.DrawnAt(archiveSpot.x - 16, archiveSpot.y - 16, 32, 32); }))
        << "Budget arrived in Archive";
    EXPECT_TRUE(WaitFor([&] { return !display.DrawnAt(budget.x - 16, budget.y - 16, 32, 32); }))
        << "and left Projects";
    const POINT letter = OnScreen(projectsGeometry, letterIcon, false);
    const POINT archiveSpot2 = OnScreen(archiveGeometry, {160, 40}, false);
    Drag(display, letter, archiveSpot2, true);
    EXPECT_TRUE(WaitFor([&] { return display.DrawnAt(archiveSpot2.x - 16, archiveSpot2.y - 16, 32, 32); }))
        << "a copy of Letter arrived in Archive";
    EXPECT_TRUE(display.DrawnAt(letter.x - 16, letter.y - 16, 32, 32)) << "and Letter stayed in Projects";

    // The original Letter dropped on the service: its ReceiveDrops sends
    // the Remove command back to Projects, which asks first.
    PauseAfterPress();
    const POINT remove = OnScreen(mainGeometry, removeIcon, true);
    Drag(display, letter, remove, false);
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& b : world.boxes())
            if (b.find(DesktopWorld::Text(1510) + "\t" + DesktopWorld::Text(1511)) != std::string::npos)
                return true;
        return false;
    })) << "the removal was asked";
    EXPECT_TRUE(WaitFor([&] { return !display.DrawnAt(letter.x - 16, letter.y - 16, 32, 32); }))
        << "and Letter was removed";

    // Close with "Save Settings".
    display.xdotool("mousemove --sync " + std::to_string(mainGeometry.x + 300) + " " + std::to_string(mainGeometry.y + 8) +
                    " click 1 key alt+F4");
    std::string dialog;
    EXPECT_TRUE(WaitFor([&] {
        for (const Geometry& w : Windows(display))
            if (!(w == mainGeometry) && !(w == archiveGeometry) && !(w == projectsGeometry))
                dialog = w.id;
        return !dialog.empty();
    })) << "the exit dialog";
    display.screenshot("exit-dialog.png");
    display.xdotool("windowfocus --sync " + dialog + " key Return");
    EXPECT_EQ(world.finish(), 0);

    auto contents = DumpedContents(world);
    using Names = std::vector<std::string>;
    EXPECT_EQ(contents[1], (Names{"Projects", "Archive", "Remove"}));
    EXPECT_EQ(contents[2], Names{}) << "Budget moved out of Projects, Letter removed";
    EXPECT_EQ(contents[3], (Names{"Budget", "Letter"})) << "Budget moved and Letter copied into Archive";

    // Again: the same windows at the same places.
    world.start({}, "yes");
    ASSERT_NE(world.waitForMainWindow(), nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return HasWindowAt(display, mainGeometry) && HasWindowAt(display, archiveGeometry) &&
               HasWindowAt(display, projectsGeometry);
    })) << "reopened as saved";

    // A second start while one runs: brought forward, nothing new.
    EXPECT_EQ(world.startAnother(), 0);
    EXPECT_EQ(Windows(display).size(), 3u);
}

// A store with one PDF document whose application is a program that writes
// down which file it was started on: the default store directory, or a store
// in a new database of the test run's PostgreSQL server (conninfo), which the
// INI file then names.
std::string PrepareStoreWithPdf(DesktopWorld& world, const std::string& word, const std::string& conninfo = {})
{
    const std::string pdf = world.home("drawing.pdf");
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        QPainter painter(&writer);
        painter.setFont(QFont("Nimbus Sans", 12));
        painter.drawText(QRect(400, 400, 8000, 2000), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString("Drawings of the harbour bridge with the old " + word + " tower."));
    }
    const std::string marker = world.home("opened.txt");
    const std::string opener = world.home("open-document");
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << marker << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    std::unique_ptr<cvstore::DocumentStore> made;
    if (conninfo.empty())
        made = std::make_unique<cvstore::Store>(world.host("C:\\CORVANE"), true);
    else {
        made = std::make_unique<cvstore::PgStore>(conninfo, true);
        world.switches("deskdata=C:\\DESK\nuser=tester\ncvcommand=store=\"pg:" + conninfo + "\"\n");
    }
    auto& store = *made;
    const char* login = std::getenv("USER");
    cvstore::populateDefaults(store, login != nullptr ? login : "root");
    store.addApplication({"OPENER", cvrec::OrdinaryClass, "Records what it opens", opener, "PDF"});
    cvstore::ProfileFields fields;
    fields.name = "Bridge drawings";
    fields.app = "OPENER";
    store.addProfile("MAIN", cvstore::userCodeForLogin(login != nullptr ? login : "root"), fields, pdf,
                     cvstore::extractText(pdf));
    return marker;
}

// On either kind of store: a store directory, a store in PostgreSQL.
class EndToEndStores : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Stores, EndToEndStores, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Directory"; });

TEST_P(EndToEndStores, FullTextSearchFromTheMenuAddsAPdfThatOpens)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
    pdtest::PgServer* server = GetParam() ? pdtest::PgServer::shared() : nullptr;
    if (GetParam() && !server)
        PD_NO_PG_SERVER("no PostgreSQL server: " << pdtest::PgServer::why());
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "a virtual display started";
    DesktopWorld world;
    world.setDisplay(display.name());
    SaveDesktop(world, 0, [](cvFolderIcon& main) {
        main.StLastOpenPos({mainGeometry.x, mainGeometry.y});
        main.StLastOpenSize({mainGeometry.w, mainGeometry.h});
    });
    const std::string marker = PrepareStoreWithPdf(world, "zeppelin", server ? server->createDatabase() : "");

    world.start({}, "yes");
    ASSERT_NE(world.waitForMainWindow(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasWindowAt(display, mainGeometry); }));
    ASSERT_FALSE(FirstIcon(display, mainGeometry).has_value()) << "an empty main folder";
    // File, New Document, Full-Text Search; the DMS asks for the words and
    // lists what it found; Select puts the document into the folder.
    display.xdotool("mousemove --sync " + std::to_string(mainGeometry.x + 300) + " " +
                    std::to_string(mainGeometry.y + 8) + " click 1");
    display.xdotool("key alt+f sleep 0.3 key d sleep 0.3 key f");
    // Keys go to a form of the DMS once it has the keyboard: before, they
    // would reach the window under it (a stray alt+s in the main window
    // opens its Search menu).
    ASSERT_TRUE(cvtext::load(PD_BIN_DIR "/corvane.ctx"));
    EXPECT_TRUE(display.keysTo(cvtext::text(cvtext::FullTextTitle), "type zeppelin")) << "the search form";
    display.xdotool("key Return");
    EXPECT_TRUE(display.keysTo(cvtext::text(cvtext::SearchResultsTitle), "key alt+s")) << "the results list";
    std::optional<POINT> icon;
    EXPECT_TRUE(WaitFor([&] {
        return Windows(display).size() == 1 && (icon = FirstIcon(display, mainGeometry)).has_value();
    })) << "the found PDF's icon in the main folder, the results list closed";
    ASSERT_TRUE(icon.has_value());
    display.screenshot("e2e-fulltext-icon.png");

    // A double-click opens it in its application.
    PauseAfterPress();
    display.xdotool("mousemove --sync " + std::to_string(icon->x) + " " + std::to_string(icon->y) +
                    " click --repeat 2 --delay 60 1");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }))
        << "the document was opened; windows: " << Windows(display).size() << ", boxes:" << [&] {
               std::string all;
               for (const std::string& b : world.boxes())
                   all += "\n  " + b;
               return all;
           }();
    std::ifstream opened(marker);
    std::string file;
    std::getline(opened, file);
    EXPECT_NE(file.find(".pdf"), std::string::npos) << file;
    world.process().kill();
    world.finish();
}

}  // namespace
