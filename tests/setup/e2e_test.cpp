// The installer as a user meets it: the real program, started from the
// installation source the build lays out, driven with xdotool on a virtual
// X display; then the desktop it installed, started from its program
// directory for a new user. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include "platform/win/user.h"
#include "tests/support/e2e_tools.h"
#include "tests/support/virtual_display.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a search in it finds nothing and the
// calling check fails with its message. Binary mode keeps the line ends as written.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


// The sizes of the visible windows of a program ("WxH" each).
std::vector<std::string> ProgramWindows(const VirtualDisplay& display, const std::string& program)
{
    std::vector<std::string> out;
    // xdotool prints the ids of the matching windows separated by white space, so reading them
    // word by word is enough, and no match gives an empty list.
    std::istringstream ids(display.xdotool("search --onlyvisible --class " + program));
    for (std::string id; ids >> id;) {
        std::istringstream g(display.xdotool("getwindowgeometry --shell " + id));
        std::string w, h;
        for (std::string line; std::getline(g, line);) {
            // rfind with position 0 tests whether the line starts with the name. From "WIDTH=640"
            // the part after the 6 characters is "640"; "HEIGHT=" has 7.
            if (line.rfind("WIDTH=", 0) == 0)
                w = line.substr(6);
            if (line.rfind("HEIGHT=", 0) == 0)
                h = line.substr(7);
        }
        // A window that closes between the two calls has no geometry and is listed as "x", which
        // DialogSize passes over.
        out.push_back(w + "x" + h);
    }
    return out;
}

// The size of the window the program shows besides its full-screen one;
// empty when there is none.
std::string DialogSize(const VirtualDisplay& display, const std::string& program)
{
    for (const std::string& size : ProgramWindows(display, program))
        if (size != "1280x1024" && size != "x")
            return size;
    return {};
}

// A machine of its own for the programs under test: a temporary directory holds drive C, the
// window service's directory, the home and the log of message boxes, and the environment points
// there. One process object runs the installer and then the desktop, so the first has to end
// before the second starts.
class Installation {
public:
    explicit Installation(const std::string& display) : root_(dir_.path().toStdString())
    {
        fs::create_directories(root_ + "/c/WINDOWS");
        fs::create_directories(root_ + "/svc");
        // The directory also serves as XDG_RUNTIME_DIR, which has to belong to the user with no
        // access for others.
        fs::permissions(root_ + "/svc", fs::perms::owner_all, fs::perm_options::replace);
        // This is set in the test's own process as well, because the test calls FindWindow itself
        // and has to meet the same window service as the programs.
        qputenv("PD_WINDOW_SERVICE_DIR", QByteArray::fromStdString(root_ + "/svc"));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("PAPERDESK_DRIVES", QString::fromStdString("C=" + root_ + "/c"));
        env_.insert("PD_WINDOW_SERVICE_DIR", QString::fromStdString(root_ + "/svc"));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(root_ + "/svc"));
        // With a fresh home and data directory, no settings of the person running the tests can
        // reach the programs.
        env_.insert("HOME", QString::fromStdString(root_));
        env_.insert("XDG_DATA_HOME", QString::fromStdString(root_ + "/share"));
        env_.insert("PD_MSGBOX_LOG", QString::fromStdString(root_ + "/boxes.log"));
        env_.insert("QT_QPA_PLATFORM", "xcb");
        env_.insert("DISPLAY", QString::fromStdString(display));
    }
    ~Installation()
    {
        // This runs before the members are destroyed, so the program is gone before its temporary
        // directory is deleted.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts a program with its boxes answered with answer.
    void start(const std::string& program, const std::string& answer)
    {
        // The answer goes into a copy, so that the one for the installer does not carry over to
        // the desktop.
        QProcessEnvironment env = env_;
        env.insert("PD_MSGBOX_ANSWER", QString::fromStdString(answer));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(QString::fromStdString(fs::path(program).parent_path().string()));
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QString::fromStdString(program), {});
        process_.waitForStarted(5000);
    }
    bool running()
    {
        // No event loop runs here, so QProcess learns of an exit while it is waiting; without this
        // short wait state() could go on reporting a program that has ended.
        process_.waitForFinished(1);
        return process_.state() != QProcess::NotRunning;
    }
    // After a crash exitCode() means nothing, so -2000 is returned, a value no ordinary exit on
    // Unix can give.
    int exitCode() { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2000; }
    void stop()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    std::string c(const std::string& rel) const { return root_ + "/c/" + rel; }
    std::string boxes() const { return Read(root_ + "/boxes.log"); }

private:
    // dir_ has to stay ahead of root_: members are initialised in the order of declaration, and
    // root_ is taken from the path of dir_.
    QTemporaryDir dir_;
    std::string root_;
    QProcessEnvironment env_;
    QProcess process_;
};

