// The Qt widgets that show an ordinary window: the frame widget covers the
// whole window rectangle and shows the non-client area, the client widget
// the client rectangle. Both copy the window's backing image and turn Qt
// input into queued Windows messages.
#pragma once

#include <QWidget>

#include "platform/win/windef.h"

namespace pdwin {

// A widget that shows part of a window (its frame, or its client area): it
// turns Qt input over it into queued Windows messages for the window.
class WindowPartWidget : public QWidget {
public:
    HWND hwnd() const { return hwnd_; }

protected:
    WindowPartWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags = {});
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    HWND hwnd_;
};

class FrameWidget : public WindowPartWidget {
    Q_OBJECT
public:
    FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
    // Set while the platform itself moves the widget, so that the move is
    // not reported back as one made by the window manager.
    bool placing = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
};

class ClientWidget : public WindowPartWidget {
    Q_OBJECT
public:
    ClientWidget(HWND hwnd, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Input from Qt, turned into Windows messages for the right window.
enum class MouseAction { Press, Release, Move };
void MouseInput(HWND widgetWindow, MouseAction action, Qt::MouseButton button, QPoint screenPos,
                Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
void KeyInput(HWND widgetWindow, const class QKeyEvent& event, bool down);
void WheelInput(HWND widgetWindow, const class QWheelEvent& event);

// Watches a widget window's widget for focus changes.
void WatchWidgetWindow(HWND hwnd, QWidget* widget);

} // namespace pdwin
