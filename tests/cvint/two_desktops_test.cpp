// Two desktops of two logins, each a process of its own, share one store in a
// PostgreSQL database; each connects as its own login (peer authentication).
#include "cvint/criteria.h"
#include "cvint/cvint.h"
#include "cvint/cvint_automation.h"
#include "cvint/dms_strings.h"
#include "cvint/pg_store.h"
#include "cvint/records.h"
#include "cvint/session.h"
#include "tests/support/pg_logins.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kAction = "PD_TWO_ACTION";
constexpr const char* kStore = "PD_TWO_STORE";
constexpr const char* kDir = "PD_TWO_DIR";
constexpr const char* kResult = "two-result=";
const char* const logins[] = {"cvdeska", "cvdeskb"};

bool waitFor(const std::string& path)
{
    for (int i = 0; i < 3000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class TwoDesktops : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two desktops need two logins: run as root to have them made";
        server = pdtest::PgServer::shared();
        if (!server)
            PD_NO_PG_SERVER("no PostgreSQL server: " << pdtest::PgServer::why());
        for (const char* login : logins)
            ASSERT_TRUE(pdtest::MakeLogin(login)) << login;
        // Every login may reach the program and its string file.
        std::filesystem::permissions(dir.path().toStdString(), std::filesystem::perms::all);
        program = dir.path().toStdString() + "/desktop-test";
        std::filesystem::copy_file(QCoreApplication::applicationFilePath().toStdString(), program);
        std::filesystem::copy_file(PD_BIN_DIR "/corvane.ctx", dir.path().toStdString() + "/corvane.ctx");

        const std::string admin = server->createDatabase();
        const std::string database = pdtest::DatabaseOf(admin);
        {
            cvstore::PgStore s(admin, true);
            s.addDataset("MAIN", "");
            s.addGroup({"STAF", "Staff"});
            s.addUser({"ANNA", logins[0], "", "STAF", false, "MAIN"});
            s.addUser({"BERT", logins[1], "", "STAF", false, "MAIN"});
            s.addApplication({"TEXT", cvrec::OrdinaryClass, "Text editor", "true", "txt"});
        }
        pdtest::GrantStoreToLogins(*server, database, {logins[0], logins[1]});
        store = "pg:" + pdtest::LoginConninfo(*server, database);
    }

    // Runs one step as login number who; its printed result.
    std::string as(int who, const std::string& action)
    {
        QProcess child;
        start(child, who, action);
        EXPECT_TRUE(child.waitForFinished(60000));
        return resultOf(child);
    }

    void start(QProcess& child, int who, const std::string& action)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kAction, QString::fromStdString(action));
        env.insert(kStore, QString::fromStdString(store));
        env.insert(kDir, dir.path());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("/usr/sbin/runuser"),
                    {"-u", logins[who], "--", QString::fromStdString(program), "--gtest_filter=TwoDesktopsStep.Acts"});
    }

    static std::string resultOf(QProcess& child)
    {
        const std::string out = child.readAllStandardOutput().toStdString();
        const auto at = out.find(kResult);
        if (at == std::string::npos)
            return "no result: " + out + child.readAllStandardError().toStdString();
        return out.substr(at + std::strlen(kResult), out.find('\n', at) - at - std::strlen(kResult));
    }

    pdtest::PgServer* server = nullptr;
    QTemporaryDir dir;
    std::string program, store;
};

std::string profileName(CVDOC doc)
{
    char name[80] = "%M";
    return CVGETDATA(doc, name, sizeof name) == CV_OK ? name : "?";
}

}  // namespace

// One step of one desktop, run by TwoDesktops as the login it names.
TEST(TwoDesktopsStep, Acts)
{
    const char* action = std::getenv(kAction);
    if (!action)
        GTEST_SKIP() << "run by TwoDesktops as one of the two desktops";
    const std::string dir = std::getenv(kDir);
    const std::string step = action;
    PdSetDmsStringsDirectory(dir);
    std::string work = dir + "/work-" + std::to_string(::geteuid());
    const std::string command = "store=\"" + std::string(std::getenv(kStore)) + "\" work=\"" + work + "\"";
    std::string result;
    const CVRESULT loaded = CVLOADCORVANE(command.c_str());
    const std::string word = step.substr(0, step.find(' '));
    const std::string arg = step.find(' ') == std::string::npos ? "" : step.substr(step.find(' ') + 1);
    if (loaded != CV_OK)
        result = "load " + std::to_string(loaded);
    else if (word == "add") {
        const std::string file = work + "/minutes.txt";
        std::filesystem::create_directories(work);
        std::ofstream(file) << "minutes of the board about the zeppelin hangar";
        PdSetDmsDialogResponder([&](PdDmsDialog& d) {
            d.field("name")->value = "Board minutes";
            d.field("file")->value = file;
            d.answer = "ok";
        });
        CVDOC doc = 0;
        const CVRESULT r = CVADD(&doc, 3);
        result = r == CV_OK ? std::to_string(doc) : "add " + std::to_string(r);
    } else if (word == "search") {
        for (const auto& hit : cvsess::current()->store->searchText(*cvcrit::parseFullText(arg), {}, 10))
            result += std::to_string(hit.number) + ",";
    } else if (word == "checkout" || word == "checkin") {
        result = std::to_string(CVCHECKINOUT(-std::atoi(arg.c_str()), word == "checkout" ? 1 : 0));
    } else if (word == "rename" || word == "rename-slowly") {
        // rename-slowly keeps its form open until the other desktop has saved.
        const std::string name = arg.substr(arg.find(' ') + 1);
        // A form that comes back saying another user changed the profile
        // meanwhile is cancelled.
        PdSetDmsDialogResponder([&](PdDmsDialog& d) {
            if (d.message == cvtext::text(cvtext::ChangedMeanwhile)) {
                d.answer = "cancel";
                return;
            }
            if (word == "rename-slowly") {
                std::ofstream(dir + "/form-open");
                waitFor(dir + "/other-saved");
            }
            d.field("name")->value = name;
            d.answer = "ok";
        });
        const CVDOC doc = std::atoi(arg.c_str());
        result = std::to_string(CVCHANGE(doc));
        if (word == "rename")
            std::ofstream(dir + "/other-saved");
        result += " " + profileName(doc);
    }
    std::printf("%s%s\n", kResult, result.c_str());
    std::fflush(stdout);
    CVEXITCORVANE();
}

TEST_F(TwoDesktops, ShareOneStoreWithoutLosingAnUpdate)
{
    const std::string doc = as(0, "add");
    ASSERT_GT(std::atoi(doc.c_str()), 0) << doc;
    EXPECT_EQ(as(1, "search zeppelin"), doc + ",") << "the other desktop finds what the first imported";

    EXPECT_EQ(as(0, "checkout " + doc), "0");
    EXPECT_EQ(as(1, "checkout " + doc), std::to_string(CV_CHECKEDOUT));
    EXPECT_EQ(as(1, "checkin " + doc), std::to_string(CV_DENIED));
    EXPECT_EQ(as(0, "checkin " + doc), "0");

    // Both open the profile form at the same revision; the later save is
    // refused, told in the form, and cancelled there.
    QProcess slow;
    start(slow, 0, "rename-slowly " + doc + " Anna's name");
    ASSERT_TRUE(waitFor(dir.path().toStdString() + "/form-open"));
    EXPECT_EQ(as(1, "rename " + doc + " Bert's name"), "0 Bert's name");
    ASSERT_TRUE(slow.waitForFinished(60000));
    EXPECT_EQ(resultOf(slow), std::to_string(CV_CANCELLED) + " Bert's name");
}
