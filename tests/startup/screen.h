// The screen of an end-to-end test: a virtual X display of its own driven
// by xdotool, the desktop's top-level windows on it and the icons in them.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/windef.h"
#include "tests/support/e2e_tools.h"
#include "tests/support/virtual_display.h"

#include <QImage>
#include <QProcess>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    std::string id = {};  // the X window
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The visible top-level windows of the display, with their geometry.
inline std::vector<Geometry> Windows(const VirtualDisplay& display)
{
    std::vector<Geometry> out;
    std::istringstream ids(display.xdotool("search --onlyvisible --class desktop"));
    for (std::string id; ids >> id;) {
        std::istringstream g(display.xdotool("getwindowgeometry --shell " + id));
        Geometry r;
        r.id = id;
        for (std::string line; std::getline(g, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            (key == "X" ? r.x : key == "Y" ? r.y : key == "WIDTH" ? r.w : key == "HEIGHT" ? r.h : r.x) =
                key == "X" || key == "Y" || key == "WIDTH" || key == "HEIGHT" ? value : r.x;
        }
        if (r.w > 50 && r.h > 50)
            out.push_back(r);
    }
    return out;
}

inline bool HasWindowAt(const VirtualDisplay& display, Geometry g)
{
    for (const Geometry& w : Windows(display))
        if (w == g)
            return true;
    return false;
}

// Where things are drawn in a folder window (screen and client coordinates).
constexpr int frame = 4, caption = 20, menuBar = 18;
constexpr POINT boxCentre{36, 20};

inline POINT OnScreen(Geometry window, POINT client, bool withMenu)
{
    return {window.x + frame + client.x + boxCentre.x,
            window.y + frame + caption + (withMenu ? menuBar : 0) + client.y + boxCentre.y};
}

// A press where the last one was, within the double-click time, would be a
// double click: the user's hand pauses.
inline void PauseAfterPress() { std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50)); }

// The first icon in the window's client area (scanned row by row on one
// screenshot), leaving out the screen rectangle except: a point inside it,
// or none when the area is all of the background's colour.
inline std::optional<POINT> FirstIcon(const VirtualDisplay& display, Geometry window, Geometry except = {})
{
    const QImage image = display.picture();
    if (image.isNull())
        return std::nullopt;
    const int left = window.x + frame + 2, top = window.y + frame + caption + menuBar + 2;
    const int right = window.x + window.w - frame - 20, bottom = window.y + window.h - frame - 20;
    const QRgb background = image.pixel(left, top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y) != background &&
                !(x >= except.x && x < except.x + except.w && y >= except.y && y < except.y + except.h))
                return POINT{x + 8, y + 12};
    return std::nullopt;
}
