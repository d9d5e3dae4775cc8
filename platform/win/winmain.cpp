/*
 * Starts Qt, joins the arguments into one string and runs the program's WinMain on it. When the
 * environment asks for a log, the message box handler goes in before WinMain, so boxes raised
 * during the program's own start-up are logged and answered too.
 */
#include "platform/win/winmain.h"

#include "platform/win/msgbox.h"
#include "platform/win/window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <strings.h>

namespace {

struct ButtonName {
    const char* name;
    int id;
};
constexpr ButtonName buttonNames[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                                      {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};

// The buttons of each MB_ type, first (default) button first.
std::vector<int> ButtonsOf(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {};
    }
}

std::string OneLine(const char* text)
{
    // Keeps a log record on one line: CR, LF between two words becomes a backslash and an "n", the
    // CR being dropped.
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p != '\r')
            out += *p;
    }
    return out;
}

void LogMessageBoxesTo(const std::string& path)
{
    const char* answerName = std::getenv("PD_MSGBOX_ANSWER");
    // Stays 0 when the variable is unset or names no known button. No button has the id 0, so the
    // handler then takes the first one.
    int wanted = 0;
    for (const ButtonName& b : buttonNames)
        if (answerName != nullptr && strcasecmp(answerName, b.name) == 0)
            wanted = b.id;
    PdSetMessageBoxHandler([path, wanted](HWND, const char* text, const char* caption, UINT style) {
        if (FILE* log = std::fopen(path.c_str(), "a")) {
            std::fprintf(log, "%04x\t%s\t%s\n", style, OneLine(caption).c_str(), OneLine(text).c_str());
            std::fclose(log);
        }
        const std::vector<int> buttons = ButtonsOf(style);
        // An answer the box lacks is not returned: with "cancel" wanted, an MB_YESNO box gives
        // IDYES.
        for (int id : buttons)
            if (id == wanted)
                return id;
        return buttons.empty() ? 0 : buttons.front();
    });
}

// Only its address matters: a non-null value that stays the same for the whole run.
int instanceTag = 0;

}  // namespace

HINSTANCE PdProgramInstance() { return reinterpret_cast<HINSTANCE>(&instanceTag); }

int PdRunWinMain(int argc, char** argv, PdWinMainProc winMain)
{
    // Must exist before WinMain makes any widget, and lives until WinMain has returned.
    QApplication app(argc, argv);
    if (const char* log = std::getenv("PD_MSGBOX_LOG"); log != nullptr && *log != '\0')
        LogMessageBoxesTo(log);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return winMain(PdProgramInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
