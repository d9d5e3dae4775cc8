/*
 * Puts Qt widgets into pop-up windows of the platform and runs them as modal ones. PdFrameWidget
 * hangs a FrameData on the new window's GWL_USERDATA, where FrameProc finds it for each message
 * and deletes it on WM_DESTROY. PdRunFramedModal joins the parts: a PdModalScope keeps other
 * windows disabled, the widget is framed and focused, the loop runs until finished() is true, and
 * the widget leaves its frame before the window is destroyed.
 */
#include "platform/win/framed_widget.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "platform/win/user.h"
#include "platform/win/window_internal.h"
#include "platform/win/wndrecord.h"

namespace {

constexpr char kFrameClass[] = "PdWidgetFrame";

struct FrameData {
    QWidget* content;
    PdFrameOptions options;
};

FrameData* DataOf(HWND hwnd) { return reinterpret_cast<FrameData*>(GetWindowLongPtr(hwnd, GWL_USERDATA)); }

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that come before PdFrameWidget has stored the data, and again once
    // WM_DESTROY has cleared it, so the cases below test it before reading it.
    FrameData* data = DataOf(hwnd);
    switch (msg) {
    case WM_CLOSE:
        // With a callback the close ends here and the window stays until other code takes it down;
        // WakeLoop lets a modal loop ask finished() again. Without one the message goes on to
        // DefWindowProc.
        if (data && data->options.onClose) {
            data->options.onClose();
            pdwin::WakeLoop();
            return 0;
        }
        break;
    case WM_SIZE:
        if (data && data->content && data->options.resizable)
            data->content->resize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        // Cleared before the delete, so that a later message to this window finds null and not a
        // dangling pointer.
        SetWindowLongPtr(hwnd, GWL_USERDATA, 0);
        delete data;
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Wakes the modal loop when its widget hides itself (a dialog that ended
// through one of its buttons), so that the loop sees it finished.
class WakeOnHide : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            pdwin::WakeLoop();
        return false;
    }
};

// The control that had the focus, else the first, as Qt gives a window of
// its own on activation.
void FocusFirstControl(QWidget& content)
{
    if (QWidget* w = content.focusWidget() ? content.focusWidget() : PdNextTabControl(content, nullptr))
        w->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace

QWidget* PdNextTabControl(QWidget& content, QWidget* from, bool next)
{
    QWidget* start = from ? from : &content;
    const auto step = [next](QWidget* w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
    // The focus chain is a ring that can hold widgets outside content, so the walk ends when it is
    // back at start. A given from is never returned itself: if it is the only control, the result
    // is null.
    for (QWidget* w = step(start); w && w != start; w = step(w))
        if (w != &content && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&content) &&
            content.isAncestorOf(w))
            return w;
    return nullptr;
}

HWND PdFrameWidget(HWND owner, const char* caption, QWidget& content, PdFrameOptions options)
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = kFrameClass;
        return RegisterClass(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // A widget laid out by Qt is never smaller than its layout allows; the
    // layout's sizes are final once it is polished and activated.
    content.ensurePolished();
    if (QLayout* layout = content.layout())
        layout->activate();
    // A widget without a size takes its size hint, then each side grows to the minimums: 200x100
    // with a minimum hint of 240x80 becomes 240x100.
    const QSize client = (content.size().isEmpty() ? content.sizeHint() : content.size())
                             .expandedTo(content.minimumSizeHint())
                             .expandedTo(content.minimumSize());
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | (options.resizable ? WS_THICKFRAME : WS_DLGFRAME);
    HWND frame = CreateWindow(kFrameClass, caption, style, 0, 0, client.width(), client.height(),
                              owner ? pdwin::TopLevelOf(owner) : nullptr, nullptr, nullptr, nullptr);
    if (!frame)
        return nullptr;
    RECT outer, inner;
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &inner);
    // CreateWindow took the client size as the outer size, so the frame's share is added now: a
    // client 300 wide in a window 300 wide outside and 292 inside gives 300 + 300 - 292 = 308.
    const int w = client.width() + (outer.right - outer.left) - inner.right;
    const int h = client.height() + (outer.bottom - outer.top) - inner.bottom;
    content.setParent(PdWidgetFromHwnd(frame), Qt::Widget);
    content.move(0, 0);
    content.resize(client);
    content.show();
    SetWindowLongPtr(frame, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new FrameData{&content, std::move(options)}));
    MoveWindow(frame, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, FALSE);
    return frame;
}

void PdUnframeWidget(HWND frame, QWidget& content)
{
    content.hide();
    if (FrameData* data = DataOf(frame))
        data->content = nullptr;
    // Has to come before DestroyWindow: a widget that still had the frame's widget as its parent
    // would be deleted along with it.
    content.setParent(nullptr);
    DestroyWindow(frame);
}

PdModalScope::PdModalScope(HWND owner, bool wholeProgram)
{
    std::vector<HWND> targets;
    if (owner && !wholeProgram)
        targets.push_back(pdwin::TopLevelOf(owner));
    else
        targets = pdwin::TopLevelOrder();
    for (HWND h : targets)
        if (IsWindow(h) && IsWindowEnabled(h)) {
            // Only windows enabled at this moment are remembered, so the inner of two nested
            // scopes does not enable what the outer one disabled.
            EnableWindow(h, FALSE);
            disabled_.push_back(h);
        }
}

PdModalScope::~PdModalScope()
{
    for (HWND h : disabled_)
        if (IsWindow(h))
            EnableWindow(h, TRUE);
}

void PdRunFramedModal(HWND owner, const char* caption, QWidget& content, const std::function<bool()>& finished,
                      const std::function<void()>& closed, bool wholeProgram)
{
    const HWND active = GetActiveWindow();
    PdModalScope scope(owner, wholeProgram);
    WakeOnHide wake;
    content.installEventFilter(&wake);
    HWND frame = PdFrameWidget(owner, caption, content, {false, closed});
    if (frame) {
        ShowWindow(frame, SW_SHOW);
        // The widget takes the keyboard, so that typing, Enter and Esc reach it.
        SetActiveWindow(frame);
        FocusFirstControl(content);
    } else {
        content.setWindowModality(Qt::NonModal);
        content.show();
        content.raise();
        content.activateWindow();
    }
    PdRunModalLoop(finished);
    content.removeEventFilter(&wake);
    if (frame)
        PdUnframeWidget(frame, content);
    else
        content.hide();
    if (IsWindow(active))
        SetActiveWindow(active);
}
