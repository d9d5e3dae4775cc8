/*
 * Shows a modal message box built on QMessageBox and returns the ID of the chosen button, or
 * passes the request to a handler if one is set. The style word is split by masks into button set,
 * icon, default button and modality. The box is put in a window frame where possible and otherwise
 * shown as a plain Qt window. A modal loop then runs until a click stores an answer or the box is
 * closed in a way that counts as one.
 */
#include "platform/win/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/win/classic_look.h"
#include "platform/win/framed_widget.h"
#include "platform/win/user.h"
#include "platform/win/window_internal.h"
#include "platform/win/wndrecord.h"

namespace {

PdMessageBoxHandler& handler()
{
    // Returned by reference, so that setting a handler and calling it work on the same object.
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
    // The empty list marks an unknown type, for which MessageBox returns 0.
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
    // Tested before the handler, so an unknown type gives 0 even when a handler is set.
    if (buttons.empty())
        return 0;
    if (handler())
        return handler()(owner, shownText, shownCaption, style);

    PdUseClassicLook();
    // Noted before the box takes the activation, to be given back at the end.
    HWND active = GetActiveWindow();

    QMessageBox box(iconFor(style), QString::fromLatin1(shownCaption), QString::fromLatin1(shownText),
                    QMessageBox::NoButton);
    if (style & MB_SYSTEMMODAL)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<std::pair<QAbstractButton*, int>> ids;
    bool hasCancel = false;
    for (const BoxButton& b : buttons) {
        QString label = QString::fromLatin1(b.label);
        // ActionRole carries no accept or reject meaning for Qt; the ids list turns a button into
        // its answer.
        auto* button = box.addButton(label, QMessageBox::ActionRole);
        ids.emplace_back(button, b.id);
        hasCancel = hasCancel || b.id == IDCANCEL;
    }
    // MB_DEFBUTTON2 is 0x0100, which shifts down to index 1, the second button. An index past the
    // last button sets no default, and the first button gets the focus below.
    const std::size_t defaultIndex = ((style & MB_DEFMASK) >> 8);
    if (defaultIndex < ids.size())
        box.setDefaultButton(static_cast<QPushButton*>(ids[defaultIndex].first));
    // Abort/Retry/Ignore and Yes/No have neither a Cancel nor a lone button, so they must be
    // answered by a click.
    const bool escapeAllowed = hasCancel || buttons.size() == 1;
    if (escapeAllowed) {
        const int escapeId = hasCancel ? IDCANCEL : IDOK;
        for (auto& [button, id] : ids)
            if (id == escapeId)
                box.setEscapeButton(button);
    }

    // 0 means not answered yet, which works because the button IDs start at 1.
    int answer = 0;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton* clicked) {
        for (auto& [button, id] : ids)
            if (button == clicked)
                answer = id;
        pdwin::WakeLoop();
    });
    // The box can also finish without a button click; the loop is woken then too, to test its
    // condition again.
    QObject::connect(&box, &QDialog::finished, [] { pdwin::WakeLoop(); });
    // Task modal and system modal both pass true here; the scope lasts until the function returns.
    PdModalScope scope(owner, (style & MB_MODEMASK) != MB_APPLMODAL);
    // Closing the box's window from its system menu counts as the escape button.
    bool closed = false;
    box.resize(box.sizeHint());
    HWND frame = PdFrameWidget(owner, shownCaption, box, {false, [&closed] { closed = true; }});
    if (frame) {
        ShowWindow(frame, SW_SHOW);
        // The box takes the keyboard, so that Enter and Esc answer it.
        SetActiveWindow(frame);
    } else {
        // Qt's own modality stays off here, as the modal scope above is already in force.
        box.setWindowModality(Qt::NonModal);
        box.show();
        box.raise();
        box.activateWindow();
    }
    if (QAbstractButton* b = box.defaultButton() ? box.defaultButton() : ids.front().first)
        b->setFocus();
    // A box without a way to say no cannot be closed; it comes back.
    PdRunModalLoop([&] {
        // Closing a Yes/No box clears the flag, shows the box again and goes on waiting; clearing
        // it keeps one close from being counted twice.
        if (answer == 0 && (closed || !box.isVisible())) {
            closed = false;
            if (escapeAllowed)
                return true;
            box.show();
        }
        return answer != 0;
    });
    // The box was closed without a click: MB_OKCANCEL gives IDCANCEL, MB_OK gives IDOK.
    if (answer == 0)
        answer = hasCancel ? IDCANCEL : IDOK;
    if (frame)
        PdUnframeWidget(frame, box);
    else
        box.hide();
    // The window may have been destroyed by messages handled while the box was up.
    if (IsWindow(active))
        SetActiveWindow(active);
    return answer;
}
