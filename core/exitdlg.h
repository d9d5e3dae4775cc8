// cvExitDesktopDialog: asks before the desktop ends (and, as the shell,
// before Windows ends), with a check box for saving the desktop first.
#pragma once

#include "platform/owl/dialog.h"

#include <cstdint>

class cvExitDesktopDialog : public TDialog {
public:
    static constexpr int saveSettingsBox = 101;
    static constexpr int questionText = 102;

    cvExitDesktopDialog(TWindow* parent, int shell, TApplication* module = nullptr);

    // Caption and texts from the string file; centred.
    void SetupWindow() override;
    // Saves the desktop when "Save Settings" is checked, then ends with 1.
    void Ok(TMessage& msg) override;

private:
    std::int16_t shell;
};
