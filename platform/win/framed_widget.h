// Qt widgets as windows of the platform: inside a pop-up with caption,
// system menu and frame, drawn like every other window of the program, so
// that they look the same with or without a window manager (a desktop shown
// over VNC has none) and move, close and stack like the others.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/windef.h"

class QWidget;

struct PdFrameOptions {
    // A sizing frame; the widget follows the client area's size.
    bool resizable = false;
    // Runs when the user closes the window (system menu, Alt+F4); without
    // it the window is destroyed.
    std::function<void()> onClose;
};

// Puts content into a new, hidden pop-up owned by owner's top-level window
// (none: unowned), its client area content's size, centred on the screen.
// The window owns content from then on: destroying the window deletes it,
// unless it was taken out with PdUnframeWidget first. 0 when no window
// could be made (content is left as it was).
HWND PdFrameWidget(HWND owner, const char* caption, QWidget& content, PdFrameOptions options = {});

// The control of content after from (before it when !next; null: the
// first) in its tab order that takes the focus by Tab, or null. A frame
// keeps Tab for the platform's own controls, so a Qt widget framed moves the
// focus among its own controls with this.
QWidget* PdNextTabControl(QWidget& content, QWidget* from, bool next = true);

// Takes content out of its frame (hidden, without a parent) and destroys
// the frame.
void PdUnframeWidget(HWND frame, QWidget& content);

// Disables the windows a modal window keeps from input and gives them back
// afterwards; windows that were disabled already stay so. Only owner's
// top-level window when there is one and !wholeProgram, otherwise every
// top-level window of the program.
class PdModalScope {
public:
    PdModalScope(HWND owner, bool wholeProgram);
    ~PdModalScope();
    PdModalScope(const PdModalScope&) = delete;
    PdModalScope& operator=(const PdModalScope&) = delete;

private:
    std::vector<HWND> disabled_;
};

// Runs content as a modal window framed as above: the owner disabled, the
// frame shown and active, the platform's message loop running until
// finished() answers true (checked after every message and whenever a Qt
// widget wakes the loop); then content is taken out of the frame again and
// the window active before gets the activation back. Without a frame the
// widget is shown as a window of its own. closed: as PdFrameOptions::onClose.
void PdRunFramedModal(HWND owner, const char* caption, QWidget& content, const std::function<bool()>& finished,
                      const std::function<void()>& closed, bool wholeProgram = false);
