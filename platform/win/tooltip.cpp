/*
 * Shows, hides and reads back the hover hint through Qt's single application-wide tooltip,
 * converting between ANSI bytes and QString on the way in and out.
 */
#include "platform/win/tooltip.h"

#include "platform/win/gdi_internal.h"
#include "platform/win/window_internal.h"

#include <QToolTip>
#include <QWidget>

void PdShowToolTip(HWND window, POINT screen, const char* text)
{
    if (!text || !*text) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QPoint(screen.x, screen.y), PdAnsiToQString(text, -1), PdWidgetFromHwnd(window));
}

std::string PdToolTipText()
{
    return QToolTip::isVisible() ? PdQStringToAnsi(QToolTip::text()) : std::string();
}
