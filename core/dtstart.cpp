/*
 * Brings the desktop up behind a start-up picture. The application object makes the picture window
 * its main window; SetupWindow places it and starts a timer, whose tick (or a posted message when
 * there is no timer) leads to Initialize. That handler loads everything as a chain in which r
 * carries the outcome: once r is not 0 the later steps are skipped, and the end sets the failure
 * status and closes the window. The string file is registered first, because the message boxes
 * take their texts from it.
 */
#include "core/dtstart.h"

#include "core/dialoghelp.h"

#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dms/cvserv.h"
#include "look/cvbitmap.h"
#include "platform/win/cursor.h"
#include "platform/win/dosruntime.h"
#include "platform/win/exec.h"
#include "platform/win/gdi.h"
#include "platform/win/profile.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"

#include <cstring>
#include <string>

namespace {

constexpr char startupPicture[] = "STARTUP";

constexpr int startupCaption = 3000;
constexpr int dmsNotLoadedText = 3001;
constexpr int noDatasetText = 3002;
constexpr int notEnrolledText = 3019;
constexpr int newUserCaption = 1529;
constexpr int newUserText = 1530;
constexpr UINT startupStyle = MB_TASKMODAL | MB_ICONEXCLAMATION;

// The DMS's answer to a load by a login it does not know.
constexpr int notEnrolled = -62;

constexpr int dmsPathSize = 256;

void StartupMessage(int textId) { cvMessage().cvShowMessage(startupCaption, textId, startupStyle); }

}  // namespace

// A missing shell line counts as progman.exe and gives 0. The search is case-sensitive and finds
// the name anywhere in the line: c:\cv\cvdsktop.exe gives 1, CVDSKTOP.EXE gives 0.
int cvRunsAsShell()
{
    char shellLine[128] = {};
    GetPrivateProfileString("boot", "shell", "progman.exe", shellLine, sizeof shellLine, "system.ini");
    return std::strstr(shellLine, "cvdsktop") != nullptr ? 1 : 0;
}

// ---------------------------------------------------------------- the application

cvStartApp::cvStartApp(LPCSTR name, HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow,
                       int shell)
    : TApplication(name, instance, prevInstance, cmdLine, cmdShow), shell(static_cast<std::int16_t>(shell))
{
}

void cvStartApp::InitMainWindow() { MainWindow = new cvDesktopStartup(Name, shell, lpCmdLine, this); }

// ---------------------------------------------------------------- the window

cvDesktopStartup::cvDesktopStartup(LPCSTR title, int shell, LPCSTR commandLine, TApplication* module)
    : TWindow(nullptr, title, module), commandline(commandLine), shell(static_cast<std::int16_t>(shell)),
      title(title)
{
    Attr.Style = WS_POPUP | WS_VISIBLE;
    // When the picture cannot be loaded, startimage stays null: SetupWindow then asks for a 0 by 0
    // window and Paint draws nothing, but the start goes on.
    startimage = LoadBitmap(GetApplication() != nullptr ? GetApplication()->hInstance : nullptr, startupPicture);
}

cvDesktopStartup::~cvDesktopStartup()
{
    if (startimage != nullptr)
        DeleteObject(startimage);
}

LPSTR cvDesktopStartup::GetClassName() { return const_cast<LPSTR>("DesktopStartup"); }

void cvDesktopStartup::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    // The picture covers the whole window.
    wc.hbrBackground = nullptr;
}

const TResponseTable& cvDesktopStartup::GetResponseTable() const
{
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnMessage(WM_TIMER, &cvDesktopStartup::Timer),
        OnMessage(DM_STARTUP, &cvDesktopStartup::Initialize),
    });
    return table;
}

void cvDesktopStartup::SetupWindow()
{
    BITMAP picture{};
    if (startimage != nullptr)
        GetObject(startimage, sizeof picture, &picture);
    const int w = picture.bmWidth, h = picture.bmHeight;
    // Centred across, with a third of the free height above: a 400 by 300 picture on a 1024 by 768
    // screen goes to x 312, y 156.
    MoveWindow(HWindow, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 3, w, h, FALSE);
    TWindow::SetupWindow();
    if (SetTimer(HWindow, startupTimer, 1, nullptr) == 0) {
        InvalidateRect(HWindow, nullptr, TRUE);
        // Paints at once, so that the picture is up before the posted message starts the long
        // work.
        UpdateWindow(HWindow);
        PostMessage(HWindow, DM_STARTUP, 0, 0);
    }
}

