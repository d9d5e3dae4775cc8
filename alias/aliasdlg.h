// The dialogs of the alias lists: a new list's owner and name (also Save
// as), opening a list, the list's managers and their rights, and the
// properties of an alias object in a folder.
#pragma once

#include "alias/aliaslst.h"
#include "core/cvtext.h"
#include "look/cvbitmap.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <string>
#include <vector>

class cvCommonIcon;

// The DMS's user codes, in the DMS's order.
std::vector<std::string> cvDmsUserCodes();

// A list name from what the user typed: cut at the first "." with ".als"
// appended; empty when nothing is left.
std::string cvAliasListNameOf(const std::string& typed);

// Owner and name of a new list ("cvNewAliasList"). On OK owner and name
// hold the choice (the name with ".als").
class cvNewAliasDlg : public TDialog {
public:
    cvNewAliasDlg(TWindow* parent, cvText& owner, cvText& name);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void HelpButton(TMessage& msg);

private:
    cvText& owner;
    cvText& name;
    TComboBox* owners;
};

// Picks a list file of the desk-data directory that the user may open
// ("cvEditAlias"). On OK name holds the list's name.
class cvOpenAliasDlg : public TDialog {
public:
    cvOpenAliasDlg(TWindow* parent, cvText& name, const std::string& user, bool systemManager);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;

private:
    cvText& name;
    std::string user;
    bool sysmgr;
    TListBox* lists;
};

// Edits a list's managers ("cvManagerList"): OK replaces managers with the
// dialog's.
class cvAliasManagers : public TDialog {
public:
    cvAliasManagers(TWindow* parent, cvManagerDetailArray& managers);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void AddManager(TMessage& msg);
    void RemoveManager(TMessage& msg);
    void ManagerChosen(TMessage& msg);
    void RightChanged(TMessage& msg);
    void HelpButton(TMessage& msg);

private:
    cvManagerDetail* Selected();
    void ShowRights();

    cvManagerDetailArray& managers;
    cvManagerDetailArray edited;
    TListBox* users;
    TListBox* chosen;
};

// The properties of an alias object ("AliasProps"): description and
// picture; OK stores them into the object.
class cvAliasPropDlg : public TDialog {
public:
    cvAliasPropDlg(TWindow* parent, cvCommonIcon& object);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void ChangeIconButton(TMessage& msg);
    void HelpButton(TMessage& msg);

private:
    cvCommonIcon& object;
    cvBitmapControl* image;
};
