// A top-level window that records the private messages it receives, standing
// in for the folder windows the objects talk to.
#pragma once

#include "platform/win/user.h"

#include <map>
#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindow {
public:
    RecordingWindow()
    {
        // A static initialised by a lambda registers the window class once per process, however
        // many recorders are made.
        static const bool registered = [] {
            WNDCLASS wc;
            wc.lpfnWndProc = Procedure;
            wc.lpszClassName = "KindsRecorder";
            return RegisterClass(&wc) != 0;
        }();
        (void)registered;
        hwnd = CreateWindow("KindsRecorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
        // Messages sent during CreateWindow arrive before this entry exists and go to the default
        // procedure.
        Windows()[hwnd] = this;
    }
    ~RecordingWindow()
    {
        // The entry goes first, so messages sent while the window is being destroyed find no
        // recorder.
        Windows().erase(hwnd);
        DestroyWindow(hwnd);
    }
    // The map holds the address of the recorder, so it must not be copied.
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND hwnd = nullptr;
    std::vector<RecordedMessage> received;

private:
    static std::map<HWND, RecordingWindow*>& Windows()
    {
        static std::map<HWND, RecordingWindow*> windows;
        return windows;
    }
    static LRESULT CALLBACK Procedure(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        const auto found = Windows().find(h);
        // Only messages from WM_USER upwards are recorded and answered with 0. System messages
        // take the default path, which keeps counts in the tests exact.
        if (msg >= WM_USER && found != Windows().end()) {
            found->second->received.push_back({msg, wParam, lParam});
            return 0;
        }
        return DefWindowProc(h, msg, wParam, lParam);
    }
};
