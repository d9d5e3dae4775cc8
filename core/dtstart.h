// The start of the desktop: the start-up application and its window, which
// shows the start-up picture while, inside one window message, the strings,
// settings, the DMS and the user's desktop are loaded and a new user is set
// up (with a Program Manager item).
#pragma once

#include "platform/owl/application.h"
#include "platform/owl/window.h"

#include <cstdint>

// Non-zero when the desktop is the Windows shell: the shell line of
// system.ini names it in lower case ("cvdsktop").
int cvRunsAsShell();

class cvStartApp : public TApplication {
public:
    cvStartApp(LPCSTR name, HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow, int shell);

    // The start-up window is the main window.
    void InitMainWindow() override;

private:
    std::int16_t shell;
};

class cvDesktopStartup : public TWindow {
public:
    // A caption-less pop-up the size of the start-up picture. title and
    // commandLine are not copied: they must outlive the window.
    cvDesktopStartup(LPCSTR title, int shell, LPCSTR commandLine, TApplication* module = nullptr);
    ~cvDesktopStartup() override;

    // Centres the window on the picture's size and starts timer 17, or, when
    // no timer can be had, paints at once and posts the start-up message.
    void SetupWindow() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    LPSTR GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;

    // Timer 17: the picture is painted; the start-up work may begin.
    void Timer(TMessage& msg);
    // The start-up sequence; sets the application's Status to -1 when it
    // fails, and closes the window either way.
    void Initialize(TMessage& msg);

    // Registers the DMS's string file: 0 or -1.
    int cvInitStrings();
    // Non-zero when the user has no directory in the main location yet.
    int cvCheckNewUser();
    // Asks the new user, then builds the INI file, the directories and the
    // Program Manager item: 0, or -1 when declined or failed.
    int cvNewUserSetup();
    // The Program Manager item, unless its group file shows it is there.
    void cvInstallIcon();
    // A DDE client instance; 0 when none can be had.
    DWORD init_install_dde();
    void end_install_dde(DWORD instance);
    // Creates the group and the item through Program Manager's DDE commands:
    // -1 when the item could not be added, else 0 (also when Program
    // Manager does not answer).
    int install_icon(DWORD instance, const char* programPath, const char* itemTitle, const char* groupFile);

    const TResponseTable& GetResponseTable() const override;

    static constexpr UINT startupTimer = 17;

private:
    HBITMAP startimage = nullptr;
    LPCSTR commandline;
    std::int16_t shell;
    LPCSTR title;
};
