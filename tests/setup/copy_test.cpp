// The copy work: what is copied where, deskdata.ini, the byte count behind
// the bar, and what a failure, a full disk or Cancel leaves behind.
#include "platform/win/dosdrives.h"
#include "platform/win/profile.h"
#include "setup/progcntl.h"
#include "setup/setup_ids.h"
#include "setup/setupvars.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/setup/setup_world.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where a source in C:\SRC is installed: C:\PROG and C:\DATA.
void Destinations(SetupWorld& w)
{
    // An ASSERT in a helper returns from the helper alone, and the calling test carries on; that
    // is also why this function has to return void.
    ASSERT_EQ(cvFindSetupStrings(), 0);
    // These tests open the progress dialog directly. The directories dialog, which otherwise makes
    // the directories and fills in these variables, is not run, so both are done here.
    fs::create_directories(w.drives.hostPath("PROG"));
    fs::create_directories(w.drives.hostPath("DATA/cvicons"));
    Progtxt = finaldest = "C:\\PROG";
    Datatxt = Datadest = "C:\\DATA";
    Icondest = "C:\\DATA\\cvicons";
}

// Runs the whole copy in a modal dialog and returns how it ended: IDOK after a full copy, IDCANCEL
// after a failure or Cancel.
int RunProgress() { return cvProgressDlg(nullptr).Execute(); }

// Every file in C:\PROG is whole: the source's bytes, never a part.
void ExpectOnlyWholeFiles(const SetupWorld& w)
{
    for (const auto& e : fs::directory_iterator(w.drives.hostPath("PROG"))) {
        const std::string name = e.path().filename().string();
        // A file is written under this temporary name first, so finding it afterwards would mean
        // that a part was left behind.
        EXPECT_NE(name, "~INSTALL.TMP");
        // deskdata.ini is written by the installer itself and has no source to be compared with.
        if (name != "deskdata.ini") {
            EXPECT_EQ(w.drives.readFile("PROG/" + name), w.drives.readFile("SRC/" + name)) << name;
        }
    }
}

TEST(SetupCopy, CopiesTheProgramFilesIconsAndDataWithTheirTimesAndWritesDeskdataIni)
{
    SetupWorld w;
    w.Source();
    Destinations(w);
    // 400 days back is far from the present, so a copy stamped with the current time cannot pass
    // for one that kept its time.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const auto& e : fs::recursive_directory_iterator(w.drives.hostPath("SRC")))
        fs::last_write_time(e.path(), old);
    Progtxt = "C:\\PROG";
    EchoDatatxt = "D:\\ECHO\\";
    CmdLntxt = "store=C:\\STORE";

    EXPECT_EQ(RunProgress(), IDOK);
    EXPECT_EQ(TestContinue, 1);
    EXPECT_TRUE(w.boxes.empty());
    for (const char* name : {"CVDSKTOP.EXE", "CVDSKTOP.CTX", "CVDSKTOP.HLP", "corvane.ctx", "SC59VW.DLL", "OTHER.INI"})
        EXPECT_EQ(w.drives.readFile(std::string("PROG/") + name), w.drives.readFile(std::string("SRC/") + name)) << name;
    EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG/README.TXT")));
    // The source files hold their own relative path as content, so the content tells which of them
    // landed here. DESKDATA.TXT comes from the source's data directory and goes straight into
    // C:\DATA.
    EXPECT_EQ(w.drives.readFile("DATA/cvicons/letter.ico"), "cvicons/letter.ico");
    EXPECT_EQ(w.drives.readFile("DATA/DESKDATA.TXT"), "data/DESKDATA.TXT");
    ExpectOnlyWholeFiles(w);
    // DOS times count in steps of two seconds.
    const auto kept = fs::last_write_time(w.drives.hostPath("PROG/CVDSKTOP.EXE"));
    EXPECT_LE(std::chrono::abs(kept - old), std::chrono::seconds(2));
    // The bytes counted during the copy have to add up to the total announced in cv.lbl, or the
    // bar would run at the wrong pace.
    EXPECT_EQ(disktotal, totalprogs);
    // The bar stops at 99 even when everything is copied, as Percentage caps it there.
    EXPECT_EQ(Progress, 99);

    const auto key = [](const char* section, const char* name) {
        char value[256] = {};
        GetPrivateProfileString(section, name, "<none>", value, sizeof value, "C:\\PROG\\deskdata.ini");
        return std::string(value);
    };
    EXPECT_EQ(key("Settings", "programs"), "C:\\PROG");
    EXPECT_EQ(key("Settings", "data"), "C:\\DATA");
    // No directory was set for the echo programs, so their key is left out while the one for the
    // echo data is written.
    EXPECT_EQ(key("Settings", "echo programs"), "<none>");
    EXPECT_EQ(key("Settings", "echo data"), "D:\\ECHO\\");
    EXPECT_EQ(key("switches", "deskdata"), "C:\\DATA");
    EXPECT_EQ(key("switches", "echodata"), "D:\\ECHO\\");
    EXPECT_EQ(key("switches", "cvcommand"), "store=C:\\STORE");
}

