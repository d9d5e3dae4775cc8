// The small dialogs of the menu commands: desktop settings, About, the kind
// of a new search, the add-service notice and the choice of an alignment.
#pragma once

#include "platform/owl/dialog.h"

#include <string>

#include <cstdint>

class cvDTSettingsDlg : public TDialog {
public:
    cvDTSettingsDlg(TWindow* parent, LPCSTR name);
    void SetupWindow() override;
    // Stores every box into its setting.
    void Ok(TMessage& msg) override;
    void DesktopSettingsHelp(TMessage& msg);
    const TResponseTable& GetResponseTable() const override;
};

class cvAboutDlg : public TDialog {
public:
    explicit cvAboutDlg(TWindow* parent);
    void SetupWindow() override;
};

// Profile search (value 1) or full-text search (value 0).
class cvSearchTypeDlg : public TDialog {
public:
    cvSearchTypeDlg(TWindow* parent, LPCSTR name, std::int16_t& profile);
    void SetupWindow() override;
    void Ok(TMessage& msg) override;

private:
    std::int16_t& profile;
};

// Shown modeless while a folder window places services; tells the window
// when it goes away.
class cvAddServiceIconDlg : public TDialog {
public:
    cvAddServiceIconDlg(TWindow* parent, LPCSTR name, HWND folderWindow);
    void SetupWindow() override;
    void AddServiceHelp(TMessage& msg);
    void WMDestroy(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;

private:
    HWND folderwindow;
};

// The alignment chosen: 0 top, 1 vertical centre, 2 bottom, 3 left,
// 4 horizontal centre, 5 right; -1 when none.
class AlignIconsDlg : public TDialog {
public:
    AlignIconsDlg(TWindow* parent, std::int16_t& choice);
    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    void AlignIconsHelp(TMessage& msg);
    const TResponseTable& GetResponseTable() const override;

private:
    std::int16_t& choice;
};

// The About box's version line: "Version 4.1   Jun 02 1995" from the text
// before the version and a compiler date ("Jun  2 1995").
std::string cvAboutVersionLine(const char* versionText, const char* buildDate);
