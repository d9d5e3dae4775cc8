// Drives modal dialogs from inside their own message loops: each step acts
// on the dialog that is on top (the visible, enabled one) when it runs;
// a step that opens another modal dialog blocks, and the next step acts on
// that one. A dialog the steps leave open when they run out is ended with
// leftOpen, so that a wrong test fails instead of hanging.
#pragma once

#include "platform/owl/dialog.h"
#include "platform/win/dialogs.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <deque>
#include <functional>
#include <vector>

class DialogDriver {
public:
    static constexpr int leftOpen = 99;
    using Step = std::function<void(HWND)>;

    DialogDriver() { current() = this; }
    ~DialogDriver()
    {
        if (timer)
            KillTimer(nullptr, timer);
        current() = nullptr;
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    DialogDriver& Then(Step step)
    {
        steps.push_back(std::move(step));
        if (!timer)
            timer = SetTimer(nullptr, 0, 1, Tick);
        return *this;
    }

    // Helpers for steps.
    static void Click(HWND dialog, int id)
    {
        SendMessage(dialog, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Notify(HWND dialog, int id, WORD code)
    {
        SendMessage(dialog, WM_COMMAND, MAKELONG(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Type(HWND dialog, int id, const char* text)
    {
        SetDlgItemText(dialog, id, text);
        Notify(dialog, id, EN_CHANGE);
    }
    // Types into an edit and moves the focus away from it.
    static void TypeAndLeave(HWND dialog, int id, const char* text)
    {
        Type(dialog, id, text);
        Notify(dialog, id, EN_KILLFOCUS);
    }
    static void SelectInList(HWND dialog, int id, int index, bool combo)
    {
        SendDlgItemMessage(dialog, id, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Notify(dialog, id, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
    }
    static std::string Text(HWND dialog, int id)
    {
        char text[512] = {};
        if (id == 0)
            GetWindowText(dialog, text, sizeof text);
        else
            GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

private:
    static DialogDriver*& current()
    {
        static DialogDriver* driver = nullptr;
        return driver;
    }

    static HWND TopDialog()
    {
        HWND found = nullptr;
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                if (IsWindowVisible(h) && IsWindowEnabled(h) && dynamic_cast<TDialog*>(TWindow::FromHandle(h)))
                    *reinterpret_cast<HWND*>(p) = h;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // No dialog to act on for this long: the test is stuck (a dialog left
    // disabled, a box nobody answers); it fails, naming the windows, and its
    // dialogs are ended instead of waiting for the test runner's timeout.
    static constexpr auto stuckAfter = std::chrono::seconds(30);

    static void GiveUp()
    {
        std::string windows;
        std::vector<TDialog*> dialogs;
        std::pair<std::string*, std::vector<TDialog*>*> out{&windows, &dialogs};
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                char text[128] = {};
                GetWindowText(h, text, sizeof text);
                auto& [names, found] = *reinterpret_cast<std::pair<std::string*, std::vector<TDialog*>*>*>(p);
                *names += std::string(" [") + text + (IsWindowVisible(h) ? " visible" : "") +
                          (IsWindowEnabled(h) ? " enabled" : "") + "]";
                if (auto* d = dynamic_cast<TDialog*>(TWindow::FromHandle(h)))
                    found->push_back(d);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&out));
        ADD_FAILURE() << "no dialog to act on; windows:" << windows;
        for (TDialog* d : dialogs)
            d->ShutDownWindow(leftOpen);
    }

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogDriver* self = current();
        if (!self)
            return;
        HWND top = TopDialog();
        if (!top || std::find(self->acting.begin(), self->acting.end(), top) != self->acting.end()) {
            if (!top && !self->steps.empty() && std::chrono::steady_clock::now() - self->lastStep > stuckAfter) {
                self->lastStep = std::chrono::steady_clock::now();
                GiveUp();
            }
            return;
        }
        self->lastStep = std::chrono::steady_clock::now();
        if (self->steps.empty()) {
            if (++self->idleTicks > 200)
                if (auto* dialog = dynamic_cast<TDialog*>(TWindow::FromHandle(top)))
                    dialog->ShutDownWindow(leftOpen);
            return;
        }
        self->idleTicks = 0;
        Step step = std::move(self->steps.front());
        self->steps.pop_front();
        self->acting.push_back(top);
        step(top);
        self->acting.pop_back();
    }

    std::deque<Step> steps;
    std::vector<HWND> acting;
    UINT_PTR timer = 0;
    int idleTicks = 0;
    std::chrono::steady_clock::time_point lastStep = std::chrono::steady_clock::now();
};
