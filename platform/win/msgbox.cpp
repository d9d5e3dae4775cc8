#include "platform/win/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/win/classic_look.h"
#include "platform/win/user.h"
#include "platform/win/window_internal.h"
#include "platform/win/wndrecord.h"

namespace {

PdMessageBoxHandler& handler()
{
    static PdMessageBoxHandler h;
    return h;
}

struct BoxButton {
    int id;
    const char* label;
};

// The buttons of each MB_ type, left to right.
std::vector<BoxButton> buttonsFor(UINT type)
{
    switch (type) {
    case MB_OK: return {{IDOK, "OK"}};
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {};
    }
}

QMessageBox::Icon iconFor(UINT style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Disables the windows a box of this mode keeps from input and gives them
// back afterwards; windows that were disabled already stay so.
class ModalScope {
public:
    ModalScope(HWND owner, UINT style)
    {
        std::vector<HWND> targets;
        if ((style & MB_MODEMASK) == MB_APPLMODAL && owner)
            targets.push_back(pdwin::TopLevelOf(owner));
        else
            targets = pdwin::TopLevelOrder();
        for (HWND h : targets)
            if (IsWindow(h) && IsWindowEnabled(h)) {
                EnableWindow(h, FALSE);
                disabled_.push_back(h);
            }
    }
    ~ModalScope()
    {
        for (HWND h : disabled_)
            if (IsWindow(h))
                EnableWindow(h, TRUE);
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    std::vector<HWND> disabled_;
};

// The box's own window: a platform pop-up with caption, system menu and
// dialog frame, so that it looks like the windows around it; the Qt box
// lives in its client area. Closing it from the system menu counts as the
// escape button.
constexpr char kFrameClass[] = "PdMessageBoxFrame";

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE) {
        if (auto* closed = reinterpret_cast<bool*>(GetWindowLongPtr(hwnd, GWL_USERDATA)))
            *closed = true;
        pdwin::WakeLoop();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeFrame(HWND owner, const char* caption, QSize client, bool* closed)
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
    HWND frame = CreateWindow(kFrameClass, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, 0, 0,
                              client.width(), client.height(), owner ? pdwin::TopLevelOf(owner) : nullptr, nullptr,
                              nullptr, nullptr);
    if (!frame)
        return nullptr;
    SetWindowLongPtr(frame, GWL_USERDATA, reinterpret_cast<LONG_PTR>(closed));
    RECT outer, inner;
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &inner);
    const int w = client.width() + (outer.right - outer.left) - inner.right;
    const int h = client.height() + (outer.bottom - outer.top) - inner.bottom;
    MoveWindow(frame, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, FALSE);
    return frame;
}

} // namespace

PdMessageBoxHandler PdSetMessageBoxHandler(PdMessageBoxHandler h)
{
    return std::exchange(handler(), std::move(h));
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "Error";
    const std::vector<BoxButton> buttons = buttonsFor(style & MB_TYPEMASK);
    if (buttons.empty())
        return 0;
    if (handler())
        return handler()(owner, shownText, shownCaption, style);

    PdUseClassicLook();
    HWND active = GetActiveWindow();

    QMessageBox box(iconFor(style), QString::fromLatin1(shownCaption), QString::fromLatin1(shownText),
                    QMessageBox::NoButton);
    if (style & MB_SYSTEMMODAL)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<std::pair<QAbstractButton*, int>> ids;
    bool hasCancel = false;
    for (const BoxButton& b : buttons) {
        QString label = QString::fromLatin1(b.label);
        auto* button = box.addButton(label, QMessageBox::ActionRole);
        ids.emplace_back(button, b.id);
        hasCancel = hasCancel || b.id == IDCANCEL;
    }
    const std::size_t defaultIndex = ((style & MB_DEFMASK) >> 8);
    if (defaultIndex < ids.size())
        box.setDefaultButton(static_cast<QPushButton*>(ids[defaultIndex].first));
    const bool escapeAllowed = hasCancel || buttons.size() == 1;
    if (escapeAllowed) {
        const int escapeId = hasCancel ? IDCANCEL : IDOK;
        for (auto& [button, id] : ids)
            if (id == escapeId)
                box.setEscapeButton(button);
    }

    int answer = 0;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton* clicked) {
        for (auto& [button, id] : ids)
            if (button == clicked)
                answer = id;
        pdwin::WakeLoop();
    });
    QObject::connect(&box, &QDialog::finished, [] { pdwin::WakeLoop(); });
    ModalScope scope(owner, style);
    bool closed = false;
    HWND frame = MakeFrame(owner, shownCaption, box.sizeHint(), &closed);
    if (frame) {
        box.setParent(PdWidgetFromHwnd(frame), Qt::Widget);
        box.move(0, 0);
        box.resize(box.sizeHint());
        box.show();
        ShowWindow(frame, SW_SHOW);
        // The box takes the keyboard, so that Enter and Esc answer it.
        SetActiveWindow(frame);
    } else {
        box.setWindowModality(Qt::NonModal);
        box.show();
        box.raise();
        box.activateWindow();
    }
    if (QAbstractButton* b = box.defaultButton() ? box.defaultButton() : ids.front().first)
        b->setFocus();
    // A box without a way to say no cannot be closed; it comes back.
    PdRunModalLoop([&] {
        if (answer == 0 && (closed || !box.isVisible())) {
            closed = false;
            if (escapeAllowed)
                return true;
            box.show();
        }
        return answer != 0;
    });
    if (answer == 0)
        answer = hasCancel ? IDCANCEL : IDOK;
    box.hide();
    if (frame) {
        box.setParent(nullptr);
        DestroyWindow(frame);
    }
    if (IsWindow(active))
        SetActiveWindow(active);
    return answer;
}
