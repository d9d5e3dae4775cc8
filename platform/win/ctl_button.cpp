// The "BUTTON" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
#include "platform/win/control_internal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace pdwin {

namespace {

// The button kinds are numbers packed in the low bits of the style, not separate flags, so they
// are masked out here and then compared with ==. BS_AUTOCHECKBOX (3), for example, contains the
// bits of BS_CHECKBOX (2), and a plain & test would confuse the two.
DWORD KindOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckKind(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool IsRadioKind(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsAutoKind(DWORD kind) { return kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON; }

// Unchecks the other radio buttons of button's group: the siblings between
// the nearest WS_GROUP control at or before it and the next WS_GROUP one.
void UncheckGroupOf(HWND button)
{
    HWND parent = GetParent(button);
    if (!parent)
        return;
    HWND start = button;
    // Walks back to the head of the group. With A (WS_GROUP), B, C, D (WS_GROUP) and C as the
    // button, start ends at A and the loop below visits A, B and C, then stops at D. Without a
    // WS_GROUP control before it, the first sibling is the head.
    while (!(StyleOf(start) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    for (HWND w = start; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The head usually carries WS_GROUP itself, so it must not end the walk.
        if (w != start && (StyleOf(w) & WS_GROUP))
            break;
        // BM_SETCHECK changes the mark without a click, so the siblings send no BN_CLICKED and do
        // not come back into this function.
        if (w != button && IsRadioKind(KindOf(StyleOf(w))))
            SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Check boxes and radio buttons change their state only when they are
// automatic; the others leave it to the owner, who answers BN_CLICKED.
template <typename Base>
class StateButton : public Base {
public:
    StateButton(HWND h, QWidget* parent) : Base(parent), hwnd(h) {}

protected:
    // Qt calls this during a click, before it emits clicked. An automatic button therefore already
    // has its new state when the owner receives BN_CLICKED and asks for it with BM_GETCHECK.
    void nextCheckState() override
    {
        // Read from the window at each click, because BM_SETSTYLE can change the kind after the
        // widget was made.
        DWORD kind = KindOf(StyleOf(hwnd));
        if (!IsAutoKind(kind))
            return;
        if (kind == BS_AUTORADIOBUTTON) {
            // Clicking a radio button that is already set leaves it set. The rest of the group is
            // cleared by hand, since MakeButton turns off Qt's own exclusivity.
            this->setChecked(true);
            UncheckGroupOf(hwnd);
        } else {
            Base::nextCheckState();
        }
    }
    void paintEvent(QPaintEvent* e) override
    {
        // Must come before the base class paints, or the colours could not affect this paint.
        ApplyColours(this, hwnd, WM_CTLCOLORBTN);
        Base::paintEvent(e);
    }
    HWND hwnd;
};

class CheckButton : public StateButton<QCheckBox> {
public:
    using StateButton::StateButton;
};
class RadioButton : public StateButton<QRadioButton> {
public:
    using StateButton::StateButton;
};

class PushButton : public QPushButton {
public:
    PushButton(HWND h, QWidget* parent) : QPushButton(parent), hwnd(h) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ApplyColours(this, hwnd, WM_CTLCOLORBTN);
        QPushButton::paintEvent(e);
    }
    HWND hwnd;
};

class GroupBox : public QGroupBox {
public:
    GroupBox(HWND h, QWidget* parent) : QGroupBox(parent), hwnd(h)
    {
        // In a dialog the controls inside the frame are siblings of the group box, not its
        // children. Letting mouse events through keeps the frame from swallowing clicks meant for
        // them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ApplyColours(this, hwnd, WM_CTLCOLORBTN);
        QGroupBox::paintEvent(e);
    }
    HWND hwnd;
};

// An owner-drawn button: the owner paints every state with WM_DRAWITEM.
class OwnerDrawButton : public QAbstractButton {
public:
    OwnerDrawButton(HWND h, QWidget* parent) : QAbstractButton(parent), hwnd(h) {}

protected:
    // The owner draws into an off-screen image, which is then copied to the widget in one step.
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so whatever the owner leaves unpainted would show as
        // garbage without this fill.
        image.fill(palette().color(QPalette::Button));
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_DRAWENTIRE;
        // The flags combine: a pressed, enabled button with the focus gives ODS_SELECTED |
        // ODS_FOCUS.
        item.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        item.rcItem = RECT{0, 0, width(), height()};
        OwnerDraw(hwnd, image, item);
        QPainter(this).drawImage(0, 0, image);
    }
    HWND hwnd;
};

// Picks the widget from the kind in the creation style; a kind not tested for becomes a push
// button. The widget type then stays as it is, even if BM_SETSTYLE changes the kind later.
QWidget* MakeButton(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)
{
    DWORD kind = KindOf(cs.style);
    QString text = FromAnsi(cs.lpszName);
    QAbstractButton* button = nullptr;
    // QGroupBox is not a QAbstractButton, so it leaves early and gets none of the click and focus
    // setup below.
    if (kind == BS_GROUPBOX) {
        auto* box = new GroupBox(hwnd, parent);
        box->setTitle(text);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    if (kind == BS_OWNERDRAW) {
        button = new OwnerDrawButton(hwnd, parent);
    } else if (IsCheckKind(kind)) {
        auto* check = new CheckButton(hwnd, parent);
        check->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        button = check;
    } else if (IsRadioKind(kind)) {
        auto* radio = new RadioButton(hwnd, parent);
        // By default Qt makes all radio buttons of one parent exclusive, which ignores WS_GROUP.
        // It also refuses to uncheck the set button of such a group, so UncheckGroupOf would have
        // no effect.
        radio->setAutoExclusive(false);
        button = radio;
    } else {
        auto* push = new PushButton(hwnd, parent);
        // Otherwise Qt could make a button in a dialog the default one just because it has the
        // focus. The default mark is to follow BS_DEFPUSHBUTTON alone.
        push->setAutoDefault(false);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        button = push;
    }
    if (cs.style & BS_LEFTTEXT)
        button->setLayoutDirection(Qt::RightToLeft);
    button->setText(text);
    button->setFocusPolicy((cs.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // clicked comes from the user or from click(), not from setChecked or setDown. BM_CLICK
    // therefore notifies the owner while BM_SETCHECK and BM_SETSTATE do not.
    QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] { Notify(hwnd, BN_CLICKED); });
    return button;
}

// The Qt and Windows values differ: Qt::Checked is 2 but BST_CHECKED is 1, so they are mapped
// rather than cast. Check boxes come first because isChecked() is also true for a partly checked
// one.
int CheckOf(QAbstractButton* b)
{
    if (auto* check = dynamic_cast<QCheckBox*>(b)) {
        switch (check->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void SetCheckOf(QAbstractButton* b, WPARAM state)
{
    if (auto* check = dynamic_cast<QCheckBox*>(b)) {
        // Setting PartiallyChecked would turn a two-state box into a three-state one, hence the
        // isTristate test. On a two-state box BST_INDETERMINATE is simply nonzero and gives
        // Checked.
        if (state == BST_INDETERMINATE && check->isTristate())
            check->setCheckState(Qt::PartiallyChecked);
        else
            check->setCheckState(state ? Qt::Checked : Qt::Unchecked);
        return;
    }
    if (b->isCheckable())
        b->setChecked(state != 0);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = PdWidgetFromHwnd(hwnd);
    // Null for a group box, so the button messages below have to test it.
    auto* button = dynamic_cast<QAbstractButton*>(widget);
    DWORD kind = KindOf(StyleOf(hwnd));
    LRESULT result = 0;
    if (widget && HandleFontMessage(widget, msg, wParam, result))
        return result;
    switch (msg) {
    case WM_SETTEXT:
        if (auto* box = dynamic_cast<QGroupBox*>(widget))
            box->setTitle(FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        else if (button)
            button->setText(FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        break;
    case WM_GETDLGCODE:
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadioKind(kind))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return button ? CheckOf(button) : 0;
    case BM_SETCHECK:
        if (button && (IsCheckKind(kind) || IsRadioKind(kind))) {
            // A push button that BM_SETSTYLE turned into a check or radio kind is still a
            // QPushButton, which is not checkable until told so.
            if (!button->isCheckable())
                button->setCheckable(true);
            SetCheckOf(button, wParam);
        }
        return 0;
    case BM_GETSTATE:
        if (!button)
            return 0;
        // The check state sits in the low bits with the pressed and focus bits above it: a
        // checked, pressed button with the focus answers 1 | 4 | 8 = 13.
        return CheckOf(button) | (button->isDown() ? 0x0004 : 0) | (button->hasFocus() ? 0x0008 : 0);
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Replaces the kind and keeps every other style bit, such as WS_TABSTOP. Bits of wParam
        // outside BS_TYPEMASK are ignored.
        DWORD style = (StyleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        if (auto* push = dynamic_cast<QPushButton*>(widget))
            push->setDefault(KindOf(style) == BS_DEFPUSHBUTTON);
        return 0;
    }
    case BM_CLICK:
        // click() takes the same path as a user's click: nextCheckState first, then BN_CLICKED.
        if (button && button->isEnabled())
            button->click();
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Ties the two halves of the class together: MakeButton builds the widget and ButtonProc answers
// its messages.
void RegisterButtonClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = "BUTTON";
    PdRegisterWidgetClass(wc, MakeButton);
}

} // namespace pdwin
