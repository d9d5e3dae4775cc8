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

#include <algorithm>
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

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogDriver* self = current();
        if (!self)
            return;
        HWND top = TopDialog();
        if (!top || std::find(self->acting.begin(), self->acting.end(), top) != self->acting.end())
            return;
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
};
