// The access rights dialog of the system manager: per DMS user group the
// rights it has, or that it follows the default rights; with the dialog
// that picks a group to copy rights from, and a preview of the menu bar a
// member of the current group gets.
#pragma once

#include "access/acclist.h"
#include "access/cvaccess.h"
#include "core/cvtext.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

// The right that opens and saves the access rights.
inline constexpr int cvAccessRightsRight = 63;

class cvAccessRightsDlg : public TDialog {
public:
    // menuModule holds the menu "COMMANDS" whose commands are listed.
    cvAccessRightsDlg(TWindow* parent, TApplication* menuModule);

    void SetupWindow() override;
    const TResponseTable& GetResponseTable() const override;

    void ChgGroupFocus(TMessage& msg);
    void ChangeTheRights(TMessage& msg);
    void SaveAndExit(TMessage& msg);
    void SaveGroupRights(TMessage& msg);
    void UseDefaultRights(TMessage& msg);
    void CopyGroupRights(TMessage& msg);
    void RestoreGroupRights(TMessage& msg);
    void NoGroupRights(TMessage& msg);
    void AllGroupRights(TMessage& msg);
    void ShowRightsHelp(TMessage& msg);
    void ViewAsGroup(TMessage& msg);

    // Whether Close wrote the access files.
    bool Saved() const { return saved; }
    // The current group's rights as marked now (the 20 bytes a save keeps;
    // the default rights while the group follows them).
    cvText MarkedRights() const;

private:
    void ReadDMSGroups();
    // The group of a group-list entry (its text up to the default marker).
    cvGroupAccess* GroupOfEntry(int entry) const;
    std::string EntryText(int entry) const;
    std::string EntryTextFor(const cvGroupAccess& group) const;
    void ReadAndSetList(const cvGroupAccess& group);
    void DisplayAccessRights(bool trackChanges);
    void GtNewAccessRights(bool ask);
    void SaveOldAccess(bool ask);
    void ShowDefaultMarks();
    // Writes the temporary files and puts them in place, with the warnings.
    void WriteAccessFiles();

    cvText defaultrights{nullptr, cvRightsLength};
    cvAccessArray groups{10, 1};
    cvListToAccess entries;
    cvText defaultcode;
    bool savetoclose = false;
    bool groupchanged = false;
    bool groupusesdefault = false;
    int currentgroup = -1;
    int lastmarked = 0;
    bool saved = false;

    TApplication* menumodule;
    TComboBox* grouplist;
    TStatic* description;
    TListBox* rightslist;
};

// Picks another group whose rights are copied; result: the chosen group's
// index in the group list, or -1.
class cvCopyAccessDlg : public TDialog {
public:
    cvCopyAccessDlg(TWindow* parent, TComboBox* groupList, int& result, int currentGroup);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void ShowCopyHelp(TMessage& msg);

private:
    TComboBox* grouplist;
    int& result;
    int currentgroup;
    TListBox* copylist;
};

// Shows a menu bar built from rights, as a member who has them gets it.
class cvMenuPreviewDlg : public TDialog {
public:
    cvMenuPreviewDlg(TWindow* parent, const std::string& groupCode, const cvText& rights);

    void SetupWindow() override;
private:
    std::string groupcode;
    cvText rights;
};

// Opens the access rights dialog for the current user, who needs right 63
// (else a message and nothing happens); after a save, the user's rights
// and menu bar are read again and menuOwner gets the new bar. Returns the
// dialog's result, or -1 when refused.
int cvRunAccessRights(TWindow* parent, TApplication* menuModule, HWND menuOwner);
