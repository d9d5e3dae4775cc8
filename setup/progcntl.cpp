/*
 * Runs the installation as a chain of steps over a full-screen background window. A timer opens
 * the directories dialog, which leads to the progress dialog and then to the report. Each step
 * starts inside the handler of the one before, and TestContinue, cleared before the first two
 * dialogs, decides whether the chain goes on. The progress dialog copies files block by block on
 * the thread that serves the windows, handing out messages between blocks. Paths, byte counts and
 * the percentage travel in the globals of setupvars.
 */
#include "setup/progcntl.h"

#include "core/dtstring.h"
#include "platform/win/cursor.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"
#include "platform/win/gdi.h"
#include "platform/win/profile.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"
#include "setup/initdesk.h"
#include "setup/setup_ids.h"
#include "setup/setupvars.h"

#include <cstdlib>
#include <string>

namespace {

constexpr char startupPicture[] = "STARTUP";
constexpr char programIcon[] = "cvICON";
constexpr char backgroundClass[] = "cvTWindow";
// Read from the installation source, not from the target: it holds the byte total against which
// the bar is measured.
constexpr char sizeFile[] = "cv.lbl";
constexpr char iniFile[] = "deskdata.ini";
// The name a file is copied under until it is whole.
constexpr char copyTempName[] = "~INSTALL.TMP";

constexpr int titleText = 1;
constexpr int messageCaption = 141;
constexpr int nothingCopiedText = 200;
constexpr int partCopiedText = 201;
constexpr int notInstalledText = 202;
constexpr int noSizeText = 260;

// The bar moves and Cancel is noticed once per block, so a larger block makes both slower to
// answer.
constexpr UINT blockSize = 2048;
constexpr int bandHeight = 8;

void Message(int textId, UINT style) { cvMessage().cvShowMessage(messageCaption, textId, style); }

// A path that already ends in a backslash, such as a drive's root, comes back unchanged; an empty
// one becomes a lone backslash.
std::string WithBackslash(std::string path)
{
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

// Keeps the trailing backslash so that a file name can be appended directly: "C:\DESK\A.TXT" gives
// "C:\DESK\", and a bare "A.TXT" gives an empty string.
std::string DirectoryOf(const std::string& path)
{
    const auto at = path.rfind('\\');
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// Hands waiting messages out, so that the dialog repaints and its Cancel
// button works in the middle of a copy.
void DispatchWaiting()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Centres across the screen only; the caller works out the top edge y. The size stays as it was.
void CentreAt(HWND dialog, int y)
{
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y, w, h, FALSE);
}

int DialogHeight(HWND dialog)
{
    RECT r;
    GetWindowRect(dialog, &r);
    return r.bottom - r.top;
}

}  // namespace

// ---------------------------------------------------------------- background window

cvTWindow::cvTWindow(TWindow* parent, LPCSTR title, TApplication* module) : TWindow(parent, title, module)
{
    // OWL creates the window from Attr, so style and size must be settled here, before creation.
    Attr.Style = WS_DLGFRAME;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = GetSystemMetrics(SM_CXSCREEN);
    Attr.H = GetSystemMetrics(SM_CYSCREEN);
    // A null bitmap is tolerated: Paint then stops after the bands, and the destructor has nothing
    // to delete.
    startimage = LoadBitmap(GetApplication() != nullptr ? GetApplication()->hInstance : nullptr, startupPicture);
}

cvTWindow::~cvTWindow()
{
    if (startimage != nullptr)
        DeleteObject(startimage);
}

LPSTR cvTWindow::GetClassName() { return const_cast<LPSTR>(backgroundClass); }

void cvTWindow::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    wc.hIcon = LoadIcon(GetApplication() != nullptr ? GetApplication()->hInstance : nullptr, programIcon);
    // The bands cover the whole client area.
    wc.hbrBackground = nullptr;
}

const TResponseTable& cvTWindow::GetResponseTable() const
{
    // Built on the first call and then shared; the base table is chained in so that messages not
    // listed here are still found there.
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnMessage(WM_TIMER, &cvTWindow::Timer),
        OnMessage(SM_DLGSTART, &cvTWindow::cvTDlgStart),
        OnMessage(SM_BARSTART, &cvTWindow::cvTBarStart),
        OnMessage(SM_REPORTSTART, &cvTWindow::cvTReportStart),
    });
    return table;
}