TEST(SetupCopy, EmptyEchoFieldsWriteNoEchoKeys)
{
    SetupWorld w;
    w.Source();
    Destinations(w);
    EXPECT_EQ(RunProgress(), IDOK);
    const std::string ini = w.drives.readFile("PROG/deskdata.ini");
    // Searching the raw text for "echo" covers "echo programs", "echo data" and "echodata" in one
    // go.
    EXPECT_EQ(ini.find("echo"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("cvcommand"), std::string::npos) << ini;
    EXPECT_NE(ini.find("deskdata=C:\\DATA"), std::string::npos) << ini;
}

TEST(SetupCopy, ASourceWithoutASizeCopiesNothing)
{
    // The four sources are one with no cv.lbl, one with a total of zero, one whose total is not a
    // number, and one with the key in the wrong section.
    for (const char* label : {"", "[Size]\ntotalprogs=0\n", "[Size]\ntotalprogs=lots\n", "[Other]\ntotalprogs=9\n"}) {
        SetupWorld w;
        w.Source();
        if (*label)
            w.drives.writeFile("SRC/cv.lbl", label);
        else
            fs::remove(w.drives.hostPath("SRC/cv.lbl"));
        Destinations(w);
        EXPECT_EQ(RunProgress(), IDCANCEL) << label;
        EXPECT_EQ(TestContinue, 0);
        // The strings in the test's string file are their own numbers, so "260" means that message
        // 260 was shown, and once.
        EXPECT_EQ(w.Texts(), std::vector<std::string>{"260"}) << label;
        EXPECT_EQ(w.boxes.at(0).style, MB_ICONEXCLAMATION);
        EXPECT_TRUE(fs::is_empty(w.drives.hostPath("PROG"))) << label;
        EXPECT_EQ(Progress, 0);
    }
}

TEST(SetupCopy, ThePercentageRunsFromTwoToNinetyNine)
{
    // Small shares are raised to 2 and large ones held at 99, even for 5000 of 1000. In between,
    // 505 of 1000 gives 50, not 51. 30000000 times 100 no longer fits 32 bits, so that case, with
    // its result of 53, needs a 64-bit product.
    struct {
        std::int64_t copied, total;
        int percentage;
    } cases[] = {{5, 1000, 2},        {0, 1000, 2},      {994, 1000, 99},       {1000, 1000, 99}, {5000, 1000, 99},
                 {494, 1000, 49},     {505, 1000, 50},   {56000000, 56475679, 99}, {30000000, 56475679, 53},
                 {INT32_MAX, INT32_MAX, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(cvProgressDlg::Percentage(c.copied, c.total), c.percentage) << c.copied << "/" << c.total;
}

TEST(SetupCopy, CancelStopsAfterTheCurrentBlockAndLeavesNoPartOfTheFile)
{
    SetupWorld w;
    w.Source(400000);
    Destinations(w);
    DialogDriver driver;
    std::int32_t copiedAtCancel = 0;
    // The step queues itself again until the first bytes are counted, so Cancel falls in the
    // middle of the copy however fast the machine is. It is a std::function because a lambda held
    // in an auto variable could not name itself.
    std::function<void(HWND)> cancelOnceCopying = [&](HWND d) {
        if (disktotal == 0) {
            driver.Then(cancelOnceCopying);
            return;
        }
        copiedAtCancel = disktotal;
        DialogDriver::Click(d, IDCANCEL);
    };
    driver.Then(cancelOnceCopying);
    EXPECT_EQ(RunProgress(), IDCANCEL);
    EXPECT_EQ(TestContinue, 0);
    EXPECT_GT(Progress, 0);
    EXPECT_LT(disktotal, 400000);
    // Cancel is noticed between blocks, so at most one more block of 2048 bytes may be counted
    // after the click.
    EXPECT_LE(disktotal - copiedAtCancel, 2048);
    EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG/CVDSKTOP.EXE")));
    EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG/deskdata.ini")));
    ExpectOnlyWholeFiles(w);
}

TEST(SetupCopy, ATargetThatCannotBeWrittenFailsTheCopyAndLeavesNothing)
{
    for (const bool readOnly : {false, true}) {
        SetupWorld w;
        w.Source();
        Destinations(w);
        if (readOnly) {
            // Permissions do not hold for the super-user.
            if (geteuid() == 0)
                continue;
            // Read and enter without write: the directory can still be listed, but no file can be
            // created in it.
            fs::permissions(w.drives.hostPath("PROG"), fs::perms::owner_read | fs::perms::owner_exec,
                            fs::perm_options::replace);
        } else {
            // Something under the copy's own temporary name that cannot go.
            fs::create_directories(w.drives.hostPath("PROG/~INSTALL.TMP/x"));
        }
        EXPECT_EQ(RunProgress(), IDCANCEL) << readOnly;
        EXPECT_EQ(TestContinue, 0);
        EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG/CVDSKTOP.EXE"))) << readOnly;
        EXPECT_FALSE(fs::exists(w.drives.hostPath("PROG/deskdata.ini"))) << readOnly;
        // Write permission is given back before the world goes out of scope, so that its
        // directories can be cleared away. In the other round this changes nothing that matters.
        fs::permissions(w.drives.hostPath("PROG"), fs::perms::owner_all, fs::perm_options::replace);
    }
}

// The first two names are the variables that carry the limit and the root of drive C to the child;
// the third is the text before the result in its output. Parent and child both rely on them.
constexpr char fullDiskEnv[] = "PD_SETUP_FULL_DISK";
constexpr char fullDiskDrivesEnv[] = "PD_SETUP_FULL_DISK_DRIVES";
constexpr char fullDiskResult[] = "setup-result=";

// Run by the test below in a child process whose files may not grow beyond
// a limit: the copy work on a full disk.
TEST(SetupCopy, FullDiskChild)
{
    const QByteArray limit = qgetenv(fullDiskEnv);
    // In an ordinary run of the test program the variable is unset, and this test has nothing to
    // do.
    if (limit.isEmpty())
        GTEST_SKIP() << "run by SetupCopy.AFullDiskLeavesOnlyWholeFiles";
    const std::string root = qgetenv(fullDiskDrivesEnv).toStdString();
    // The child is a new process and shares no globals with its parent, so the drive table, the
    // program's own path, from which the source is found, and the setup state are all set again
    // here.
    PdDriveTable table;
    ASSERT_TRUE(PdParseDriveList(("C=" + root).c_str(), table));
    PdSetDriveTable(table);
    PdSetModuleFileName((root + "/SRC/initdesk").c_str());
    cvResetSetupState();
    cvSetupPause = 1;
    ASSERT_EQ(cvFindSetupStrings(), 0);
    Progtxt = finaldest = "C:\\PROG";
    Datatxt = Datadest = "C:\\DATA";
    Icondest = "C:\\DATA\\cvicons";
    // Boxes are answered with OK at once; a failure message would otherwise hold up the child
    // until the parent's wait runs out.
    PdSetMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDOK; });
    // Growing a file beyond the limit raises SIGXFSZ, which by default kills the process. When it
    // is ignored, the write fails with an error, as it does on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = std::stoull(limit.toStdString());
    const rlimit size{bytes, bytes};
    // The limit is lowered last, so the preparations are not affected. It holds for regular files
    // and not for the pipe to the parent, so the result gets through even with a limit of 0.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
    const int result = RunProgress();
    std::printf("%s%d\n", fullDiskResult, result == IDOK && TestContinue == 1 ? 0 : -1);
    std::fflush(stdout);
}

TEST(SetupCopy, AFullDiskLeavesOnlyWholeFiles)
{
    SetupWorld w;
    w.Source(30000);
    Destinations(w);
    // The limits run from no byte at all, through one block of 2048 and one byte less than the
    // 30000 of the program file, to 1048576, which is enough for everything.
    for (const rlim_t limit : {0, 5, 12, 2048, 10000, 29999, 1 << 20}) {
        fs::remove_all(w.drives.hostPath("PROG"));
        fs::create_directories(w.drives.hostPath("PROG"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(fullDiskEnv, QString::number(limit));
        env.insert(fullDiskDrivesEnv, QString::fromStdString(w.drives.root('C')));
        // The child works on the parent's own drive C, so the parent can inspect what was left
        // there.
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SetupCopy.FullDiskChild"});
        ASSERT_TRUE(child.waitForFinished(30000)) << limit;
        const std::string output = child.readAllStandardOutput().toStdString();
        const auto at = output.find(fullDiskResult);
        ASSERT_NE(at, std::string::npos) << limit << ": " << output;
        // The number after the marker is 0 or -1; stoi stops at the line's end, so later
        // googletest output does no harm.
        const bool installed = std::stoi(output.substr(at + std::strlen(fullDiskResult))) == 0;
        EXPECT_EQ(installed, limit > 30000) << limit;
        EXPECT_EQ(fs::exists(w.drives.hostPath("PROG/CVDSKTOP.EXE")), installed) << limit;
        ExpectOnlyWholeFiles(w);
    }
}

}  // namespace
