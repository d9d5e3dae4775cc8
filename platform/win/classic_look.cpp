/*
 * Gives Qt widgets a flat, square-edged look in the colours that GetSysColor reports.
 * PdUseClassicLook installs a proxy style and a matching palette on the running QApplication; Qt
 * then calls the style's overrides, which draw buttons, frames, indicators, combo boxes and scroll
 * bars with the small helpers and leave the rest to Qt's "Windows" style. Colours arrive by two
 * routes: the helpers ask for many of them at each drawing, while the palette is a snapshot.
 * PdRefreshClassicColours therefore has to run after a change of system colours, or the two routes
 * disagree.
 */
#include "platform/win/classic_look.h"

#include "platform/win/metrics.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

QColor Sys(int index)
{
    COLORREF c = GetSysColor(index);
    // A COLORREF holds red in its lowest byte, the reverse of Qt's packed colours, so the channels
    // are passed one by one.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Maps system colours to palette roles. PushButton takes its face, light edge and shadow from
// Button, Light and Dark, so those three decide how buttons look even where a widget's own palette
// replaces this one.
QPalette SystemPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, Sys(COLOR_WINDOW));
    p.setColor(QPalette::WindowText, Sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Base, Sys(COLOR_WINDOW));
    p.setColor(QPalette::AlternateBase, Sys(COLOR_WINDOW));
    p.setColor(QPalette::Text, Sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Button, Sys(COLOR_BTNFACE));
    p.setColor(QPalette::ButtonText, Sys(COLOR_BTNTEXT));
    p.setColor(QPalette::Light, Sys(COLOR_BTNHIGHLIGHT));
    p.setColor(QPalette::Midlight, Sys(COLOR_BTNFACE));
    p.setColor(QPalette::Mid, Sys(COLOR_BTNSHADOW));
    p.setColor(QPalette::Dark, Sys(COLOR_BTNSHADOW));
    p.setColor(QPalette::Shadow, Sys(COLOR_WINDOWFRAME));
    p.setColor(QPalette::Highlight, Sys(COLOR_HIGHLIGHT));
    p.setColor(QPalette::HighlightedText, Sys(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::BrightText, Sys(COLOR_BTNHIGHLIGHT));
    // The calls above set a role for every colour group, so the gray for disabled text must come
    // after them or it would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Sys(COLOR_GRAYTEXT));
    return p;
}

// A one-pixel frame in the window-frame colour, inside r.
void Frame(QPainter* p, const QRect& r, const QColor& colour)
{
    p->save();
    p->setPen(colour);
    p->setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size. For a 10 by
    // 10 r the call gets 9 by 9, which paints pixels 0 to 9 and stays inside r.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->restore();
}

// A push button as Windows 3.x draws it: a dark border with its corner
// pixels left out (twice as thick around the default button), the face with
// a two-pixel light edge at top and left and a shadow at bottom and right;
// pressed, only a one-pixel shadow at top and left.
void PushButton(QPainter* p, const QRect& whole, bool pressed, bool isDefault, const QPalette& pal)
{
    p->save();
    const QColor frame = Sys(COLOR_WINDOWFRAME);
    QRect r = whole;
    p->setPen(frame);
    // QRect's right() and bottom() are the last pixels inside. For a button 20 wide at x 0, this
    // line runs from 1 to 18, leaving corners 0 and 19 as the parent painted them.
    p->drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
    p->drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    p->drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    p->drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
    r.adjust(1, 1, -1, -1);
    if (isDefault) {
        // The second ring has its corners filled, and the face shrinks by one more pixel on each
        // side, so a default button keeps its outer size.
        Frame(p, r, frame);
        r.adjust(1, 1, -1, -1);
    }
    p->fillRect(r, pal.color(QPalette::Button));
    const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark);
    if (pressed) {
        p->setPen(shadow);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
        p->drawLine(r.left(), r.top(), r.left(), r.bottom());
    } else {
        // Light lines stop one pixel short and the shadow runs full length, so the shadow owns the
        // shared corners. With r spanning 0 to 9, the light top line covers 0 to 8 in the first
        // round and 1 to 7 in the second, while the shadow at the bottom covers 0 to 9 and then 1
        // to 8.
        for (int i = 0; i < 2; ++i) {
            p->setPen(light);
            p->drawLine(r.left() + i, r.top() + i, r.right() - 1 - i, r.top() + i);
            p->drawLine(r.left() + i, r.top() + i, r.left() + i, r.bottom() - 1 - i);
            p->setPen(shadow);
            p->drawLine(r.left() + i, r.bottom() - i, r.right() - i, r.bottom() - i);
            p->drawLine(r.right() - i, r.top() + i, r.right() - i, r.bottom() - i);
        }
    }
    p->restore();
}

