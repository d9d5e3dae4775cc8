// The "SCROLLBAR" class over a QScrollBar. As on Windows the bar does not
// move itself: every arrow, page or thumb action goes to the parent as
// WM_HSCROLL/WM_VSCROLL, and the bar shows the position the parent sets
// (SetScrollPos with SB_CTL, or SBM_SETPOS). Only a dragged thumb follows
// the mouse until it is let go.
#include "platform/win/control_internal.h"

#include <QScrollBar>

namespace pdwin {

namespace {

class ScrollBar : public QScrollBar {
public:
    // The range starts at 0 to 100 with steps of 1. The step sizes only shape Qt's proposed
    // position, which Action puts back, so how far a click scrolls is the parent's choice.
    ScrollBar(HWND h, Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent), hwnd(h)
    {
        // Without tracking, a drag moves sliderPosition() but leaves value() alone, so value()
        // still holds the position the parent set. Both lambdas below count on the two being
        // separate.
        setTracking(false);
        setRange(0, 100);
        setSingleStep(1);
        setPageStep(1);
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { Action(action); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            // Here value() is still the position from before the drag, so the place where the
            // thumb was dropped has to come from sliderPosition().
            Send(SB_THUMBPOSITION, sliderPosition());
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base class goes first because it lets go of the thumb, which fires sliderReleased.
        // The parent thus gets SB_THUMBPOSITION before the closing SB_ENDSCROLL.
        QScrollBar::mouseReleaseEvent(e);
        Send(SB_ENDSCROLL, value());
    }

private:
    // Packs the code into the low word and the position into the high word, so only 16 bits of the
    // position arrive: 70000 reaches the parent as 4464. lParam carries the bar's own handle,
    // which tells the parent which control is scrolling. SendMessage returns after the parent has
    // handled the message, and Action needs that.
    void Send(WORD code, int position)
    {
        UINT msg = orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        if (HWND parent = GetParent(hwnd))
            SendMessage(parent, msg, MAKELONG(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(hwnd));
    }

    // Qt emits actionTriggered after it has moved sliderPosition() but before it copies that into
    // value(). A slot that changes sliderPosition() in between therefore decides where the bar
    // ends up.
    void Action(int action)
    {
        if (action == SliderMove) {
            if (isSliderDown())
                Send(SB_THUMBTRACK, sliderPosition());
            else
                setSliderPosition(value());  // let go: show what the parent set
            return;
        }
        WORD code;
        switch (action) {
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        Send(code, value());
        // Drops Qt's own step and takes whatever the parent set during Send. With value 10, a line
        // down makes sliderPosition() 11; if the parent sets 15 the bar stays at 15, and if it
        // does nothing the bar goes back to 10.
        setSliderPosition(value());
    }

    HWND hwnd;
};

QWidget* MakeScrollBar(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)
{
    auto* bar = new ScrollBar(hwnd, (cs.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setFocusPolicy((cs.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    return bar;
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* bar = dynamic_cast<ScrollBar*>(PdWidgetFromHwnd(hwnd));
    if (!bar)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        int old = bar->value();
        // Signals are blocked so that a position set by the parent is not reported as a change.
        // setValue clamps to the range: 150 in a range of 0 to 100 becomes 100.
        bar->blockSignals(true);
        bar->setValue(static_cast<int>(static_cast<LONG>(wParam)));
        bar->blockSignals(false);
        return old;
    }
    case SBM_GETPOS:
        return bar->value();
    case SBM_SETRANGE: {
        int old = bar->value();
        int low = static_cast<int>(static_cast<LONG>(wParam)), high = static_cast<int>(static_cast<LONG>(lParam));
        // Qt would turn a reversed range such as 100 to 0 into the single value 100, so the bounds
        // are put in order first.
        if (low > high)
            std::swap(low, high);
        bar->blockSignals(true);
        bar->setRange(low, high);
        bar->blockSignals(false);
        return old;
    }
    // Either pointer may be null, and that bound is then skipped.
    case SBM_GETRANGE:
        if (int* low = reinterpret_cast<int*>(wParam))
            *low = bar->minimum();
        if (int* high = reinterpret_cast<int*>(lParam))
            *high = bar->maximum();
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterScrollBarClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ScrollBarProc;
    wc.lpszClassName = "SCROLLBAR";
    PdRegisterWidgetClass(wc, MakeScrollBar);
}

} // namespace pdwin
