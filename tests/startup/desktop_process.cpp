/*
 * Gives the desktop program a temporary directory as its drive C:, runs it as a child process and
 * controls it through window messages, its exit code and the log of its message boxes. SaveDesktop
 * builds the desk data inside the test process and saves it to that same directory, so it belongs
 * before start(); waitForMainWindow() then gives the handle that closeThroughExitDialog() needs.
 * The window service directory and the drive mappings are set for the whole test process, so the
 * world made last decides where windows are looked for.
 */
#include "desktop_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "core/resetstate.h"
#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "objects/cvfolder.h"
#include "platform/win/dosdrives.h"
#include "platform/win/user.h"
#include "tests/support/e2e_tools.h"

namespace fs = std::filesystem;

std::string BuiltProgram(const char* name) { return std::string(PD_BIN_DIR) + "/" + name; }

void StartAsLogin(QProcess& process, const std::string& login)
{
    const passwd* pw = ::getpwnam(login.c_str());
    EXPECT_NE(pw, nullptr) << "no login " << login;
    // Looked up here: after fork the child may call only what is safe there.
    const bool known = pw != nullptr;
    const uid_t uid = known ? pw->pw_uid : 0;
    const gid_t gid = known ? pw->pw_gid : 0;
    // The order matters: after setuid the process is no longer root and could not change its
    // groups, so the user comes last. A failing call ends the child with 126 instead of running
    // the program as the wrong user.
    process.setChildProcessModifier([known, uid, gid] {
        if (!known || ::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}

void DesktopWorld::setLogin(const std::string& login, const std::string& programDir)
{
    login_ = login;
    programDir_ = programDir;
}

std::string DesktopWorld::program() const
{
    return login_.empty() ? BuiltProgram("desktop") : programDir_ + "/desktop";
}

bool DesktopWorld::prepareProcess(QProcess& process) const
{
    if (login_.empty())
        return true;
    const passwd* pw = ::getpwnam(login_.c_str());
    if (pw == nullptr) {
        ADD_FAILURE() << "no login " << login_;
        return false;
    }
    // What the test wrote, the login's own, as in its home.
    std::error_code ec;
    // lchown changes a symbolic link itself, not its target. The root is done apart because the
    // iterator gives only what lies below it.
    bool given = ::lchown(root_.c_str(), pw->pw_uid, pw->pw_gid) == 0;
    for (auto e = fs::recursive_directory_iterator(root_, ec); given && !ec && e != fs::recursive_directory_iterator();
         e.increment(ec))
        given = ::lchown(e->path().c_str(), pw->pw_uid, pw->pw_gid) == 0;
    if (!given || ec) {
        ADD_FAILURE() << "the world could not be given to " << login_;
        return false;
    }
    StartAsLogin(process, login_);
    return true;
}

// dir_ is declared before root_, so its path exists when root_ is set from it.
DesktopWorld::DesktopWorld() : root_(dir_.path().toStdString())
{
    fs::create_directories(root_ + "/c/WINDOWS");
    fs::create_directories(root_ + "/svc");
    // The directory also serves as XDG_RUNTIME_DIR, which must be open to its owner alone.
    fs::permissions(root_ + "/svc", fs::perms::owner_all, fs::perm_options::replace);
    // This process looks for the desktop's windows in the same place.
    qputenv("PD_WINDOW_SERVICE_DIR", QByteArray::fromStdString(root_ + "/svc"));
}

DesktopWorld::~DesktopWorld()
{
    if (process_ != nullptr) {
        // The program has to end before the members are destroyed, because dir_ then removes the
        // files it works on.
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(5000);
        }
        delete process_;
    }
}

std::string DesktopWorld::host(const std::string& dosPath) const
{
    // Cuts any drive letter, so C:\DESK\tester becomes /c/DESK/tester below root_. The rest must
    // start with a separator, since none is added.
    std::string rel = dosPath.size() > 2 && dosPath[1] == ':' ? dosPath.substr(2) : dosPath;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    return root_ + "/c" + rel;
}

void DesktopWorld::write(const std::string& dosPath, const std::string& content) const
{
    const fs::path p = host(dosPath);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
}

void DesktopWorld::mkdir(const std::string& dosPath) const { fs::create_directories(host(dosPath)); }

void DesktopWorld::switches(const std::string& lines) const
{
    // Replaces the whole file, so a call after standard() has to repeat deskdata and user if they
    // are still wanted.
    write("C:\\WINDOWS\\CVDSKTOP.INI", "[switches]\n" + lines);
}

void DesktopWorld::standard() const
{
    mkdir("C:\\DESK");
    switches("deskdata=C:\\DESK\nuser=tester\n");
}

QProcessEnvironment DesktopWorld::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PAPERDESK_DRIVES", QString::fromStdString("C=" + root_ + "/c"));
    env.insert("PD_WINDOW_SERVICE_DIR", QString::fromStdString(root_ + "/svc"));
    env.insert("PD_MSGBOX_LOG", QString::fromStdString(root_ + "/boxes.log"));
    env.insert("HOME", QString::fromStdString(root_));
    env.insert("XDG_DATA_HOME", QString::fromStdString(root_ + "/share"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root_ + "/svc"));
    if (!login_.empty()) {
        env.insert("USER", QString::fromStdString(login_));
        env.insert("LOGNAME", QString::fromStdString(login_));
    }
    // These come after the fixed variables and can override them, but not the platform and display
    // set below.
    for (const auto& [name, value] : variables_)
        env.insert(QString::fromStdString(name), QString::fromStdString(value));
    if (display_.empty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(display_));
    }
    return env;
}

