// WinExec and ExitWindows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "recorder.h"

namespace {

TEST(WinExec, RunsProgramsWithoutAShellAndReportsWindowsErrors)
{
    // QTemporaryDir deletes everything the launched programs make when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string marker = (dir.path() + "/made").toStdString();
    const std::string touch = "/usr/bin/touch " + marker;
    // A result above 31 means the program started. It may return before touch has done its work,
    // so the loop below polls for up to 100 x 20 ms = 2 seconds.
    EXPECT_GT(WinExec(touch.c_str(), SW_SHOWNORMAL), 31u);
    for (int i = 0; i < 100 && !QFile::exists(QString::fromStdString(marker)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(marker)));

    // Shell syntax is passed on as words, never run: mkdir makes "a;touch"
    // and "b" as directories, where a shell would make a and then touch b.
    const QString semicolon = dir.path() + "/a;touch", second = dir.path() + "/b";
    // Splitting at spaces gives mkdir two arguments, the paths ending in "a;touch" and "b". This
    // needs a temporary path without spaces.
    const std::string line = "/bin/mkdir " + (dir.path() + "/a;touch " + second).toStdString();
    EXPECT_GT(WinExec(line.c_str(), SW_SHOW), 31u);
    // mkdir makes its arguments in order, so once the second directory exists the first one does
    // too.
    for (int i = 0; i < 100 && !QFileInfo::exists(second); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(QFileInfo(second).isDir());
    EXPECT_TRUE(QFileInfo(semicolon).isDir());
    // A shell would have ended the mkdir command at the semicolon and left a directory named "a".
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/a"));

    EXPECT_EQ(WinExec("", SW_SHOW), 0u);
    EXPECT_EQ(WinExec(nullptr, SW_SHOW), 0u);
    // 2 is the Windows code for a file that was not found.
    EXPECT_EQ(WinExec("no-such-program-pd", SW_SHOW), 2u);
    QFile plain(dir.path() + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The file exists but has no execute permission and no program format, which gives 11, the bad
    // format code, rather than 2.
    EXPECT_EQ(WinExec((dir.path() + "/plain.txt").toStdString().c_str(), SW_SHOW), 11u);
}

// At file level because recordExit is a plain function and cannot capture. -1 means the handler
// was not called, since 0 is the code a successful exit reports.
int exitCode = -1;
void recordExit(int code) { exitCode = code; }

TEST(ExitWindows, AsksEveryWindowAndEndsOnlyWhenAllAgree)
{
    Recorder rec("Session");
    bool refuse = true;
    rec.hook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_QUERYENDSESSION)
            return false;
        result = refuse ? 0 : 1;
        return true;
    };
    HWND a = CreateWindow(rec.name(), "a", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindow(rec.name(), "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    PdSetExitWindowsHandler(recordExit);
    exitCode = -1;
    EXPECT_FALSE(ExitWindows(0, 0));
    EXPECT_EQ(exitCode, -1);
    const int end = rec.indexOf(WM_ENDSESSION);
    ASSERT_GE(end, 0);
    // One refusal is enough to keep the program running, yet WM_ENDSESSION still goes out, with
    // FALSE in wParam to say that the session goes on.
    EXPECT_EQ(rec.log[static_cast<std::size_t>(end)].wParam, static_cast<WPARAM>(FALSE));
    // Drops the refused round, so the counts of 2 below are one message for each of the two
    // windows.
    rec.clear();
    refuse = false;
    EXPECT_TRUE(ExitWindows(0, 0));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(rec.count(WM_QUERYENDSESSION), 2);
    EXPECT_EQ(rec.count(WM_ENDSESSION), 2);
    EXPECT_LT(rec.indexOf(WM_QUERYENDSESSION), rec.indexOf(WM_ENDSESSION));
    PdSetExitWindowsHandler(nullptr);
    DestroyWindow(a);
    DestroyWindow(b);
}

} // namespace