void cvTWindow::SetupWindow()
{
    TWindow::SetupWindow();
    // The first step waits for this timer, which leaves the background alone on the screen for one
    // pause.
    SetTimer(HWindow, cvSetupTimer, cvSetupPause, nullptr);
}

void cvTWindow::Paint(HDC dc, PAINTSTRUCT&)
{
    RECT client;
    GetClientRect(HWindow, &client);
    // A client height of 600 gives n = 75 and step = 3, so blue runs from 0 to 225. The loop
    // includes i = n to cover a remainder below a full band; under 8 pixels n is 0, and the test
    // avoids dividing by it.
    const int n = client.bottom / bandHeight;
    const int step = n != 0 ? 255 / n : 0;
    for (int i = 0; i <= n; ++i) {
        const RECT band{0, i * bandHeight, client.right, (i + 1) * bandHeight};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, (i * step) % 256));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
    if (startimage == nullptr)
        return;
    BITMAP picture{};
    GetObject(startimage, sizeof picture, &picture);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, static_cast<HGDIOBJ>(static_cast<void*>(startimage)));
    // Centred across, with a quarter of the spare height above: a picture 200 high on a screen of
    // 600 starts at 100.
    BitBlt(dc, (GetSystemMetrics(SM_CXSCREEN) - picture.bmWidth) / 2,
           (GetSystemMetrics(SM_CYSCREEN) - picture.bmHeight) / 4, picture.bmWidth, picture.bmHeight, memory, 0, 0,
           SRCCOPY);
    // The bitmap must leave the memory DC before that is deleted, as startimage is used again at
    // the next paint.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void cvTWindow::Timer(TMessage& msg)
{
    if (msg.WParam != cvSetupTimer)
        return;
    // Killed before the step starts: the dialog's own message loop would otherwise deliver further
    // ticks here and open a second dialog.
    KillTimer(HWindow, cvSetupTimer);
    SendMessage(HWindow, SM_DLGSTART, 0, 0);
}

// Posted rather than sent, because the steps are nested calls: the window closes after their
// handlers have returned.
void cvTWindow::Finish() { PostMessage(HWindow, WM_CLOSE, 0, 0); }

void cvTWindow::cvTDlgStart(TMessage&)
{
    // Cleared first, so that a dialog left in any other way than success counts as a refusal.
    TestContinue = 0;
    cvSetupDlg(this).Execute();
    if (TestContinue)
        SendMessage(HWindow, SM_BARSTART, 0, 0);
    else
        Finish();
}

void cvTWindow::cvTBarStart(TMessage&)
{
    TestContinue = 0;
    cvProgressDlg(this).Execute();
    if (TestContinue) {
        SendMessage(HWindow, SM_REPORTSTART, 0, 0);
        return;
    }
    // Progress changes with the first block copied, so 0 means that the copy never got that far.
    Message(Progress == 0 ? nothingCopiedText : partCopiedText, MB_ICONEXCLAMATION);
    Message(notInstalledText, MB_ICONSTOP);
    Finish();
}

void cvTWindow::cvTReportStart(TMessage&)
{
    cvShowDlg(this).Execute();
    Finish();
}

// ---------------------------------------------------------------- bar

cvProgressControl::cvProgressControl(TWindow* parent, int resourceId, TApplication* module)
    : TControl(parent, resourceId, module)
{
}

LPSTR cvProgressControl::GetClassName() { return const_cast<LPSTR>(className); }