void cvDesktopStartup::Paint(HDC dc, PAINTSTRUCT& ps)
{
    if (startimage == nullptr)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, static_cast<HGDIOBJ>(static_cast<void*>(startimage)));
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so startimage is taken out
    // again here for the destructor's sake.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void cvDesktopStartup::Timer(TMessage& msg)
{
    if (msg.WParam != startupTimer)
        return;
    // The timer repeats, and Initialize can open message boxes, whose message loops deliver timer
    // messages; left running, it could start the sequence a second time.
    KillTimer(HWindow, startupTimer);
    SendMessage(HWindow, DM_STARTUP, 0, 0);
}

void cvDesktopStartup::Initialize(TMessage&)
{
    cvText deskStrings;
    cvGlobal::cvGetDeskStringsFile(deskStrings);
    int r = cvStrings().cvInitStrings(deskStrings.GtTextPtr(), nullptr);
    cvInstallDialogHelp();
    if (r == 0) {
        cvGlobal::cvReadIniFile();
        r = cvGlobal::cvParseCommandLine(commandline);
    }
    if (r == 0) {
        // Making the services object loads the DMS when it can; a second
        // load tells why it could not.
        cvServices services;
        if (services.cvNotLoaded()) {
            // The return code only picks the message. Whether the start goes on is decided by
            // asking cvNotLoaded again below, so a second load that succeeds continues without a
            // message.
            if (services.cvLoadCorvane() == notEnrolled) {
                StartupMessage(notEnrolledText);
                services.cvExitCorvane();
            } else if (services.cvNotLoaded()) {
                StartupMessage(dmsNotLoadedText);
            }
            if (services.cvNotLoaded())
                r = -1;
        }
    }
    if (r == 0) {
        cvServices services;
        cvInitStrings();
        cvBitmap::StBitmapInstance(GetApplication()->hInstance);
        // The property dialogs' templates name the picture control's class.
        cvBitmapControl::RegisterControlClass(GetApplication()->hInstance);
        const char* dataset = services.cvGetCurrentDataset();
        if (dataset == nullptr || *dataset == '\0') {
            StartupMessage(noDatasetText);
            r = -1;
        }
    }
    if (r == 0) {
        if (cvGlobal::cvGetUserCode() == nullptr)
            cvGlobal::cvSetUserCode();
        const int newUser = cvCheckNewUser();
        if (newUser)
            r = cvNewUserSetup();
        if (r == 0) {
            cvDiskIO io;
            cvBitmap::StIconDirectory(io.cvGetIconDir().GtTextPtr());
            r = io.cvReadAll(newUser);
        }
        if (r == 0)
            cvGlobal::cvReadCVDatasets();
    }
    if (r != 0) {
        // When the desktop is the shell, a failed start also ends the Windows session.
        if (shell)
            ExitWindows(0, 0);
        GetApplication()->Status = -1;
    }
    ShutDownWindow();
}

int cvDesktopStartup::cvInitStrings()
{
    char dmsStrings[dmsPathSize] = {};
    cvServices().cvGetStringsFile(dmsStrings, sizeof dmsStrings);
    return cvStrings().cvInitStrings(nullptr, dmsStrings);
}

int cvDesktopStartup::cvCheckNewUser()
{
    cvDiskIO io;
    // The directory is tested without its trailing backslash. An empty path counts as a new user,
    // as does one that _access cannot find.
    const std::string dir = cvDeskText::WithoutBackslash(cvDeskText::Str(cvDiskIO::cvGetUserDir(
        cvDeskText::Str(cvDiskIO::MainLocation).c_str())));
    return dir.empty() || _access(dir.c_str(), _A_EXIST) != 0 ? 1 : 0;
}

int cvDesktopStartup::cvNewUserSetup()
{
    // Only Yes goes on. cvShowMessage returns IDCANCEL without a box when the text is missing, so
    // that counts as declining too, and the -1 ends the start.
    if (cvMessage().cvShowMessage(newUserCaption, newUserText, MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO) != IDYES)
        return -1;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    cvDiskIO io;
    io.cvCreateIniFile();
    cvGlobal::cvReadIniFile();
    // Reading the new INI file can overwrite settings that came from the command line, so the
    // switches are applied again on top.
    cvGlobal::cvParseCommandLine(commandline);
    io.cvCopyPrograms();
    const int created = io.cvCreateUserDirs();
    if (created == 0)
        io.cvCopyIcons();
    SetCursor(previous);
    if (!shell)
        cvInstallIcon();
    return created == 0 ? 0 : -1;
}
