/*
 * Finds a dialog's Help button by comparing the captions of its direct children with a shared
 * string, then clicks the first match that is visible and enabled.
 */
#include "core/dialoghelp.h"

#include "core/dtstring.h"
#include "platform/win/dialogs.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

#include <string>

namespace {

constexpr int helpButtonText = 253;

}  // namespace

void cvPressDialogHelp(HWND dialog)
{
    const std::string help = cvStrings().cvGetStringCopy(helpButtonText);
    // An empty help text would match the first usable child without a caption and click it.
    if (help.empty())
        return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[64] = {};
        GetWindowText(child, text, sizeof text);
        if (help == text && IsWindowVisible(child) && IsWindowEnabled(child)) {
            SendMessage(child, BM_CLICK, 0, 0);
            return;
        }
    }
}

void cvInstallDialogHelp() { PdSetDialogHelpHandler(cvPressDialogHelp); }