BOOL cvProgressControl::RegisterControlClass(HINSTANCE instance)
{
    WNDCLASS existing;
    // A second registration of the same name would fail, so a class already present counts as
    // success.
    if (GetClassInfo(instance, className, &existing))
        return TRUE;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = instance;
    wc.hCursor = PdStandardCursor(IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = className;
    return RegisterClass(&wc) != 0;
}

const TResponseTable& cvProgressControl::GetResponseTable() const
{
    static const TResponseTable table(TControl::GetResponseTable(), {
        OnMessage(PC_SETPROGRESS, &cvProgressControl::PCSetProgress),
    });
    return table;
}

void cvProgressControl::WMPaint(TMessage& msg) { TWindow::WMPaint(msg); }

void cvProgressControl::PCSetProgress(TMessage& msg)
{
    // The copy sends the share after every block; most leave it as it was.
    const auto shown = percentage;
    percentage = static_cast<std::int16_t>(msg.WParam);
    if (percentage == shown && msg.WParam != 0)
        return;

    // No erasing is needed, since Paint fills the whole control. UpdateWindow paints at once
    // instead of waiting for the message loop.
    InvalidateRect(HWindow, nullptr, FALSE);
    UpdateWindow(HWindow);
}

void cvProgressControl::Paint(HDC dc, PAINTSTRUCT&)
{
    RECT client;
    GetClientRect(HWindow, &client);
    const int w = client.right, h = client.bottom;
    // A bar 200 pixels wide at 45 percent is filled up to pixel 90; the two rectangles meet there
    // without a gap.
    const int filled = static_cast<int>(percentage * static_cast<double>(w) / 100.0);
    const RECT done{0, 0, filled, h}, rest{filled, 0, w, h};
    FillRect(dc, &done, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1)));
    FillRect(dc, &rest, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    const std::string label = std::to_string(percentage) + "%";
    SIZE size{};
    GetTextExtentPoint(dc, label.c_str(), static_cast<int>(label.size()), &size);
    // The label is drawn in the highlight's text colour, so it is left out until the filled part
    // is wider than the text.
    if (size.cx >= filled)
        return;
    RECT at{0, (h - size.cy) / 2, filled, (h - size.cy) / 2 + size.cy};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &at, DT_CENTER);
}

// ---------------------------------------------------------------- progress dialog

cvProgressDlg::cvProgressDlg(TWindow* parent, TApplication* module) : TDialog(parent, "ProgressDlg", module)
{
    // Must come before the dialog is created, because its template names this class.
    cvProgressControl::RegisterControlClass(nullptr);
    bar = new cvProgressControl(this, IDC_PROGRESSBAR);
}

const TResponseTable& cvProgressDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnMessage(WM_TIMER, &cvProgressDlg::Timer),
    });
    return table;
}

void cvProgressDlg::SetupWindow()
{
    TDialog::SetupWindow();
    // Low on the screen, leaving the picture visible: a dialog 200 high on a screen of 600 gets
    // 400 / 4 * 3 + 20 = 320 as its top.
    CentreAt(HWindow, (GetSystemMetrics(SM_CYSCREEN) - DialogHeight(HWindow)) / 4 * 3 + 20);
    cvStrings strings;
    SetWindowText(HWindow, strings.cvGetStringCopy(titleText).c_str());
    SetDlgItemText(HWindow, IDC_PROGRESSDONE, strings.cvGetStringCopy(100).c_str());
    SetDlgItemText(HWindow, IDC_PROGRESSLOADING, strings.cvGetStringCopy(102).c_str());
    SetDlgItemText(HWindow, IDCANCEL, strings.cvGetStringCopy(306).c_str());
    SetDlgItemText(HWindow, IDC_PROGRESSDISK, (strings.cvGetStringCopy(105) + "  1").c_str());
    SetTimer(HWindow, cvSetupTimer, cvSetupPause, nullptr);
    SendMessage(bar->HWindow, PC_SETPROGRESS, static_cast<WPARAM>(Progress), 0);
}

void cvProgressDlg::Timer(TMessage& msg)
{
    if (msg.WParam != cvSetupTimer)
        return;
    // The first tick shows the dialog and the second starts the copy, so with a pause of 2000 the
    // copy begins about four seconds after SetupWindow.
    if (firsttick) {
        firsttick = 0;
        ShowWindow(HWindow, SW_SHOWNA);
        return;
    }
    // cvInstall hands out waiting messages, so a timer still running would enter it again from
    // within.
    KillTimer(HWindow, cvSetupTimer);
    copying = true;
    const int result = cvInstall();
    copying = false;
    // This is what cvTBarStart looks at once Execute has returned.
    TestContinue = result == 0 ? 1 : 0;
    ShutDownWindow(result == 0 ? IDOK : IDCANCEL);
}

