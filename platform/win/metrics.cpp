/*
 * Answers queries for system metrics and system colours, and lets the program change the colours.
 * Metrics are worked out afresh on each call: fixed numbers, except the ones that depend on the
 * primary screen's present size. Colours sit in one table shared by the reader and the writer, so
 * a change is seen by the next query. A change goes to the table first, then to the classic look,
 * and last to the top-level windows.
 */
#include "platform/win/metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <array>

#include "platform/win/classic_look.h"
#include "platform/win/messages.h"
#include "platform/win/wndrecord.h"

namespace {

QSize screenSize()
{
    // Without a primary screen the size is that of a VGA display, so the derived metrics stay
    // usable.
    if (auto* s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return {640, 480};
}

// The Windows 3.1 default colour scheme.
std::array<COLORREF, PD_COLOR_COUNT>& colours()
{
    // The position of an entry is its COLOR_ index, so the order must match the constants: entry
    // 15 is COLOR_BTNFACE. Entries missing at the end would silently become 0, black.
    static std::array<COLORREF, PD_COLOR_COUNT> table = {
        RGB(192, 192, 192), // scroll bar
        RGB(192, 192, 192), // background
        RGB(0, 0, 128),     // active caption
        RGB(255, 255, 255), // inactive caption
        RGB(255, 255, 255), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(255, 255, 232), // application workspace
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlight text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // gray text
        RGB(0, 0, 0),       // button text
        RGB(0, 0, 0),       // inactive caption text
        RGB(255, 255, 255), // button highlight
    };
    return table;
}

} // namespace

int GetSystemMetrics(int index)
{
    const QSize screen = screenSize();
    switch (index) {
    case SM_CXSCREEN: return screen.width();
    case SM_CYSCREEN: return screen.height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB:
    case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return screen.width();
    // One less than SM_CYCAPTION is taken off: a 480-line screen gives 461.
    case SM_CYFULLSCREEN: return screen.height() - 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return 100;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    // The inner call returns a constant, so the recursion ends after one step: 640 + 2 * 4 = 648.
    case SM_CXMAXTRACK: return screen.width() + 2 * GetSystemMetrics(SM_CXFRAME);
    case SM_CYMAXTRACK: return screen.height() + 2 * GetSystemMetrics(SM_CYFRAME);
    default: return 0;
    }
}

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= PD_COLOR_COUNT)
        return 0;
    return colours()[static_cast<std::size_t>(index)];
}

void SetSysColors(int count, const int* indexes, const COLORREF* values)
{
    if (count <= 0 || !indexes || !values)
        return;
    // An index out of range is skipped while the others still apply; for a repeated index the last
    // value wins.
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < PD_COLOR_COUNT)
            colours()[static_cast<std::size_t>(indexes[i])] = values[i];
    PdRefreshClassicColours();
    // Walks a copy of the list, because a window procedure may create or destroy windows while it
    // handles the message.
    for (HWND top : std::vector<HWND>(pdwin::TopLevelOrder()))
        SendMessage(top, WM_SYSCOLORCHANGE, 0, 0);
}
