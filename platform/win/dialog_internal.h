// The state the dialog manager keeps for each dialog (platform-internal).
#pragma once

#include "platform/win/dialogs.h"

#include <QChar>

namespace pdwin {

struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;     // made from the template, freed with the dialog
    bool ownsFont = false;
    int baseX = 8, baseY = 16;  // dialog base units in pixels
    int defaultId = IDOK;
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND lastFocus = nullptr;
};

// The state of a dialog made by CreateDialog/DialogBox; null otherwise.
DialogState* StateOf(HWND dlg);

// The dialog a control belongs to: its nearest ancestor that is a dialog.
HWND DialogOf(HWND control);

// Moves the focus to ctl the way the dialog manager does: an edit that
// takes the whole selection gets its text selected.
void FocusControl(HWND dlg, HWND ctl);

// The keyboard rules of dialogs for a key pressed in ctl (vk: VK_TAB,
// VK_RETURN, VK_ESCAPE or an arrow; shift for Shift+Tab). True when the
// dialog manager used the key.
bool DialogKey(HWND dlg, HWND ctl, int vk, bool shift);
// A mnemonic letter typed in ctl (alt: with the Alt key). True when a
// control of the dialog answered to it.
bool DialogMnemonic(HWND dlg, HWND ctl, QChar letter, bool alt);

} // namespace pdwin
