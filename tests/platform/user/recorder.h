// A window class whose procedure records every message it gets, for tests
// of message order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/user.h"

struct Recorded {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class Recorder {
public:
    // Registers `className` (unregistering an older one) with `style`.
    explicit Recorder(const char* className, UINT style = 0, int windowExtra = 0);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Recorded> log;
    // Called first for every message; answer true to stop the default
    // handling and return `result`.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)> hook;

    const char* name() const { return name_.c_str(); }
    std::vector<UINT> messages(HWND hwnd = nullptr) const;
    // Position of the first `msg` in the log, -1 if none.
    int indexOf(UINT msg, HWND hwnd = nullptr) const;
    int count(UINT msg, HWND hwnd = nullptr) const;
    void clear() { log.clear(); }

private:
    static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);
    std::string name_;
};

// Runs the message loop until `done` or the timeout (ms) passes; false on
// timeout.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Dispatches everything queued (posted, input, paint) without waiting;
// timers only if due.
void Drain();
