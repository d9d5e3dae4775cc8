// The installer's windows around the directories dialog: the full-screen
// background window that runs the steps, the progress dialog that does the
// copy work while its bar shows the share of bytes copied, the bar itself,
// and the final report.
#pragma once

#include "core/dtmsgs.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <cstdint>

// Private messages of the background window and of the bar. The first is
// the number of the desktop's own start-up message.
inline constexpr UINT SM_DLGSTART = DM_STARTUP;
inline constexpr UINT SM_BARSTART = 1525;
inline constexpr UINT SM_REPORTSTART = 1526;
inline constexpr UINT PC_SETPROGRESS = 1556;

inline constexpr UINT cvSetupTimer = 17;

class cvTWindow : public TWindow {
public:
    cvTWindow(TWindow* parent, LPCSTR title, TApplication* module = nullptr);
    ~cvTWindow() override;

    void SetupWindow() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    void GetWindowClass(WNDCLASS& wc) override;
    LPSTR GetClassName() override;
    const TResponseTable& GetResponseTable() const override;

    void Timer(TMessage& msg);
    void cvTDlgStart(TMessage& msg);
    void cvTBarStart(TMessage& msg);
    void cvTReportStart(TMessage& msg);

private:
    // Ends the program once the current step has returned.
    void Finish();

    HBITMAP startimage = nullptr;
};

class cvProgressControl : public TControl {
public:
    cvProgressControl(TWindow* parent, int resourceId, TApplication* module = nullptr);

    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    // Paints through Paint, not as a plain control.
    void WMPaint(TMessage& msg) override;
    void PCSetProgress(TMessage& msg);
    LPSTR GetClassName() override;
    const TResponseTable& GetResponseTable() const override;
    std::int16_t GtPercentage() const { return percentage; }

    // The class the dialog template names; registered once.
    static BOOL RegisterControlClass(HINSTANCE instance);
    static constexpr char className[] = "cvProgressControl";

private:
    std::int16_t percentage = 0;
};

class cvProgressDlg : public TDialog {
public:
    explicit cvProgressDlg(TWindow* parent, TApplication* module = nullptr);

    void SetupWindow() override;
    void Cancel(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void Timer(TMessage& msg);

    // The whole copy work and the INI file: 0, or -1 when it failed or was
    // cancelled.
    int cvInstall();
    // Copies the files of from that match the name and extension patterns
    // into to: 0, or -1 when cancelled or a copy failed.
    int cvCopyFiles(const char* to, const char* from, const char* name, const char* ext);
    // Copies one file, counting its bytes: 0 or -1. The target appears
    // under its name only when it is whole.
    int cvCopy(const char* from, const char* to);
    // Writes deskdata.ini into the program directory: 0 or -1.
    int CreateINI(const char* programDir);

    // The share of bytes copied, as the bar shows it: 2 to 99.
    static std::int16_t Percentage(std::int64_t copied, std::int64_t total);

private:
    void ShowProgress(int percentage);

    std::int16_t cancelflag = 0;
    std::int16_t firsttick = 1;
    bool copying = false;
    cvProgressControl* bar;
};

class cvShowDlg : public TDialog {
public:
    explicit cvShowDlg(TWindow* parent, TApplication* module = nullptr);
    void SetupWindow() override;
};
