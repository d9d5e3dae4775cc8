/*
 * Registers a window class whose procedure writes each message to the log of the active Recorder,
 * then lets the hook answer it or passes it to the default procedure. The active Recorder is a
 * single shared pointer, so the newest one gets the messages. PumpUntil and Drain run the queue
 * that feeds it.
 */
#include "recorder.h"

#include <QElapsedTimer>

#include "platform/win/window_internal.h"

namespace {
Recorder*& active()
{
    static Recorder* r = nullptr;
    return r;
}
} // namespace

Recorder::Recorder(const char* className, UINT style, int windowExtra) : name_(className)
{
    // A class of this name left by an earlier test would make RegisterClass fail.
    UnregisterClass(className, nullptr);
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = Proc;
    wc.cbWndExtra = windowExtra;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = className;
    RegisterClass(&wc);
    active() = this;
}

Recorder::~Recorder()
{
    active() = nullptr;
}

LRESULT Recorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Recorder* r = active();
    if (!r)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Logged before the hook runs, so messages sent from inside the hook come after the one that
    // caused them.
    r->log.push_back({hwnd, msg, wParam, lParam});
    LRESULT result = 0;
    if (r->hook && r->hook(hwnd, msg, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::vector<UINT> Recorder::messages(HWND hwnd) const
{
    std::vector<UINT> out;
    for (const Recorded& m : log)
        if (!hwnd || m.hwnd == hwnd)
            out.push_back(m.msg);
    return out;
}

int Recorder::indexOf(UINT msg, HWND hwnd) const
{
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].msg == msg && (!hwnd || log[i].hwnd == hwnd))
            return static_cast<int>(i);
    return -1;
}

int Recorder::count(UINT msg, HWND hwnd) const
{
    int n = 0;
    for (const Recorded& m : log)
        n += (m.msg == msg && (!hwnd || m.hwnd == hwnd)) ? 1 : 0;
    return n;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // GetMessage blocks on an empty queue. This timer wakes it every 20 ms so that `done` and the
    // timeout are checked again.
    const UINT_PTR guard = SetTimer(nullptr, 0, 20, nullptr);
    MSG msg;
    bool ok = true;
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            ok = false;
            break;
        }
        if (!GetMessage(&msg, nullptr, 0, 0))
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, guard);
    return ok;
}

void Drain()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
