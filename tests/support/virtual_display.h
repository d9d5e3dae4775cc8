// A virtual X server for the end-to-end tests. The server picks a free
// display itself (-displayfd), so tests that run at the same time never
// share one.
#pragma once

#include "tests/support/e2e_tools.h"

#include <QImage>
#include <QProcess>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

// Starts Xvfb in server; ":N" once it accepts clients, or "" when it could
// not be started.
inline std::string StartVirtualDisplay(QProcess& server)
{
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server.waitForStarted(5000))
        return {};
    QByteArray number;
    while (!number.contains('\n') && server.state() == QProcess::Running && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    const QByteArray digits = number.trimmed();
    if (digits.isEmpty() || server.state() != QProcess::Running)
        return {};
    return ":" + digits.toStdString();
}

// A virtual X server of its own.
class VirtualDisplay {
public:
    VirtualDisplay() : name_(StartVirtualDisplay(server_)) {}
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    const std::string& name() const { return name_; }

    std::string xdotool(const std::string& args) const
    {
        return Output("DISPLAY=" + name_ + " xdotool " + args + " 2>/dev/null");
    }
    // The visible window of this caption, as xdotool names it ("" when none).
    std::string windowCalled(const std::string& caption) const
    {
        return xdotool("search --onlyvisible --name '^" + caption + "$'");
    }
    // Sends keys to the window of this caption once it has the keyboard
    // (keys sent before would reach the window under it); false when it
    // never got it.
    bool keysTo(const std::string& caption, const std::string& keys) const
    {
        const bool focused = WaitFor([&] {
            const std::string id = windowCalled(caption);
            return !id.empty() && id == xdotool("getwindowfocus");
        }, 20000);
        xdotool(keys);
        return focused;
    }
    // With PD_SCREENSHOT_DIR set, the screen into that directory. X leaves
    // the pointer out of screenshots; a cursor picture of the program's
    // (resources/pictures) is put where the pointer is instead.
    void screenshot(const std::string& file, const char* cursor = nullptr) const
    {
        const char* dir = std::getenv("PD_SCREENSHOT_DIR");
        if (dir == nullptr)
            return;
        const std::string path = std::string(dir) + "/" + file;
        Output("import -display " + name_ + " -window root '" + path + "' 2>/dev/null");
        if (cursor == nullptr)
            return;
        std::istringstream where(xdotool("getmouselocation"));
        int x = 0, y = 0;
        char skip;
        where >> skip >> skip >> x >> skip >> skip >> y;  // "x:640 y:512 ..."
        const std::string picture = std::string(PD_FIXTURES_DIR) + "/../../resources/pictures/" + cursor;
        Output("convert '" + path + "' '" + picture + "' -geometry +" + std::to_string(x - 16) + "+" +
               std::to_string(y - 16) + " -composite '" + path + "' 2>/dev/null");
    }
    // The screen as it is now; null when it could not be taken.
    QImage picture() const
    {
        // Of this process alone: test programs run at once.
        const std::string shot =
            std::filesystem::temp_directory_path() / ("pd-e2e-screen-" + std::to_string(::getpid()) + ".png");
        Output("import -display " + name_ + " -window root '" + shot + "' 2>/dev/null");
        const QImage image(QString::fromStdString(shot));
        std::filesystem::remove(shot);
        return image;
    }
    // Whether anything is drawn in the rectangle (it is not of one colour).
    bool DrawnAt(int x, int y, int w, int h) const
    {
        const std::string out = Output("import -display " + name_ + " -window root -crop " + std::to_string(w) + "x" +
                                    std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                    " -format '%[fx:standard_deviation]' info: 2>/dev/null");
        return !out.empty() && std::atof(out.c_str()) > 0.01;
    }

private:
    QProcess server_;
    std::string name_;
};
