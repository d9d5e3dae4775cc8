// cvAliasWindow: where alias lists are made, opened, filled and saved. An
// icon window over a list folder of its own (number -1) that holds one
// list's entries, with its own menu "CVALIASMENU". Objects dragged in from
// folders become entries (copies: the folder keeps its objects); Save
// writes the list file and brings this desktop's folder attached to the
// list up to date, and every other desktop sees the list at its next read.
//
// Who may do what: the owner and a system manager everything; a manager
// adds entries with the create right, changes them with modify, removes
// them with delete; anybody else may only look. Making lists needs access
// right 130 or system-manager standing.
#pragma once

#include "alias/aliaslst.h"
#include "alias/aliassave.h"
#include "core/cvtext.h"
#include "windows/iconwind.h"

#include <cstdint>
#include <memory>
#include <string>

// The desktop right that lets a user make alias lists.
inline constexpr int cvAliasListRight = 130;

class cvAliasWindow : public cvIconWindow {
public:
    // The window over listFolder (taken over: the window deletes it),
    // owned by parent; previous is the folder window to go back to.
    cvAliasWindow(TWindow* parent, cvFolderIcon* listFolder, HWND previous);
    ~cvAliasWindow() override;

    LPSTR GetClassName() override;
    void SetupWindow() override;
    const TResponseTable& GetResponseTable() const override;

    // Drops: refused without the right to add; folders refused one by one.
    void ExecuteTheDrop(POINT point) override;
    void RetrieveSingleItem(cvCommonIcon* object, POINT point, int first) override;
    // Entries dragged out of the list stay in it.
    void ConsumeSelections() override;
    void WMLButtonDouble(TMessage& msg) override;
    void WMClose(TMessage& msg) override;
    void DefWndProc(TMessage& msg) override;

    // ---- commands ----
    void NewAliasList(TMessage& msg);
    void OpenAliasList(TMessage& msg);
    void SaveAliasList(TMessage& msg);
    void SaveAliasListAs(TMessage& msg);
    void ExitAliasList(TMessage& msg);
    void AliasProperties(TMessage& msg);
    void AliasDelete(TMessage& msg);
    void AliasManagers(TMessage& msg);
    void AliasHelp(TMessage& msg);
    void AliasMenuState(TMessage& msg);

    // What Open and Save as do once their dialogs agreed: reads list file
    // name into the window; saves the list quietly as owner's list name.
    void OpenList(const char* name);
    int SaveListAs(const char* ownerCode, const char* name);
    // Writes the list under name: 0, or -1 after the failure message.
    // quiet: no message on success.
    int cvSaveAliasList(const char* name, int quiet);

    // ---- state ----
    const cvText& GtListName() const { return listname; }
    const cvText& GtOwner() const { return owner; }
    cvManagerDetailArray& GtManagers() { return managers; }
    std::int32_t GtNextAliasId() const { return nextaliasid; }
    int GtChanged() const { return changed; }
    // Whether the user may add, change or remove entries; make lists.
    bool MayCreate() const;
    bool MayModify() const;
    bool MayDelete() const;
    bool MayMakeLists() const;

private:
    bool HasAllRights() const;
    void SetAliasCaption();
    void SetMenuTexts();
    // When the list has changed, asks whether to save it.
    void OfferToSave();
    // Empties the window: icons, entries, managers, edits.
    void ClearList();
    void FindOwnManager();
    cvAliasListData Data();

    cvText listname;
    cvText owner;
    cvManagerDetailArray managers;
    std::int32_t nextaliasid = -1;
    std::int16_t changed = 0;
    cvManagerDetail* ownmanager = nullptr;
    HWND previouswindow;

    std::unique_ptr<cvFolderIcon> listfolder;
    cvAliasEdits edits;
    // The list was read from (or last saved to) its file: a save under its
    // name merges with the file.
    bool listread = false;
    // The user this desktop runs for, and whether the DMS makes them a
    // system manager.
    std::string user;
    bool sysmgr = false;
    HMENU menu = nullptr;
};
