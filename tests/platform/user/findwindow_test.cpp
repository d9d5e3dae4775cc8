// FindWindow finds a window of another program of the same user and acts
// on it through the proxy handle. The test starts this test program a
// second time as the other program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>

#include "platform/win/window_internal.h"
#include "recorder.h"

namespace {

// Set only in the second program's environment. It carries the class name and also switches Serve
// on, so an ordinary run of the tests skips it.
const char* helperEnv = "PD_FINDWINDOW_HELPER_CLASS";

// The other program: a window of the class named in the environment that
// ends the program with the wParam of the first WM_USER + 5 it gets.
TEST(FindWindowHelper, Serve)
{
    const QByteArray cls = qgetenv(helperEnv);
    if (cls.isEmpty())
        GTEST_SKIP() << "runs only as the second program of FindWindowAcrossPrograms";
    Recorder rec(cls.constData());
    // -1 means no message yet; any wParam from 0 up ends the loop.
    int code = -1;
    rec.hook = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg == WM_USER + 5)
            code = static_cast<int>(wParam);
        return false;
    };
    HWND h = CreateWindow(rec.name(), "Helper", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    PumpUntil([&] { return code >= 0; }, 20000);
    // Read before DestroyWindow, after which the handle no longer names a window.
    const bool shown = IsWindowVisible(h) != 0;
    DestroyWindow(h);
    // _Exit skips the flushing of streams and the test framework's own exit code, so output is
    // flushed by hand and the parent sees exactly this value: 42 in a good run, 99 if the window
    // was never shown.
    std::fflush(nullptr);
    std::_Exit(shown ? code : 99);
}

TEST(FindWindowAcrossPrograms, FindsTheWindowAndForwardsShowAndPost)
{
    QTemporaryDir serviceDir;
    ASSERT_TRUE(serviceDir.isValid());
    QFile::setPermissions(serviceDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Both programs must use the same directory: this one gets it here, the helper through env
    // below.
    qputenv("PD_WINDOW_SERVICE_DIR", serviceDir.path().toUtf8());
    // The process id keeps test runs at the same time from finding each other's helper.
    const std::string cls = "PdRemoteClass" + std::to_string(QCoreApplication::applicationPid());

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(helperEnv, QString::fromStdString(cls));
    env.insert("PD_WINDOW_SERVICE_DIR", serviceDir.path());
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FindWindowHelper.Serve"});
    ASSERT_TRUE(helper.waitForStarted(5000));

    HWND remote = nullptr;
    QElapsedTimer t;
    t.start();
    // A started process has not made its window yet, so the search repeats for up to 15 seconds.
    // waitForFinished serves as a pause of up to 100 ms.
    while (!remote && t.elapsed() < 15000) {
        remote = FindWindow(cls.c_str(), nullptr);
        if (!remote)
            helper.waitForFinished(100);
    }
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(PdIsRemoteWindow(remote));
    EXPECT_TRUE(IsWindow(remote));
    // Class and title must both match, and the helper's title is "Helper".
    EXPECT_EQ(FindWindow(cls.c_str(), "Other title"), nullptr);
    // ShowWindow returns the earlier visibility. This call also makes the window visible, without
    // which the helper would exit with 99.
    EXPECT_TRUE(ShowWindow(remote, SW_SHOWMINIMIZED) == FALSE) << "it was hidden before";
    EXPECT_TRUE(IsIconic(remote));
    SendMessage(remote, WM_SYSCOMMAND, SC_RESTORE, 0);
    // The state may change only after SendMessage has returned, so it is polled for up to 50 x 20
    // ms = 1 second.
    for (int i = 0; i < 50 && IsIconic(remote); ++i)
        helper.waitForFinished(20);
    EXPECT_FALSE(IsIconic(remote)) << "SC_RESTORE reached it";
    EXPECT_TRUE(SetActiveWindow(remote));
    // Had this been delivered, the helper would end with 1 and the exit code check below would
    // fail.
    EXPECT_FALSE(PostMessage(remote, WM_USER + 5, 1, 1234)) << "a pointer-sized lParam does not cross programs";
    EXPECT_FALSE(PostMessage(remote, WM_SETTEXT, 0, 0)) << "only messages without pointers are forwarded";
    EXPECT_TRUE(PostMessage(remote, WM_USER + 5, 42, 0));
    ASSERT_TRUE(helper.waitForFinished(15000));
    EXPECT_EQ(helper.exitCode(), 42) << "the helper got the message and was shown";
    qunsetenv("PD_WINDOW_SERVICE_DIR");
}

} // namespace
