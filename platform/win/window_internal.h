// The platform-internal side of windows, for the other parts of the platform
// (standard controls, dialogs, GDI). Programs never include this header.
//
// Model. An HWND is a number naming a WindowRecord; a destroyed window's
// number is never reused, so a stale handle is simply not a window.
// Every window is shown by a Qt widget:
//   - an ordinary window (a class registered with RegisterClass) is a
//     platform widget covering the whole window; inside it sits its client
//     widget (the client rectangle), which is the Qt parent of the window's
//     children. The platform keeps one backing image of the whole window;
//     WM_PAINT/BeginPaint and GetWindowDC draw into it, the widgets only
//     copy it to the screen, and mouse, key, focus, move and size events
//     become queued Windows messages.
//   - a widget window (a class registered with PdRegisterWidgetClass, e.g.
//     the standard controls) is a Qt widget made by the class's factory.
//     The widget paints itself and takes its own mouse input. Its keys go
//     through the queue first: WM_KEYDOWN/WM_KEYUP (and WM_CHAR) reach the
//     window procedure, and the widget gets the key when DefWindowProc
//     does (a program's own WM_KEYDOWN/WM_CHAR work the same way). The
//     platform still does creation, destruction, show/hide, move/size,
//     enable, focus (WM_SETFOCUS/WM_KILLFOCUS reach the window procedure
//     when the widget gains or loses the focus), the window text (kept in
//     the record; WM_SETTEXT/WM_GETTEXT reach the procedure, which may keep
//     the widget in step and then call DefWindowProc), extra bytes and
//     subclassing. Its window procedure is the class's lpfnWndProc.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/user.h"

class QWidget;

// Makes the widget of a widget window. Called inside CreateWindow before
// WM_NCCREATE/WM_CREATE reach the procedure. `parent` is the client widget
// of the window's parent (0 for a top-level window); the widget must be
// made with that Qt parent. The platform sets its geometry, visibility and
// enabled state afterwards and owns it from then on (it deletes it, later,
// when the window is destroyed). Return 0 to make CreateWindow fail.
using PdWidgetFactory = std::function<QWidget*(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)>;

// Registers a class whose windows are widget windows. wc is as for
// RegisterClass (CS_GLOBALCLASS is implied: the class serves every
// instance; lpfnWndProc is required). Returns the atom, 0 on failure.
ATOM PdRegisterWidgetClass(const WNDCLASS& wc, PdWidgetFactory factory);

// The widget of a widget window, or the client widget of an ordinary
// window (where child widgets go); 0 for a non-window.
QWidget* PdWidgetFromHwnd(HWND hwnd);
// The window that a widget shows or lies in (the nearest enclosing one);
// 0 if the widget is none of the platform's.
HWND PdHwndFromWidget(const QWidget* widget);

// Sends WM_COMMAND MAKELONG(control id, code), lParam = control, to the
// control's parent and returns its answer (0 without a parent).
LRESULT PdNotifyParent(HWND control, WORD code);

// While Qt runs a loop of its own (QDialog::exec, QMenu::exec) from inside
// a window procedure, the platform keeps dispatching the queue (posted
// messages, input, WM_PAINT, WM_TIMER) from there, translated but without
// the program's accelerators or dialog keys; WM_QUIT waits for the
// program's loop.
//
// Runs the message loop (GetMessage, TranslateMessage, DispatchMessage,
// with `filter` first: a message it answers TRUE for is taken as handled)
// until `finished` answers TRUE or WM_QUIT arrives (it is then posted
// again for the outer loop). For modal dialogs and boxes. Returns FALSE if
// it stopped on WM_QUIT.
BOOL PdRunModalLoop(const std::function<bool()>& finished, const std::function<BOOL(MSG&)>& filter = {});

// ---- painting ----
// The backing image of an ordinary window (the whole window rectangle,
// origin at its top-left corner) and the client rectangle within it; 0 and
// an empty rectangle for a widget window or a non-window. BeginPaint,
// GetDC and GetWindowDC hand this image to GDI's surface DCs
// (gdi_internal.h); code that draws into it directly calls PdImageChanged
// with the area drawn (window coordinates) to show it.
QImage* PdBackingImage(HWND hwnd);
QRect PdClientRectInWindow(HWND hwnd);
void PdImageChanged(HWND hwnd, const QRect& windowRect);

// ---- finding windows of other programs of the same user ----
// FindWindow looks in this program, then asks the other running programs of
// the same user through per-user local sockets (a directory only the user
// may enter, and the peer's user id is checked on every connection). A
// program answers for its visible and hidden top-level windows. Returns a
// proxy handle or 0. Every program that creates a top-level window serves
// these questions from its message loop.
HWND PdFindWindow(LPCSTR className, LPCSTR windowName, bool includeOtherPrograms);
// TRUE for a proxy handle of a window in another program.
BOOL PdIsRemoteWindow(HWND hwnd);
