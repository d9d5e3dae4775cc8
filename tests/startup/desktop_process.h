// Starts the real desktop program on a world of its own: a temporary drive
// C: with its Windows directory and INI file, its own window-service
// directory (so that it meets no other desktop) and its own message-box
// log, which stands in for the boxes a user would see.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/windef.h"

class DesktopWorld {
public:
    DesktopWorld();
    ~DesktopWorld();
    DesktopWorld(const DesktopWorld&) = delete;
    DesktopWorld& operator=(const DesktopWorld&) = delete;

    // The host path of a DOS path of drive C: ("C:\WINDOWS\X" -> ".../c/WINDOWS/X").
    std::string host(const std::string& dosPath) const;
    // Writes a file of drive C: (directories made).
    void write(const std::string& dosPath, const std::string& content) const;
    void mkdir(const std::string& dosPath) const;
    // Section [switches] of C:\WINDOWS\CVDSKTOP.INI, key=value lines.
    void switches(const std::string& lines) const;
    // The default world: desk data in C:\DESK, user "tester", the default DMS store.
    void standard() const;

    // Runs the desktop on this X display (":N") instead of off screen.
    void setDisplay(const std::string& display) { display_ = display; }
    // One more environment variable for the programs started.
    void setVariable(const std::string& name, const std::string& value) { variables_[name] = value; }
    // Runs the programs as that operating-system login (we are root) from
    // programDir, which it can reach; the world becomes the login's before
    // each start.
    void setLogin(const std::string& login, const std::string& programDir);
    // The host path of a file below the world's own home directory.
    std::string home(const std::string& relative) const { return root_ + "/" + relative; }

    // Starts the desktop with these arguments; boxes are answered with
    // answer ("yes", "no", ...; empty: the first button).
    void start(const std::vector<std::string>& args = {}, const std::string& answer = {});
    // Waits for the program to end: its exit code, or -1000 when it did not.
    int finish(int timeoutMs = 20000);
    // Waits until the program shows its main window (a remote handle), or null.
    HWND waitForMainWindow(int timeoutMs = 20000);
    // Closes the running desktop through its main window and the exit
    // dialog, which saves: its exit code.
    int closeThroughExitDialog(HWND main);

    // Starts the desktop a second time in the same world and waits for it
    // to end: its exit code (-1000: it did not end).
    int startAnother();

    // The message boxes shown so far: "style\tcaption\ttext" lines.
    std::vector<std::string> boxes() const;
    // The text with that id of the desktop's string file, as a box shows it
    // in the log (paragraphs as "\n\n").
    static std::string Text(int id);

    QProcess& process() { return *process_; }
    QProcessEnvironment environment() const;

private:
    std::string program() const;
    // Runs process as the world's login, if it has one; false (a failure
    // of the test) when it cannot.
    bool prepareProcess(QProcess& process) const;

    QTemporaryDir dir_;
    std::string root_;
    std::string display_;
    std::map<std::string, std::string> variables_;
    std::string login_, programDir_;
    QProcess* process_ = nullptr;
};

class cvFolderIcon;

// Saves a desktop for user "tester" into the world's C:\DESK (which
// standard() configures): the default desktop, with the confirm-to-exit
// setting as given, the main folder filled by fill. The objects are
// deleted again, as after a program that saved and ended.
void SaveDesktop(DesktopWorld& world, int confirmToExit, const std::function<void(cvFolderIcon& main)>& fill = {});

// The names in each folder's contents file, by folder number, from
// deskfile's dump of the world's user "tester".
std::map<int, std::vector<std::string>> DumpedContents(DesktopWorld& world);

// The path of a program of the build.
std::string BuiltProgram(const char* name);

// Makes process start its program as login (we are root): its groups, group
// and user; the environment stays as the process was given it.
void StartAsLogin(QProcess& process, const std::string& login);