void cvProgressDlg::Cancel(TMessage& msg)
{
    // Stays set for the life of the dialog, so each later cvCopyFiles fails too.
    cancelflag = 1;
    // A copy under way stops after its current block and ends the dialog.
    if (!copying)
        TDialog::Cancel(msg);
}

// Only moves the bar; Progress is left alone, so the opening 2 percent does not count as something
// copied.
void cvProgressDlg::ShowProgress(int percentage)
{
    SendMessage(bar->HWindow, PC_SETPROGRESS, static_cast<WPARAM>(percentage), 0);
}

// Held between 2 and 99: nothing copied of 1000 bytes shows 2, 500 show 50, and all 1000 show 99.
// The full 100 is left to cvInstall, which still has the INI file to write.
std::int16_t cvProgressDlg::Percentage(std::int64_t copied, std::int64_t total)
{
    if (total <= 0)
        return 99;
    const std::int64_t p = (copied * 100 + 50) / total;
    return static_cast<std::int16_t>(p > 99 ? 99 : p < 2 ? 2 : p);
}

int cvProgressDlg::cvInstall()
{
    const std::string source = WithBackslash(driveLoc);
    char total[32] = {};
    GetPrivateProfileString("Size", "totalprogs", "0", total, sizeof total, (source + sizeFile).c_str());
    char* end = nullptr;
    const long long bytes = std::strtoll(total, &end, 10);
    // Rejects a missing entry (default "0"), text without a number, and a total that would not fit
    // totalprogs. Nothing has been copied at this point.
    if (end == total || bytes <= 0 || bytes > INT32_MAX) {
        Message(noSizeText, MB_ICONEXCLAMATION);
        return -1;
    }
    totalprogs = static_cast<std::int32_t>(bytes);
    ShowProgress(2);
    if (cvCopyFiles(finaldest.c_str(), source.c_str(), "CVDSKTOP", "*") != 0)
        return -1;
    // The result is not looked at, so a failure here does not end the installation. A cancel is
    // still caught, by the next call.
    cvCopyFiles(finaldest.c_str(), source.c_str(), "*", "INI");
    // The desktop also needs the DMS's texts and the viewer library beside it.
    if (cvCopyFiles(finaldest.c_str(), source.c_str(), "corvane", "ctx") != 0 ||
        cvCopyFiles(finaldest.c_str(), source.c_str(), "SC59VW", "DLL") != 0)
        return -1;
    if (cvCopyFiles(Icondest.c_str(), (source + "cvicons").c_str(), "*", "*") != 0)
        return -1;
    if (cvCopyFiles(Datadest.c_str(), (source + "data").c_str(), "*", "*") != 0)
        return -1;
    // Comes after the copy of the INI files, so the user's entries are written over a file of that
    // name brought along by it.
    if (CreateINI(finaldest.c_str()) != 0)
        return -1;
    ShowProgress(100);
    return 0;
}

// Stops at the first failure or cancel and leaves files already copied in place. A pattern that
// matches nothing returns 0. Subdirectories are not entered.
int cvProgressDlg::cvCopyFiles(const char* to, const char* from, const char* name, const char* ext)
{
    const std::string target = WithBackslash(to), source = WithBackslash(from);
    find_t entry;
    int result = 0;
    for (unsigned found = _dos_findfirst((source + name + "." + ext).c_str(), _A_NORMAL | _A_ARCH, &entry);
         found == 0 && result == 0 && !cancelflag; found = _dos_findnext(&entry)) {
        SetDlgItemText(HWindow, IDC_PROGRESSFILE, entry.name);
        result = cvCopy((source + entry.name).c_str(), (target + entry.name).c_str());
    }
    return result != 0 || cancelflag ? -1 : 0;
}

