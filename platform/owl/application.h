// TApplication: the program's application object: makes the main window,
// runs the message loop (dialog keys, then accelerators, then translation
// and dispatch) and keeps the exit status.
#pragma once

#include "platform/owl/window.h"

constexpr classType applicationClass = 34;

class TApplication : public Object {
public:
    TApplication(LPCSTR name, HINSTANCE instance, HINSTANCE prevInstance, LPCSTR cmdLine, int cmdShow);
    ~TApplication() override;   // deletes the main window if it is left
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    char* Name = nullptr;
    HINSTANCE hInstance = nullptr;
    HINSTANCE hPrevInstance = nullptr;
    char* lpCmdLine = nullptr;
    int nCmdShow = SW_SHOWNORMAL;
    TWindow* MainWindow = nullptr;   // owned
    HACCEL HAccTable = nullptr;      // accelerators for the main window
    TWindow* KBHandlerWnd = nullptr; // the window whose dialog keys are handled
    // 0 while all is well; an error number (EM_...) or the program's own
    // value. After the loop: the WM_QUIT code unless already non-zero.
    int Status = 0;

    classType isA() const override { return applicationClass; }
    const char* nameOf() const override { return "TApplication"; }

    // Once per program (no previous instance).
    virtual void InitApplication();
    // Makes, creates and shows the main window.
    virtual void InitInstance();
    // Makes the main window object: by default a TWindow titled Name.
    virtual void InitMainWindow();
    // Initialises and runs the message loop unless Status says otherwise.
    virtual void Run();
    virtual BOOL CanClose();
    virtual void MessageLoop();
    // TRUE if the message was taken by the dialog keys or the accelerators.
    virtual BOOL ProcessAppMsg(LPMSG msg);
    virtual BOOL ProcessDlgMsg(LPMSG msg);
    virtual BOOL ProcessAccels(LPMSG msg);
    void SetKBHandler(TWindow* window) { KBHandlerWnd = window; }
    // Creates a window object's window; deletes the object and returns 0
    // when it fails.
    TWindow* MakeWindow(TWindow* window);
    // Reports an error Status in a message box.
    virtual void Error(int errorCode);

    // The application object running now (the last one constructed that
    // still lives).
    static TApplication* Current();

private:
    TApplication* previous_ = nullptr;
};
