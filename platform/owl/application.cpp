/*
 * A program's life runs through Run: one-time setup, creating and showing the main window, then
 * pumping messages until the quit message. Status links the steps: each goes ahead only while it
 * is 0, and it ends up holding either the first recorded failure or the quit code. Each message is
 * offered to the keyboard handler window and then to the accelerators before normal dispatch.
 */
#include "platform/owl/application.h"

#include <cstdio>
#include <cstring>

#include "platform/win/dialogs.h"

namespace {

// A static inside the function is set up on first use, so an application object constructed during
// static initialisation can already rely on it.
TApplication*& current()
{
    static TApplication* app = nullptr;
    return app;
}

// Null becomes an empty string, so the result can always be read; the caller frees it with
// delete[].
char* copyText(LPCSTR s)
{
    const std::size_t n = s ? std::strlen(s) : 0;
    char* out = new char[n + 1];
    if (n)
        std::memcpy(out, s, n);
    out[n] = '\0';
    return out;
}

} // namespace

TApplication::TApplication(LPCSTR name, HINSTANCE instance, HINSTANCE prevInstance, LPCSTR cmdLine, int cmdShow)
    : Name(copyText(name)), hInstance(instance), hPrevInstance(prevInstance), lpCmdLine(copyText(cmdLine)),
      nCmdShow(cmdShow), previous_(current())
{
    // previous_ took the old value in the initialiser list, before it is replaced here.
    current() = this;
}

TApplication::~TApplication()
{
    // The window goes first, while the name and accelerator table still exist for its destructor.
    delete MainWindow;
    MainWindow = nullptr;
    if (HAccTable)
        DestroyAcceleratorTable(HAccTable);
    delete[] Name;
    delete[] lpCmdLine;
    if (current() == this)
        current() = previous_;
}

TApplication* TApplication::Current() { return current(); }

void TApplication::InitApplication() {}

void TApplication::InitMainWindow() { MainWindow = new TWindow(nullptr, Name, this); }

void TApplication::InitInstance()
{
    InitMainWindow();
    // The result must be stored back, because MakeWindow deletes a window it could not create.
    MainWindow = MakeWindow(MainWindow);
    // MakeWindow records its own failures, so EM_INVALIDMAINWINDOW is left for an InitMainWindow
    // that set no window.
    if (MainWindow)
        MainWindow->Show(nCmdShow);
    else if (Status == 0)
        Status = EM_INVALIDMAINWINDOW;
}

void TApplication::Run()
{
    if (!hPrevInstance)
        InitApplication();
    if (Status == 0)
        InitInstance();
    // This is tested before the loop runs, so a non-zero quit code does not bring up the error
    // box.
    if (Status == 0)
        MessageLoop();
    else
        Error(Status);
}

BOOL TApplication::CanClose() { return MainWindow ? MainWindow->CanClose() : TRUE; }

void TApplication::MessageLoop()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // TRUE means the message has been used up and must not be dispatched again.
        if (!ProcessAppMsg(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // A failure the program recorded is kept; otherwise the quit code.
    if (Status == 0)
        Status = static_cast<int>(msg.wParam);
}

BOOL TApplication::ProcessAppMsg(LPMSG msg)
{
    if (KBHandlerWnd && ProcessDlgMsg(msg))
        return TRUE;
    return ProcessAccels(msg);
}

BOOL TApplication::ProcessDlgMsg(LPMSG msg)
{
    if (!KBHandlerWnd || !KBHandlerWnd->HWindow || !IsWindow(KBHandlerWnd->HWindow))
        return FALSE;
    return IsDialogMessage(KBHandlerWnd->HWindow, msg);
}

BOOL TApplication::ProcessAccels(LPMSG msg)
{
    if (!HAccTable || !MainWindow || !MainWindow->HWindow)
        return FALSE;
    return TranslateAccelerator(MainWindow->HWindow, HAccTable, msg) ? TRUE : FALSE;
}

TWindow* TApplication::MakeWindow(TWindow* window)
{
    if (!window)
        return nullptr;
    if (window->Status == 0 && window->Create())
        return window;
    // The window's Status is read before the delete, and an earlier failure is not overwritten.
    if (Status == 0)
        Status = window->Status ? window->Status : EM_INVALIDWINDOW;
    delete window;
    return nullptr;
}

void TApplication::Error(int errorCode)
{
    char text[64];
    std::snprintf(text, sizeof text, "Error %d", errorCode);
    MessageBox(nullptr, text, Name, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}
