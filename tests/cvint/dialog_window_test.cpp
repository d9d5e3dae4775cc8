// The DMS's forms on screen: a window of the desktop's own kind (caption,
// system menu, frame) holding the form, modal to the program.
#include "cvint/dialogs.h"
#include "platform/win/user.h"
#include "platform/win/window_internal.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

PdDmsDialog SearchForm()
{
    PdDmsDialog d;
    d.kind = "fulltext";
    d.title = "Full-Text Search";
    d.fields.push_back({"words", "Words:", "fence", 0, false, false, false});
    d.buttons = {{"ok", "OK"}, {"cancel", "Cancel"}};
    return d;
}

// Runs the form with act called once the form is on screen; the form's
// window, its caption and whether another window was disabled are noted.
struct Shown {
    std::string caption;
    bool framed = false, ownerDisabled = false;
    bool fits = false;  // the form fills the client area exactly
};

Shown RunWith(PdDmsDialog& form, HWND other, const std::function<void(QDialog&, HWND)>& act)
{
    Shown seen;
    QTimer::singleShot(0, [&] {
        HWND frame = GetActiveWindow();
        char caption[64] = {};
        GetWindowText(frame, caption, sizeof caption);
        seen.caption = caption;
        seen.ownerDisabled = !IsWindowEnabled(other);
        QDialog* dialog = PdWidgetFromHwnd(frame) ? PdWidgetFromHwnd(frame)->findChild<QDialog*>() : nullptr;
        seen.framed = dialog != nullptr;
        RECT client{};
        GetClientRect(frame, &client);
        seen.fits = dialog && dialog->width() == client.right && dialog->height() == client.bottom && dialog->pos().isNull();
        if (dialog)
            act(*dialog, frame);
        else
            PostMessage(frame, WM_CLOSE, 0, 0);
    });
    cvdlg::run(form);
    return seen;
}

TEST(DmsFormWindow, IsAFramedModalWindowAndEndsByButtonOrByClosing)
{
    HWND desk = CreateWindow("STATIC", "desk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(desk);
    SetActiveWindow(desk);

    PdDmsDialog form = SearchForm();
    const Shown pressed = RunWith(form, desk, [](QDialog& d, HWND) {
        d.findChild<QLineEdit*>()->setText("gate");
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    EXPECT_TRUE(pressed.framed);
    EXPECT_TRUE(pressed.fits);
    EXPECT_EQ(pressed.caption, "Full-Text Search");
    EXPECT_TRUE(pressed.ownerDisabled);
    EXPECT_EQ(form.answer, "ok");
    EXPECT_EQ(form.value("words"), "gate");
    EXPECT_TRUE(IsWindowEnabled(desk));
    EXPECT_EQ(GetActiveWindow(), desk);

    PdDmsDialog closed = SearchForm();
    RunWith(closed, desk, [](QDialog&, HWND frame) { SendMessage(frame, WM_CLOSE, 0, 0); });
    EXPECT_EQ(closed.answer, "") << "closing from the system menu is no button";
    EXPECT_EQ(closed.value("words"), "fence");
    DestroyWindow(desk);
}

// The frame's own windows keep Tab for their controls; in a form it goes
// from field to field, read-only ones too, and back with Shift+Tab.
TEST(DmsFormWindow, TabMovesAmongTheFormsFields)
{
    PdDmsDialog form;
    form.kind = "profile";
    form.title = "Change Profile";
    form.fields.push_back({"dataset", "Dataset:", "MAIN", 0, false, true, false});
    form.fields.push_back({"name", "Name:", "Budget", 0, false, false, false});
    form.buttons = {{"ok", "OK"}, {"cancel", "Cancel"}};
    std::vector<std::string> focused;
    RunWith(form, nullptr, [&](QDialog& d, HWND frame) {
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QKeyEvent e(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(d.focusWidget(), &e);
            auto* edit = qobject_cast<QLineEdit*>(d.focusWidget());
            focused.push_back(edit ? edit->text().toStdString() : "other");
        };
        focused.push_back(qobject_cast<QLineEdit*>(d.focusWidget())->text().toStdString());
        press(Qt::Key_Tab, Qt::NoModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        SendMessage(frame, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(focused, (std::vector<std::string>{"MAIN", "Budget", "MAIN"}));
}

}  // namespace
