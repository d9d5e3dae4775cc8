// The gallery's windows: a framed main window with a menu, a scrolled
// client area painted with the drawing functions, a child window, and a
// dialog.
#pragma once

#include <string>

#include "platform/owl/application.h"
#include "platform/owl/window.h"

// Menu command ids.
constexpr UINT CM_MESSAGEBOX = 101;
constexpr UINT CM_DIALOG = 102;
constexpr UINT CM_EXIT = 103;
constexpr UINT CM_CHECKED = 201;
constexpr UINT CM_GRAYED = 202;
constexpr UINT CM_ABOUT = 301;

class GalleryChild : public TWindow {
public:
    GalleryChild(TWindow* parent, int id, int x, int y);
    LPSTR GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    const TResponseTable& GetResponseTable() const override;
    void WMLButtonDblClk(TMessage& msg);

private:
    int clicks_ = 0;
};

class GalleryWindow : public TWindow {
public:
    // `demo` names what to open by itself once shown: "box", "dialog",
    // "menu", "min" or nothing.
    GalleryWindow(const std::string& demo);
    LPSTR GetClassName() override;
    void SetupWindow() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    const TResponseTable& GetResponseTable() const override;

    void CMMessageBox(TMessage& msg);
    void CMDialog(TMessage& msg);
    void CMExit(TMessage& msg);
    void CMChecked(TMessage& msg);
    void CMAbout(TMessage& msg);
    void WMTimer(TMessage& msg);
    void WMInitMenu(TMessage& msg);

private:
    std::string demo_;
    bool checked_ = true;
};

// Shows the gallery's dialog (built from a template in memory) and returns
// the button that ended it.
int RunGalleryDialog(HWND owner);

class GalleryApp : public TApplication {
public:
    GalleryApp(const std::string& demo);
    void InitMainWindow() override;

private:
    std::string demo_;
};