// A raised box in a dark frame, as the arrows and the thumb of a scroll bar;
// pressed, flat.
void ScrollBox(QPainter* p, const QRect& r, bool pressed)
{
    // Without this test an empty rectangle would still reach Frame, which draws whatever size it
    // is given.
    if (r.isEmpty())
        return;
    const QRect in = r.adjusted(1, 1, -2, -2);
    p->fillRect(r.adjusted(1, 1, -1, -1), Sys(COLOR_BTNFACE));
    if (!pressed) {
        p->setPen(Sys(COLOR_BTNHIGHLIGHT));
        p->drawLine(in.topLeft(), in.topRight());
        p->drawLine(in.topLeft(), in.bottomLeft());
        p->setPen(Sys(COLOR_BTNSHADOW));
        p->drawLine(in.bottomLeft(), in.bottomRight());
        p->drawLine(in.topRight(), in.bottomRight());
    }
    Frame(p, r, Sys(COLOR_WINDOWFRAME));
}

// A solid arrow head pointing up (0), down (1), left (2) or right (3).
void Arrow(QPainter* p, QPoint c, int dir, bool enabled)
{
    QPolygon poly;
    switch (dir) {
    // With c at (10, 10) the base runs from (6, 12) to (14, 12) and the tip is at (10, 8); the
    // other directions turn the same shape.
    case 0: poly << QPoint(c.x() - 4, c.y() + 2) << QPoint(c.x() + 4, c.y() + 2) << QPoint(c.x(), c.y() - 2); break;
    case 1: poly << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2) << QPoint(c.x(), c.y() + 2); break;
    case 2: poly << QPoint(c.x() + 2, c.y() - 4) << QPoint(c.x() + 2, c.y() + 4) << QPoint(c.x() - 2, c.y()); break;
    default: poly << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() - 2, c.y() + 4) << QPoint(c.x() + 2, c.y()); break;
    }
    // Pen and brush are left changed on return, so the caller has to save and restore the painter,
    // as ScrollBar does.
    p->setPen(Qt::NoPen);
    p->setBrush(enabled ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT));
    p->drawPolygon(poly);
}

