// Saving and reading the whole desktop.
#include "tests/core_desk/desk_files_world.h"

#include "core/cvdiskio.h"
#include "platform/win/files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class DesktopFiles : public ::testing::Test {
protected:
    // A desktop of two folders, one inside the other, saved once.
    void SaveTwoFolders()
    {
        ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
        cvFolderIcon* letters = DeskFilesWorld::AddFolder("Letters");
        DeskFilesWorld::AddFolder("Old", letters);
        ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    }
    // Starts again and reads the desktop: cvReadAll's result.
    int ReadAgain(int newUser = 0)
    {
        DeskFilesWorld::ResetDesktop();
        return cvDiskIO().cvReadAll(newUser);
    }

    DeskFilesWorld w;
};

TEST_F(DesktopFiles, FolderFileNames)
{
    const struct {
        std::int32_t number;
        const char* name;
    } cases[] = {{1, "_______1"}, {2, "_______2"}, {35, "_______z"}, {36, "______10"}, {1295, "______zz"},
                 {-36, "______10"}, {0x7FFFFFFF, "__zik0zj"}};
    for (const auto& c : cases)
        EXPECT_EQ(cvDeskNames::FolderFileName(c.number), c.name) << c.number;
    EXPECT_STREQ(cvDiskIO::cvGetFolderFile(36, ".FLD").GtTextPtr(), "C:\\DESKDATA\\CLERK\\______10.FLD");

    // A user code that is a path reaches no directory at all.
    for (const char* code : {"..", "A\\B", "..\\X", "C:", "*"}) {
        cvGlobal::UserCode.StTextStr(code);
        EXPECT_EQ(cvDiskIO::cvGetUserDir("C:\\DESKDATA\\").GtTextPtr(), nullptr) << code;
    }
    EXPECT_EQ(cvDiskIO().OpenGlobalFile("..\\SECRET", 0), HFILE_ERROR);
}

TEST_F(DesktopFiles, SaveWithEchoLeavesTwoIdenticalSets)
{
    SaveTwoFolders();
    const auto desk = DeskFilesWorld::Files(w.DeskUserDir());
    const std::vector<std::string> expected = {"DESKTOP.MNU", "DESKTOP.SET", "_______1.FLD", "_______2.FLD",
                                               "_______3.FLD"};
    EXPECT_EQ(desk, expected);
    EXPECT_EQ(DeskFilesWorld::Files(w.EchoUserDir()), expected);
    for (const std::string& name : expected)
        EXPECT_EQ(Read(w.DeskUserDir() + "/" + name), Read(w.EchoUserDir() + "/" + name)) << name;
    EXPECT_EQ(cvDiskIO::cvGetFileVersion(), CV_FILEVERSION);
    EXPECT_TRUE(w.TakeCaptions().empty());

    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(DeskFilesWorld::Shape(), "Letters[Old]");
    EXPECT_TRUE(w.TakeCaptions().empty());
}

TEST_F(DesktopFiles, DeletedFolderLeavesNoFolderFile)
{
    SaveTwoFolders();
    cvFolderIcon* letters = static_cast<cvFolderIcon*>(cvGlobal::MainFolder->GtDetailIcon(0));
    letters->FlushFolderDetail();
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    EXPECT_FALSE(fs::exists(w.DeskUserDir() + "/_______3.FLD"));
    EXPECT_FALSE(fs::exists(w.EchoUserDir() + "/_______3.FLD"));
}

TEST_F(DesktopFiles, NewerCopyIsRead)
{
    SaveTwoFolders();
    // The echo copy alone gets a newer desktop: the desk-data one is older.
    const std::string echoSet = w.EchoUserDir() + "/DESKTOP.SET";
    std::string bytes = Read(echoSet);
    ASSERT_GE(bytes.size(), 6u);
    bytes[5] = static_cast<char>(0x7F);  // a time far ahead
    Write(echoSet, bytes);
    fs::remove(w.EchoUserDir() + "/_______3.FLD");
    Write(w.EchoUserDir() + "/_______2.FLD", std::string(2, '\0'));  // Letters is empty there

    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(DeskFilesWorld::Shape(), "Letters");
    EXPECT_STREQ(cvDiskIO::MainLocation.GtTextPtr(), "C:\\DESKDATA\\");

    // The next save writes both again.
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    EXPECT_EQ(Read(w.DeskUserDir() + "/_______2.FLD"), Read(w.EchoUserDir() + "/_______2.FLD"));
    EXPECT_EQ(Read(w.DeskUserDir() + "/DESKTOP.SET"), Read(w.EchoUserDir() + "/DESKTOP.SET"));
}

