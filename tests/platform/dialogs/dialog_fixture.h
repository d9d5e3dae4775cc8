// A dialog of the sample resources with a procedure that records what
// reaches it.
#pragma once

#include "tests/platform/resources/script_runner.h"

#include "platform/win/dialogs.h"
#include "platform/win/resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pdtest {

struct Command {
    int id;
    int code;
    HWND control;
};

// Carries state both ways: a test puts its handler in extra, and RecordingProc appends what it
// sees for the test to read afterwards.
struct DialogLog {
    std::vector<Command> commands;
    std::vector<std::pair<UINT, WPARAM>> scrolls;  // message, wParam
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> extra;  // answers first when set
    bool initialized = false;
};

inline DialogLog& Log()
{
    // One instance for the whole program, so it outlives a single test and has to be reset by the
    // fixture.
    static DialogLog log;
    return log;
}

inline LRESULT RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DialogLog& log = Log();
    // A nonzero answer ends the handling, so that message is not recorded. On zero the message
    // goes on to the switch, so a handler may react to WM_INITDIALOG and still leave initialized
    // set.
    if (log.extra)
        if (LRESULT r = log.extra(dlg, msg, wParam, lParam))
            return r;
    switch (msg) {
    case WM_INITDIALOG:
        log.initialized = true;
        // TRUE leaves the initial focus to the dialog manager, which the focus test relies on.
        return TRUE;
    case WM_COMMAND:
        log.commands.push_back({LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)),
                                reinterpret_cast<HWND>(lParam)});
        return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL:
        log.scrolls.push_back({msg, wParam});
        return TRUE;
    default:
        return FALSE;
    }
}

// The sample resources, registered once per test.
class SampleResources : public testing::Test {
protected:
    void SetUp() override
    {
        // Also drops a handler left in extra, which could refer to another test's state.
        Log() = DialogLog{};
        PdClearResources();
        RcRun run = RunResourceCompiler(DialogFixture("sample.rc"));
        ASSERT_EQ(run.status, 0) << run.messages;
        ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
        RegisterSwatchClass();
    }
    void TearDown() override
    {
        // A test may have destroyed the dialog already. Destruction comes before the log is reset,
        // so messages sent on the way out still meet the test's handler.
        if (dlg && IsWindow(dlg))
            DestroyWindow(dlg);
        Log() = DialogLog{};
        PdClearResources();
    }

    // The custom control class the sample dialog names.
    static void RegisterSwatchClass()
    {
        WNDCLASS wc;
        // The class stays registered between tests, and registering it a second time would fail
        // the assertion below.
        if (GetClassInfo(nullptr, "SampleSwatch", &wc))
            return;
        wc = WNDCLASS{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "SampleSwatch";
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    HWND OpenSample()
    {
        // A modeless dialog, so the call returns at once. Keeping the handle in dlg is what lets
        // TearDown destroy it.
        dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), nullptr, RecordingProc, 0);
        return dlg;
    }

    std::vector<Command> CommandsFrom(int id) const
    {
        std::vector<Command> out;
        for (const Command& c : Log().commands)
            if (c.id == id)
                out.push_back(c);
        return out;
    }

    HWND dlg = nullptr;
};

} // namespace pdtest