// The proxy style in use. It overrides drawing, metrics and hints but not subControlRect, so the
// places of arrows, thumbs and edit fields still come from the base style.
class ClassicStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the base style created here.
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        switch (pe) {
        case PE_PanelButtonCommand:
        case PE_PanelButtonBevel:
        case PE_PanelButtonTool:
            // State_On counts as pressed too, so a checked toggle button stays down after the
            // mouse is released.
            PushButton(p, opt->rect, opt->state & (State_Sunken | State_On), false, opt->palette);
            return;
        // Nothing to draw here: PushButton already thickens the border of a default button.
        case PE_FrameDefaultButton:
            return;
        case PE_FrameLineEdit:
        case PE_Frame:
        case PE_FrameWindow:
            // Frame subtracts one from each dimension, so a rectangle one pixel wide or high would
            // leave it nothing to outline.
            if (opt->rect.width() > 1 && opt->rect.height() > 1)
                Frame(p, opt->rect, Sys(COLOR_WINDOWFRAME));
            return;
        case PE_PanelLineEdit: {
            // A line width of 0, or an option of another type, means no frame; the background then
            // fills the whole rectangle instead of stopping one pixel inside it.
            auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
            const bool framed = frame && frame->lineWidth > 0;
            p->fillRect(framed ? opt->rect.adjusted(1, 1, -1, -1) : opt->rect, opt->palette.brush(QPalette::Base));
            if (framed)
                Frame(p, opt->rect, Sys(COLOR_WINDOWFRAME));
            return;
        }
        case PE_IndicatorCheckBox:
            CheckBox(opt, p);
            return;
        case PE_IndicatorRadioButton:
            RadioButton(opt, p);
            return;
        default:
            QProxyStyle::drawPrimitive(pe, opt, p, w);
        }
    }

    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        // The focused field of a drop-down list shows its text highlighted.
        if (ce == CE_ComboBoxLabel) {
            if (auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(opt);
                combo && !combo->editable && (combo->state & State_HasFocus)) {
                // The option is const, so the text colours change in a copy. Both text roles are
                // set, whichever one the base style reads; the highlight behind the text is filled
                // by drawComplexControl.
                QStyleOptionComboBox copy = *combo;
                copy.palette.setColor(QPalette::ButtonText, copy.palette.color(QPalette::HighlightedText));
                copy.palette.setColor(QPalette::Text, copy.palette.color(QPalette::HighlightedText));
                QProxyStyle::drawControl(ce, &copy, p, w);
                return;
            }
        }
        if (ce == CE_PushButtonBevel) {
            if (auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
                // A flat button gets no bevel at all, even while pressed.
                if (b->features & QStyleOptionButton::Flat)
                    return;
                const bool pressed = b->state & (State_Sunken | State_On);
                const bool isDefault = b->features & QStyleOptionButton::DefaultButton;
                PushButton(p, b->rect, pressed, isDefault, b->palette);
                return;
            }
        }
        QProxyStyle::drawControl(ce, opt, p, w);
    }

    // A combo box as Windows 3.x draws it: a white field in a dark frame and,
    // beside it, a push button with an arrow over a bar.
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        if (cc == CC_ScrollBar) {
            if (auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt)) {
                ScrollBar(bar, p, w);
                return;
            }
        }
        // The cast gives null for other option types, and those go to the base style together with
        // the other complex controls.
        auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(opt);
        if (cc != CC_ComboBox || !combo) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        p->save();
        const bool enabled = opt->state & State_Enabled;
        p->fillRect(opt->rect, enabled ? opt->palette.color(QPalette::Base) : Sys(COLOR_BTNFACE));
        Frame(p, opt->rect, Sys(COLOR_WINDOWFRAME));
        const QRect field = subControlRect(CC_ComboBox, opt, SC_ComboBoxEditField, w);
        // Only a list without an edit field is highlighted here, matching the test in drawControl
        // that turns its text to the highlighted colour.
        if ((opt->state & State_HasFocus) && !combo->editable)
            p->fillRect(field, opt->palette.color(QPalette::Highlight));
        const QRect arrow = subControlRect(CC_ComboBox, opt, SC_ComboBoxArrow, w);
        const bool pressed = (opt->activeSubControls & SC_ComboBoxArrow) && (opt->state & State_Sunken);
        PushButton(p, arrow, pressed, false, opt->palette);
        // The arrow moves one pixel right and down with the press, the same shift that pixelMetric
        // reports for button labels.
        const QPoint c = arrow.center() + (pressed ? QPoint(1, 1) : QPoint());
        p->setPen(Qt::NoPen);
        p->setBrush(enabled ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT));
        // With c at (20, 10) the triangle has corners (16, 7), (24, 7) and (20, 11), and the bar
        // below it covers x 16 to 24 on rows 13 and 14.
        p->drawPolygon(QPolygon({QPoint(c.x() - 4, c.y() - 3), QPoint(c.x() + 4, c.y() - 3), QPoint(c.x(), c.y() + 1)}));
        p->fillRect(QRect(c.x() - 4, c.y() + 3, 9, 2), enabled ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT));
        p->restore();
    }

    int pixelMetric(PixelMetric pm, const QStyleOption* opt, const QWidget* w) const override
    {
        switch (pm) {
        // Must agree with the one-pixel line that Frame draws, since layouts reserve this much
        // room around the contents.
        case PM_DefaultFrameWidth: return 1;
        // No extra margin is reserved for a default button, because its thicker border is drawn
        // inside the button's own rectangle.
        case PM_ButtonDefaultIndicator: return 0;
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical: return 1;
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return 13;
        default: return QProxyStyle::pixelMetric(pm, opt, w);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override
    {
        switch (hint) {
        // With etching and dithering off, disabled text is drawn plainly in the palette's gray.
        case SH_DialogButtonBox_ButtonsHaveIcons:
        case SH_EtchDisabledText:
        case SH_DitherDisabledText: return 0;
        default: return QProxyStyle::styleHint(hint, opt, w, ret);
        }
    }

private:
    // A scroll bar as the platform draws those of its frames: a solid track
    // in the scroll-bar colour, arrows and a thumb as raised boxes.
    void ScrollBar(const QStyleOptionSlider* bar, QPainter* p, const QWidget* w) const
    {
        p->save();
        p->fillRect(bar->rect, Sys(COLOR_SCROLLBAR));
        Frame(p, bar->rect, Sys(COLOR_WINDOWFRAME));
        const bool vertical = bar->orientation == Qt::Vertical;
        // A bar with nothing to scroll, such as minimum 0 and maximum 0, looks disabled: its
        // arrows turn gray and the thumb is left out.
        const bool enabled = (bar->state & State_Enabled) && bar->maximum > bar->minimum;
        const bool sunken = bar->state & State_Sunken;
        const QRect sub = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, w);
        const QRect add = subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, w);
        // Sunken applies to the bar as a whole, so the active sub-control tells which arrow is the
        // one held down.
        ScrollBox(p, sub, sunken && (bar->activeSubControls & SC_ScrollBarSubLine));
        ScrollBox(p, add, sunken && (bar->activeSubControls & SC_ScrollBarAddLine));
        Arrow(p, sub.center(), vertical ? 0 : 2, enabled);
        Arrow(p, add.center(), vertical ? 1 : 3, enabled);
        if (enabled) {
            const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, w);
            // The thumb stays raised even while it is dragged.
            ScrollBox(p, thumb, false);
        }
        p->restore();
    }

    // A white square in a dark frame, crossed when checked and grey when
    // half-checked.
    static void CheckBox(const QStyleOption* opt, QPainter* p)
    {
        p->save();
        QRect r = opt->rect;
        const bool enabled = opt->state & State_Enabled;
        p->fillRect(r, enabled ? opt->palette.color(QPalette::Base) : Sys(COLOR_BTNFACE));
        Frame(p, r, Sys(COLOR_WINDOWFRAME));
        // In a 13 by 13 box the frame takes pixels 0 and 12 and the half-checked fill covers 2 to
        // 10, so a one-pixel ring of background shows between them.
        QRect in = r.adjusted(2, 2, -3, -3);
        const QColor mark = enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
        // Tested before State_On, so the half-checked look wins if both flags are set.
        if (opt->state & State_NoChange) {
            p->fillRect(in.adjusted(0, 0, 1, 1), Sys(COLOR_BTNSHADOW));
        } else if (opt->state & State_On) {
            p->setPen(mark);
            p->drawLine(in.topLeft(), in.bottomRight());
            p->drawLine(in.bottomLeft(), in.topRight());
        }
        p->restore();
    }

    // A dark circle, with a dark dot in it when chosen.
    static void RadioButton(const QStyleOption* opt, QPainter* p)
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        // The outline pen adds a pixel at right and bottom, as in Frame, so the circle is made one
        // smaller to stay inside the option's rectangle.
        QRect r = opt->rect.adjusted(0, 0, -1, -1);
        const bool enabled = opt->state & State_Enabled;
        p->setPen(Sys(COLOR_WINDOWFRAME));
        p->setBrush(enabled ? opt->palette.color(QPalette::Base) : Sys(COLOR_BTNFACE));
        p->drawEllipse(r);
        if (opt->state & State_On) {
            p->setPen(Qt::NoPen);
            p->setBrush(enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT));
            // For a 13 by 13 indicator r is 12 by 12, and the dot fills a 6 by 6 box starting 3
            // pixels in. It has no outline pen to widen it.
            p->drawEllipse(r.adjusted(3, 3, -3, -3));
        }
        p->restore();
    }
};

} // namespace

void PdUseClassicLook()
{
    // Does nothing without a QApplication, since a plain QCoreApplication has no widget style, and
    // nothing on a second call. The application test comes first so that style() is asked only
    // when there is one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || dynamic_cast<ClassicStyle*>(QApplication::style()))
        return;
    // QApplication takes ownership of the style. The palette is set afterwards so that it has the
    // last word over colours the style change may bring.
    QApplication::setStyle(new ClassicStyle);
    QApplication::setPalette(SystemPalette());
}

void PdRefreshClassicColours()
{
    // When another style is in use its palette is left alone.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && dynamic_cast<ClassicStyle*>(QApplication::style()))
        QApplication::setPalette(SystemPalette());
}