void DesktopWorld::start(const std::vector<std::string>& args, const std::string& answer)
{
    delete process_;
    process_ = new QProcess;
    QProcessEnvironment env = environment();
    if (!answer.empty())
        env.insert("PD_MSGBOX_ANSWER", QString::fromStdString(answer));
    process_->setProcessEnvironment(env);
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // When the preparation fails nothing is started, and a later finish() gives -1000.
    if (prepareProcess(*process_))
        process_->start(QString::fromStdString(program()), list);
    process_->waitForStarted(5000);
}

int DesktopWorld::finish(int timeoutMs)
{
    if (process_ == nullptr || !process_->waitForFinished(timeoutMs))
        return -1000;
    if (process_->exitStatus() != QProcess::NormalExit)
        return -2000;
    // Exit codes arrive as 0 to 255; the cast turns 255 back into -1.
    return static_cast<signed char>(process_->exitCode());
}

HWND DesktopWorld::waitForMainWindow(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (HWND h = FindWindow("DesktopWindow", nullptr))
            return h;
        // The wait doubles as the pause between two looks for the window, and ends the search
        // early if the program ends.
        if (process_ == nullptr || process_->waitForFinished(20))
            return nullptr;
    }
    return nullptr;
}

int DesktopWorld::closeThroughExitDialog(HWND main)
{
    PostMessage(main, WM_CLOSE, 0, 0);
    const std::string caption = Text(1580);
    QElapsedTimer t;
    t.start();
    HWND dialog = nullptr;
    while (dialog == nullptr && t.elapsed() < 10000) {
        dialog = FindWindow(nullptr, caption.c_str());
        if (dialog == nullptr && process_->waitForFinished(20))
            return finish(0);
    }
    if (dialog == nullptr)
        return -1000;
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    return finish();
}

int DesktopWorld::startAnother()
{
    // A process of its own, so process_ still refers to the desktop already running. The answer
    // passed to start() is not repeated here.
    QProcess other;
    other.setProcessEnvironment(environment());
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!prepareProcess(other))
        return -1000;
    other.start(QString::fromStdString(program()), {});
    if (!other.waitForFinished(20000)) {
        other.kill();
        other.waitForFinished(5000);
        return -1000;
    }
    return other.exitStatus() == QProcess::NormalExit ? static_cast<signed char>(other.exitCode()) : -2000;
}

std::vector<std::string> DesktopWorld::boxes() const
{
    std::vector<std::string> out;
    std::ifstream in(root_ + "/boxes.log");
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string DesktopWorld::Text(int id)
{
    // The build's string file, read the way the desktop reads it, on a
    // drive of its own (mapped again each time: tests change the table).
    PdMapDrive(25, PD_BIN_DIR);
    // Drives count from A as 1, so 25 is Y. The file is registered once per test process; if that
    // first try fails, every later call returns an empty text.
    static const bool registered = cvStrings().cvInitStrings("Y:\\CVDSKTOP.CTX", nullptr) == 0;
    if (!registered)
        return {};
    const std::string raw = cvStrings().cvGetStringCopy(id);
    std::string out;
    // The log holds one box per line, so a line break is written as a backslash and an n; the
    // result can then be searched for in boxes().
    for (char c : cvLayoutMessageText(raw.c_str()))
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

void SaveDesktop(DesktopWorld& world, int confirmToExit, const std::function<void(cvFolderIcon& main)>& fill)
{
    ASSERT_FALSE(DesktopWorld::Text(1548).empty()) << "the desktop's string file";
    // Rewrites the INI file, so other switches have to be set after SaveDesktop.
    world.standard();
    world.mkdir("C:\\DESK\\tester");
    // Drive 3 is C:, on the same host directory that PAPERDESK_DRIVES names for the program, so it
    // loads what is saved here.
    PdMapDrive(3, world.host("C:\\").c_str());
    cvGlobal::DeskDir.StTextStr("C:\\DESK\\");
    cvGlobal::UserCode.StTextStr("tester");
    cvDiskIO::MainLocation = cvText();
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    cvFolderIcon* main = cvGlobal::cvGetMainFolder();
    cvDesktopSettingFlags().StConfirmToExit(confirmToExit);
    if (fill)
        fill(*main);
    // EXPECT, not ASSERT, so that the state is reset below even when the save fails.
    EXPECT_EQ(cvDiskIO().cvSaveAll(), 0);
    PdResetDesktopState();
}

// The names in each folder's contents file, by folder number, from
// deskfile's dump of the user's directory.
std::map<int, std::vector<std::string>> DumpedContents(DesktopWorld& world)
{
    const std::string json =
        Output(BuiltProgram("deskfile") + " dump '" + world.host("C:\\DESK\\tester") + "' 2>/dev/null");
    std::map<int, std::vector<std::string>> out;
    // Output that is not valid JSON gives an empty array and so an empty map.
    const QJsonArray files = QJsonDocument::fromJson(QByteArray::fromStdString(json))["folderFiles"].toArray();
    // A folder without entries gets no key; looking it up with [] gives an empty list, which is
    // how a test can compare an emptied folder.
    for (const QJsonValue& file : files)
        for (const QJsonValue& entry : file["entries"].toArray())
            out[file["folder"].toInt()].push_back(entry["record"]["name"].toString().toStdString());
    return out;
}