int cvProgressDlg::cvCopy(const char* from, const char* to)
{
    const HFILE in = _lopen(from, READ);
    if (in == HFILE_ERROR)
        return -1;
    // The temporary file lies in the target's own directory, so that taking the final name needs
    // no move between drives.
    const std::string directory = DirectoryOf(to);
    const std::string temp = directory + copyTempName;
    // Clears away what an interrupted copy may have left under this name.
    if (PdNameExists(temp.c_str()))
        _unlink(temp.c_str());
    HFILE out = PdCreateNewFile(temp.c_str());
    if (out == HFILE_ERROR) {
        _lclose(in);
        return -1;
    }
    bool ok = true;
    char block[blockSize];
    for (bool last = false; ok && !last;) {
        const UINT read = _lread(in, block, blockSize);
        if (read == static_cast<UINT>(HFILE_ERROR)) {
            ok = false;
            break;
        }
        // A short block marks the end: 5000 bytes are read as 2048, 2048 and 904. A file of
        // exactly 4096 needs a third read, which returns 0 and writes nothing.
        last = read < blockSize;
        const UINT written = read != 0 ? _lwrite(out, block, read) : 0;
        disktotal += static_cast<std::int32_t>(read);
        Progress = Percentage(disktotal, totalprogs);
        ShowProgress(Progress);
        DispatchWaiting();
        ok = written == read && !cancelflag;
    }
    unsigned date = 0, time = 0;
    // The time is set after the last write has reached the file, so that
    // no later write-out moves it.
    ok = ok && PdFlushFile(out) && PdCopyFileMode(in, out) && _dos_getftime(in, &date, &time) == 0 &&
         _dos_setftime(out, date, time) == 0;
    // The close stands first in the expression so that it happens even after a failure, and a
    // failed close spoils the copy.
    ok = _lclose(out) == 0 && ok;
    _lclose(in);
    // Until this replacement the target name has not been touched, so a failure or cancel before
    // it leaves an older file there as it was.
    ok = ok && PdReplaceFile(temp.c_str(), to) && PdFlushDirectory(directory.c_str());
    if (!ok) {
        _unlink(temp.c_str());
        return -1;
    }
    return 0;
}

// Empty fields are skipped, so their keys are not written. The data and echo data directories each
// go under two keys, one in Settings and one in Switches.
int cvProgressDlg::CreateINI(const char* programDir)
{
    const std::string file = WithBackslash(programDir) + iniFile;
    const struct {
        const char* section;
        const char* key;
        const std::string& value;
    } entries[] = {
        {"Settings", "programs", Progtxt},      {"Settings", "data", Datatxt},
        {"Settings", "echo programs", EchoProgtxt}, {"Settings", "echo data", EchoDatatxt},
        {"Switches", "deskdata", Datatxt},      {"Switches", "echodata", EchoDatatxt},
        {"Switches", "cvcommand", CmdLntxt},
    };
    for (const auto& e : entries)
        if (!e.value.empty() && !WritePrivateProfileString(e.section, e.key, e.value.c_str(), file.c_str()))
            return -1;
    return 0;
}

// ---------------------------------------------------------------- report

cvShowDlg::cvShowDlg(TWindow* parent, TApplication* module) : TDialog(parent, "ShowDlg", module) {}

void cvShowDlg::SetupWindow()
{
    TDialog::SetupWindow();
    // Half the spare height goes above the dialog, which puts it in the middle of the screen.
    CentreAt(HWindow, (GetSystemMetrics(SM_CYSCREEN) - DialogHeight(HWindow)) / 2);
    cvStrings strings;
    SetWindowText(HWindow, strings.cvGetStringCopy(titleText).c_str());
    SetDlgItemText(HWindow, IDC_REPORTHEADING, strings.cvGetStringCopy(120).c_str());
    // Shows the program and icon directories actually used, each on an indented line below its own
    // text.
    const std::string report = strings.cvGetStringCopy(121) + " \n\t" + finaldest + "\n" +
                               strings.cvGetStringCopy(122) + " \n\t" + Icondest + "\n" +
                               strings.cvGetStringCopy(123) + "\n" + strings.cvGetStringCopy(124) + "\n";
    SetDlgItemText(HWindow, IDC_REPORTTEXT, report.c_str());
}