TEST(SetupEndToEnd, InstallsFromTheSourceAndTheInstalledDesktopStartsForANewUser)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    const std::string source = std::string(PD_BIN_DIR) + "/../install-source";
    ASSERT_TRUE(fs::exists(source + "/cv.lbl"));
    VirtualDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << "no virtual display";
    Installation inst(display.name());

    inst.start(source + "/initdesk", "ok");
    // The wait also ends when the program does, so an installer that dies at once fails the next
    // line without using up the 15 seconds.
    ASSERT_TRUE(WaitFor([&] { return !DialogSize(display, "initdesk").empty() || !inst.running(); }, 15000));
    ASSERT_TRUE(inst.running());
    display.screenshot("setup-directories.png");
    display.xdotool("type --delay 2 'C:\\PAPERDESK\\'");
    display.xdotool("key Tab");
    display.xdotool("type --delay 2 'C:\\DESKDATA\\'");
    // Two Tabs pass over the field for the echo programs, which stays empty; that is why "echo
    // programs" must be missing from deskdata.ini further down.
    display.xdotool("key Tab Tab");
    display.xdotool("type --delay 2 'C:\\PORTABLE'");
    display.xdotool("key Return");

    // The copy runs: the program file appears under its temporary name
    // first, then deskdata.ini is written, then the report comes.
    const auto copying = [&] {
        std::error_code e;
        return fs::file_size(inst.c("PAPERDESK/~INSTALL.TMP"), e) > fs::file_size(source + "/CVDSKTOP.EXE") / 3;
    };
    EXPECT_TRUE(WaitFor([&] { return copying() || fs::exists(inst.c("PAPERDESK/deskdata.ini")); }, 15000));
    display.screenshot("setup-progress.png");
    // The size of the progress dialog is remembered because a change of size is how the report is
    // told apart from it below.
    const std::string progressSize = DialogSize(display, "initdesk");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(inst.c("PAPERDESK/deskdata.ini")) || !inst.running(); }, 20000));
    // The report is the one dialog left.
    WaitFor([&] {
        const std::string size = DialogSize(display, "initdesk");
        return (!size.empty() && size != progressSize) || !inst.running();
    }, 5000);
    display.screenshot("setup-report.png");
    // Return is sent again on every round, since a key pressed before the report has the focus
    // would be lost; the loop ends when the installer has exited.
    ASSERT_TRUE(WaitFor([&] {
        display.xdotool("key Return");
        return !inst.running();
    }, 10000));
    EXPECT_EQ(inst.exitCode(), 0);

    const std::string boxes = inst.boxes();
    EXPECT_NE(boxes.find("The program directory does not exist"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("The data directory does not exist"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("stopped"), std::string::npos) << boxes;
    const std::string ini = Read(inst.c("PAPERDESK/deskdata.ini"));
    // The line end belongs to the text searched for: the directories were typed with a trailing
    // backslash, and "programs=C:\PAPERDESK" followed directly by the line end shows that it was
    // dropped.
    for (const char* line : {"[Settings]", "programs=C:\\PAPERDESK\n", "data=C:\\DESKDATA\n",
                             "echo data=C:\\PORTABLE\n", "[Switches]", "deskdata=C:\\DESKDATA\n",
                             "echodata=C:\\PORTABLE\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    EXPECT_EQ(ini.find("echo programs"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("cvcommand"), std::string::npos) << ini;
    for (const char* name : {"CVDSKTOP.EXE", "CVDSKTOP.CTX", "CVDSKTOP.HLP", "corvane.ctx", "SC59VW.DLL"})
        EXPECT_EQ(fs::file_size(inst.c(std::string("PAPERDESK/") + name)), fs::file_size(source + "/" + name)) << name;
    EXPECT_TRUE(fs::exists(inst.c("DESKDATA/cvicons/letter.ico")));

    // The installed desktop, with nothing of the build around it.
    inst.start(inst.c("PAPERDESK/CVDSKTOP.EXE"), "yes");
    // The window belongs to another process; FindWindow can see it through the service directory
    // that the test shares with the programs.
    EXPECT_TRUE(WaitFor([&] { return FindWindow("DesktopWindow", nullptr) != nullptr || !inst.running(); }, 20000));
    EXPECT_TRUE(inst.running());
    // The home is empty, so the desktop has to ask about a new user, and the box is answered with
    // "yes".
    EXPECT_NE(inst.boxes().find("New User"), std::string::npos) << inst.boxes();
    display.screenshot("setup-installed-desktop.png");
    // The desktop is stopped first, so that the data directory no longer changes while it is being
    // listed.
    inst.stop();
    bool userDir = false;
    // Setup made cvicons here, so any other directory is taken as the one the desktop created for
    // the new user, whatever its name.
    for (const auto& e : fs::directory_iterator(inst.c("DESKDATA")))
        userDir = userDir || (e.is_directory() && e.path().filename() != "cvicons");
    EXPECT_TRUE(userDir);
}

}  // namespace
