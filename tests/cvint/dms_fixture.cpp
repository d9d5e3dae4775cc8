/*
 * Gives each test a loaded DMS on a fresh store with known datasets, groups, users and
 * applications. A test queues dialog answers, calls the interface, and then looks at the kinds of
 * dialog seen, the lines logged by the launch script, or the store through a second connection.
 * The store must be filled before loadAs opens a session on it, and TearDown ends that session
 * before it takes away the hooks.
 */
#include "tests/cvint/dms_fixture.h"

#include "cvint/records.h"

#include <QFile>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

void DmsTest::SetUp()
{
    store.emplace(GetParam());
    SKIP_WITHOUT(*store);
    storeDir = drives.root('C') + "/store";
    workDir = drives.root('C') + "/work";
    launchLog = drives.root('C') + "/launched.txt";
    const std::string script = drives.root('C') + "/launch.sh";
    {
        // The script appends each of its arguments as a line to the log, so a start with an option
        // and a file gives two lines. The block closes the stream, so the script is complete
        // before it can be run.
        std::ofstream out(script);
        out << "#!/bin/sh\nfor f in \"$@\"; do echo \"$f\" >> '" << launchLog << "'; done\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        // This connection lives only in the block, so the store is filled and closed before the
        // session opens it.
        const auto made = GetParam() == StoreKind::Directory ? std::make_unique<cvstore::Store>(storeDir, true)
                                                             : store->open(true);
        auto& s = *made;
        s.addDataset("MAIN", "Main dataset");
        s.addDataset("OTHER", "Other dataset");
        s.addGroup({"STAF", "Staff"});
        s.addGroup({"MGMT", "Management"});
        s.addUser({"ALICE", "alice", "Alice Example", "STAF", false, "MAIN"});
        s.addUser({"BOB", "bob", "", "STAF", false, "MAIN"});
        s.addUser({"ADMIN", "admin", "Ada Admin", "MGMT", true, "OTHER"});
        s.addApplication({"TEXT", cvrec::OrdinaryClass, "Text editor", script + " --edit", "txt"});
        s.addApplication({"LIST", cvrec::MarkListClass, "List all", script, ""});
    }
    installStrings(storeDir);
    PdSetDmsStringsDirectory(PD_BIN_DIR);
    PdSetDmsDialogResponder([this](PdDmsDialog& d) {
        // Noted before the queue is looked at, so an unexpected dialog is recorded too. Such a
        // dialog goes back unanswered.
        seen.push_back(d.kind);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << d.kind;
            return;
        }
        // The entry is copied out because pop_front destroys it; fill runs on the copy, with the
        // queue already one shorter.
        auto [kind, fill] = answers.front();
        answers.pop_front();
        EXPECT_EQ(kind, d.kind);
        fill(d);
    });
    ASSERT_EQ(loadAs("alice"), CV_OK);
}

void DmsTest::installStrings(const std::string& dir)
{
    // With a PostgreSQL store nothing else in SetUp makes this directory.
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(PD_BIN_DIR "/corvane.ctx", dir + "/corvane.ctx",
                               std::filesystem::copy_options::overwrite_existing);
}

void DmsTest::TearDown()
{
    // The session ends first, while the store and the hooks it uses are still there. The responder
    // captures this fixture, so it must be gone before the fixture is.
    CVEXITCORVANE();
    second.reset();
    PdSetDmsStringsDirectory({});
    PdSetDmsDialogResponder({});
    PdSetDmsLogin("");
    // An answer left over means that a dialog the test counted on never came up.
    EXPECT_TRUE(answers.empty()) << "dialogs not shown: " << answers.size();
}

void DmsTest::answer(const std::string& kind, std::function<void(PdDmsDialog&)> fill)
{
    answers.emplace_back(kind, std::move(fill));
}

CVRESULT DmsTest::loadAs(const std::string& login)
{
    CVEXITCORVANE();
    // The login must be set before the load, which takes its user from it.
    PdSetDmsLogin(login);
    const std::string where = GetParam() == StoreKind::Directory ? storeDir : store->commandValue();
    const std::string command = "store=" + where + " work=\"" + workDir + "\"";
    return CVLOADCORVANE(command.c_str());
}

std::string DmsTest::file(const std::string& name, const std::string& content)
{
    drives.writeFile("in/" + name, content);
    return drives.hostPath("in/" + name);
}

CVDOC DmsTest::addDocument(const std::string& name, const std::string& content, const std::string& keywords)
{
    const std::string path = file(name + ".txt", content);
    // Queued ahead of CVADD, which shows the form during the call. The values are captured by
    // copy, as the answer is kept in the queue.
    answer("profile", [=](PdDmsDialog& d) {
        d.field("name")->value = name;
        d.field("keywords")->value = keywords;
        d.field("file")->value = path;
        d.answer = "ok";
    });
    CVDOC doc = 0;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(CVADD(&doc, 3), CV_OK);
    EXPECT_GT(doc, 0);
    return doc;
}

cvstore::DocumentStore& DmsTest::otherStore()
{
    // Opened on first use and kept until TearDown, so repeated calls work on the same connection.
    if (!second)
        second = GetParam() == StoreKind::Directory ? std::make_unique<cvstore::Store>(storeDir, false) : store->open();
    return *second;
}

// Launched programs run on their own, so the log is polled: up to 100 rounds of 50 ms, about 5
// seconds. After that it returns what there is, which may be fewer lines than asked for, so the
// caller must check the count.
std::vector<std::string> DmsTest::launched(std::size_t atLeast)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        // Each round reads the log from its start, and lines kept from the round before would be
        // doubled.
        lines.clear();
        std::ifstream in(launchLog);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= atLeast)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

INSTANTIATE_FOR_BOTH_STORES(DmsTest);
