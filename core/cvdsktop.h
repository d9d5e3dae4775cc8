// The running desktop: the main application and the main window, a folder
// window on the main folder that carries the menu bar and owns every other
// folder window.
#pragma once

#include "platform/owl/application.h"
#include "windows/cvwindow.h"

#include <cstdint>

class cvFolderIcon;

class cvdesktop : public TApplication {
public:
    cvdesktop(LPCSTR name, HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow, int shell);
    // Unloads the DMS.
    ~cvdesktop() override;

    // The menu keys, and the main window on the main folder.
    void InitMainWindow() override;

private:
    std::int16_t shell;
};

class cvMainWindow : public cvWindow {
public:
    static constexpr char className[] = "DesktopWindow";

    cvMainWindow(TWindow* parent, LPSTR title, cvFolderIcon* folder, int shell);
    // After ShutDownWindow: deletes every object of the desktop, the global
    // state and the main folder.
    ~cvMainWindow() override;

    // The folder window's set-up, maximized as saved, then the folder
    // windows that were open at the last save.
    void SetupWindow() override;
    // Asks first (exit dialog) as the shell or when the confirm-to-exit
    // setting is on, else saves; as the shell, then ends the session.
    BOOL CanClose() override;
    // Closes help, destroys the window and deletes it, and with it every
    // object and the global state.
    void ShutDownWindow() override;
    // No menu keys while the desktop is an icon.
    void WMSize(TMessage& msg) override;
    // The session asks: yes while this window is ending it itself.
    void WMQueryEndSession(TMessage& msg) override;
    LPSTR GetClassName() override;
    // Start-up measurement: with PD_PAINTED_EXIT set, once every window has
    // painted for the first time the program writes "painted <ns>" (the
    // monotonic clock) to its standard output and ends at once.
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    void WMTimer(TMessage& msg);
    const TResponseTable& GetResponseTable() const override;

private:
    std::int16_t shell;
    HACCEL savedaccel = nullptr;
    bool endingsession = false;
    bool paintedonce = false;
    bool deleteobjects = false;
};