TEST_F(DesktopFiles, TooNewOrMissingDesktop)
{
    SaveTwoFolders();
    DeskFilesWorld::Configure(false);
    const std::string set = w.DeskUserDir() + "/DESKTOP.SET";
    std::string bytes = Read(set);
    bytes[0] = static_cast<char>(401 & 0xFF);
    bytes[1] = static_cast<char>(401 >> 8);
    Write(set, bytes);
    w.TakeCaptions();
    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(DeskFilesWorld::Shape(), "");
    EXPECT_EQ(w.TakeCaptions(), std::vector<std::string>{"3040"});

    fs::remove(set);
    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(w.TakeCaptions(), std::vector<std::string>{"3030"});
    // A new user is not told about the desktop he never had.
    ASSERT_EQ(ReadAgain(1), 0);
    EXPECT_TRUE(w.TakeCaptions().empty());
}

TEST_F(DesktopFiles, MenuOffIsKept)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    cvGlobal::cvToggleMenu();
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    EXPECT_EQ(Read(w.DeskUserDir() + "/DESKTOP.MNU"), std::string(4, '\0'));
    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(cvGlobal::cvGetMenuIsOn(), 0);
}

TEST_F(DesktopFiles, FailedSaveIsReported)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    // The user directory cannot be made: a file stands in its place.
    fs::remove_all(w.DeskUserDir());
    Write(w.DeskUserDir(), "in the way");
    EXPECT_NE(cvDiskIO().cvSaveAll(), 0);
    const auto captions = w.TakeCaptions();
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "1555");
}

// A save stopped before each of its file-system changes in turn leaves a
// desktop that reads back whole: the old one or the new one. The next save
// then completes as usual.
TEST_F(DesktopFiles, SaveStoppedAtAnyStepLeavesOldOrNew)
{
    SaveTwoFolders();
    const std::string oldShape = DeskFilesWorld::Shape();
    bool completed = false;
    bool onlyTemporarySet = false;  // some stop left the new desktop only as the temporary set
    for (int steps = 0; !completed && steps < 200; ++steps) {
        ASSERT_EQ(ReadAgain(), 0);
        // Whatever the last round left behind, it reads whole.
        const std::string before = DeskFilesWorld::Shape();
        ASSERT_TRUE(before == oldShape || before == oldShape + ",New") << steps << ": " << before;
        ASSERT_TRUE(w.TakeCaptions().empty()) << steps;
        // Make the desktop the old one, saved, and then change it.
        if (before != oldShape) {
            cvFolderIcon* added = static_cast<cvFolderIcon*>(cvGlobal::MainFolder->GtDetailIcon(1));
            cvGlobal::MainFolder->DelFolderDetail(added, 1);
            ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
        }
        DeskFilesWorld::AddFolder("New");
        cvDiskIO::StSaveInterruption(steps);
        const int r = cvDiskIO().cvSaveAll();
        cvDiskIO::StSaveInterruption(-1);
        completed = r == 0;
        const bool deskUnsealed = !fs::exists(w.DeskUserDir() + "/DESKTOP.SET");
        ASSERT_TRUE(r == 0 || r == -2) << steps << ": " << r;

        ASSERT_EQ(ReadAgain(), 0) << steps;
        const std::string after = DeskFilesWorld::Shape();
        EXPECT_TRUE(after == oldShape || after == oldShape + ",New") << steps << ": " << after;
        onlyTemporarySet = onlyTemporarySet || (deskUnsealed && after == oldShape + ",New");
        EXPECT_TRUE(w.TakeCaptions().empty()) << steps;
        if (completed) {
            EXPECT_EQ(after, oldShape + ",New");
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(onlyTemporarySet);
    // After a complete save nothing temporary is left.
    for (const std::string& name : DeskFilesWorld::Files(w.DeskUserDir()))
        EXPECT_EQ(name.find("DESKTEMP"), std::string::npos) << name;
}

// A desktop whose files are cut short at any byte is refused cleanly (the
// defaults and a message) or read whole.
TEST_F(DesktopFiles, TruncatedFilesAreRefusedCleanly)
{
    SaveTwoFolders();
    DeskFilesWorld::Configure(false);
    for (const std::string& name : DeskFilesWorld::Files(w.DeskUserDir())) {
        const std::string path = w.DeskUserDir() + "/" + name;
        const std::string whole = Read(path);
        for (std::size_t size = 0; size < whole.size(); ++size) {
            Write(path, whole.substr(0, size));
            w.TakeCaptions();
            ASSERT_EQ(ReadAgain(), 0) << name << " " << size;
            const auto captions = w.TakeCaptions();
            if (name == "DESKTOP.MNU") {
                EXPECT_TRUE(captions.empty()) << size;  // the menu words keep their values
                EXPECT_EQ(DeskFilesWorld::Shape(), "Letters[Old]");
            } else {
                EXPECT_EQ(captions, std::vector<std::string>{"3040"}) << name << " " << size;
                EXPECT_EQ(DeskFilesWorld::Shape(), "") << name << " " << size;
            }
        }
        Write(path, whole);
    }
}

}  // namespace

namespace {

const char* fullDiskLimitEnv = "PD_FULL_DISK_LIMIT";
const char* fullDiskDrivesEnv = "PD_FULL_DISK_DRIVES";
const char* fullDiskResult = "full-disk save: ";

// The other program of SaveOnAFullDiskLeavesOldOrNew: on the drives named in
// the environment, reads the desktop, adds a folder and saves it with its
// files unable to grow beyond the limit; prints the save's result.
TEST_F(DesktopFiles, FullDiskSaveChild)
{
    const QByteArray limit = qgetenv(fullDiskLimitEnv);
    if (limit.isEmpty())
        GTEST_SKIP() << "runs only as the second program of SaveOnAFullDiskLeavesOldOrNew";
    PdDriveTable drives = PdGetDriveTable();
    ASSERT_TRUE(PdParseDriveList(qgetenv(fullDiskDrivesEnv).constData(), drives));
    PdSetDriveTable(drives);
    ASSERT_EQ(ReadAgain(), 0);
    DeskFilesWorld::AddFolder("New");
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = std::stoull(limit.toStdString());
    const rlimit size{bytes, bytes};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
    const int result = cvDiskIO().cvSaveAll();
    std::printf("%s%d\n", fullDiskResult, result);
    std::fflush(stdout);
}

// A save in another program whose files may not grow beyond limit bytes (a
// full disk, for the real file layer) fails, and what it leaves reads back
// as the old or the new desktop.
TEST_F(DesktopFiles, SaveOnAFullDiskLeavesOldOrNew)
{
    SaveTwoFolders();
    const std::string oldShape = DeskFilesWorld::Shape();
    bool someFailed = false;
    for (const rlim_t limit : {0, 1, 5, 6, 20, 100, 200, 400, 800, 1600, 1 << 20}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(fullDiskLimitEnv, QString::number(limit));
        env.insert(fullDiskDrivesEnv,
                   QString::fromStdString("C=" + w.world.drives.root('C') + ";D=" + w.echoRoot));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DesktopFiles.FullDiskSaveChild"});
        ASSERT_TRUE(child.waitForFinished(30000)) << limit;
        const std::string output = child.readAllStandardOutput().toStdString();
        const auto at = output.find(fullDiskResult);
        ASSERT_NE(at, std::string::npos) << limit << ": " << output;
        const bool saved = std::stoi(output.substr(at + std::strlen(fullDiskResult))) == 0;
        someFailed = someFailed || !saved;

        ASSERT_EQ(ReadAgain(), 0) << limit;
        const std::string after = DeskFilesWorld::Shape();
        EXPECT_TRUE(after == oldShape || after == oldShape + ",New") << limit << ": " << after;
        EXPECT_TRUE(w.TakeCaptions().empty()) << limit;
        if (saved) {
            EXPECT_EQ(after, oldShape + ",New") << limit;
        }
        // Back to the old desktop for the next round.
        if (after != oldShape) {
            cvGlobal::MainFolder->DelFolderDetail(cvGlobal::MainFolder->GtDetailIcon(1), 1);
            ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
        }
    }
    EXPECT_TRUE(someFailed);
}

}  // namespace
