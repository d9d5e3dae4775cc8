// cvWindow: a folder window as the user sees it. An icon window with the
// folder tab drawn into its caption, the menu bar's enabling rules, the
// routing of menu commands to the focus window, add-service mode and the
// closing of all folder windows. The main window is a further subclass that
// shows the main folder and carries the menu bar.
//
// Menu command N reaches the main window as WM_COMMAND N; MenuOption sends
// it on to lastfocuson as message N, whose handler (one virtual per
// command, named WM plus the command) does the work in the focus window.
#pragma once

#include "core/dtmsgs.h"
#include "windows/iconwind.h"

#include <string>

inline constexpr classType cvWindowClass = 256;

// The system-menu item that turns the menu bar back on.
inline constexpr UINT cvMenuOnSysCommand = DM_MENUON;

class cvWindow : public cvIconWindow {
public:
    // The window of AFolder titled ATitle. AParent: the main window for a
    // folder window (which is then owned by it), none for the main window.
    cvWindow(TWindow* AParent, LPSTR ATitle, cvFolderIcon* AFolder);
    ~cvWindow() override;

    classType isA() const override { return cvWindowClass; }
    const char* nameOf() const override { return "cvWindow"; }
    LPSTR GetClassName() override;
    void SetupWindow() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    const TResponseTable& GetResponseTable() const override;
    void DefCommandProc(TMessage& msg) override;
    void DefWndProc(TMessage& msg) override;

    void CreateChild(cvFolderIcon* folder) override;
    cvVisibleIcon* AddWindowDtl(cvCommonIcon* object, int select, int x, int y, int deselectOthers, int flag) override;
    void RemoveThisItem(cvVisibleIcon* icon) override;

    // ---- virtual operations added, in slot order ----

    // Draws the folder tab and the object count into the caption.
    virtual void cvDrawFolderTab(int active);
    // Command handlers of the document searches; flag 1: the documents
    // found or created become icons of this folder.
    virtual void FldrAddProfile(UINT message, int flag);
    virtual void FldrProfileSearch(UINT message, int flag);
    virtual void FldrFullText(UINT message, int flag);
    virtual void FldrSearchResult(UINT message, int flag);
    virtual void FldrWorkList(UINT message, int flag);

    // ---- operations ----

    // The tab and the rest of the caption for text, window coordinates.
    void cvGetCaptionAreas(const char* text, RECT& tab, RECT& rest);
    void DrawAlignmentRectangle(HDC dc, int shift);
    // A service for menu command message (add-service mode).
    void InstallNewService(UINT message);
    // Enables (enable non-zero) or grays every item of menu, recursively.
    static void AllMenuOptions(HMENU menu, int enable);
    int GtAlignmentShown() const { return alignmentshown ? 1 : 0; }
    void StAlignmentShown(int on) { alignmentshown = on != 0; }

    // ---- message handlers ----

    virtual void cvSetMainTitle(TMessage& msg);
    void WMNCActivate(TMessage& msg) override;
    virtual void WMNCPaint(TMessage& msg);
    virtual void WMCeaseServiceSetup(TMessage& msg);
    virtual void ReallyCloseAll(TMessage& msg);
    void InterceptSysMenu(TMessage& msg) override;
    virtual void MenuAccessChange(TMessage& msg);
    void WMSize(TMessage& msg) override;
    virtual void RemoteUpdateCaption(TMessage& msg);
    virtual void RedrawAllIcons(TMessage& msg);

    // Menu commands as messages in the focus window.
    virtual void WMNewSearch(TMessage& msg);
    virtual void WMNewFolder(TMessage& msg);
    virtual void WMNewService(TMessage& msg);
    virtual void WMNewApplication(TMessage& msg);
    virtual void WMOpen(TMessage& msg);
    virtual void WMKeyF7(TMessage& msg);
    virtual void WMKeyF8(TMessage& msg);
    virtual void WMRemove(TMessage& msg);
    virtual void WMProperties(TMessage& msg);
    virtual void WMWindowFormat(TMessage& msg);
    virtual void WMPrint(TMessage& msg);
    virtual void WMExit(TMessage& msg);
    virtual void WMCreateProfile(TMessage& msg);
    virtual void WMNewProfileSearch(TMessage& msg);
    virtual void WMNewFullTextSearch(TMessage& msg);
    virtual void WMNewLastResults(TMessage& msg);
    virtual void WMNewWorklist(TMessage& msg);
    virtual void WMProfileAdd(TMessage& msg);
    virtual void WMProfileChange(TMessage& msg);
    virtual void WMProfileDelete(TMessage& msg);
    virtual void WMProfileCopy(TMessage& msg);
    virtual void WMGotoProfile(TMessage& msg);
    virtual void WMComment(TMessage& msg);
    virtual void WMAdditionalInfo(TMessage& msg);
    virtual void WMPreview(TMessage& msg);
    virtual void WMCheckIn(TMessage& msg);
    virtual void WMCheckOut(TMessage& msg);
    virtual void WMVersionControl(TMessage& msg);
    virtual void WMChangeDataset(TMessage& msg);
    virtual void WMProfileSearch(TMessage& msg);
    virtual void WMFullTextSearch(TMessage& msg);
    virtual void WMSearchScope(TMessage& msg);
    virtual void WMLastResults(TMessage& msg);
    virtual void WMWorklist(TMessage& msg);
    virtual void WMMenuOff(TMessage& msg);
    virtual void WMFolderAppearance(TMessage& msg);
    virtual void WMSpecificOptions(TMessage& msg);
    virtual void WMSaveSettings(TMessage& msg);
    virtual void WMExitCorvane(TMessage& msg);
    virtual void WMDefaultFormats(TMessage& msg);
    virtual void WMDesktopSettings(TMessage& msg);
    virtual void WMAccessRights(TMessage& msg);
    virtual void WMAliasList(TMessage& msg);
    virtual void WMCascade(TMessage& msg);
    virtual void WMTile(TMessage& msg);
    virtual void WMArrangeIcons(TMessage& msg);
    virtual void WMCloseAll(TMessage& msg);
    virtual void WMStraightenIcons(TMessage& msg);
    virtual void WMAlignIcons(TMessage& msg);
    virtual void WMHelpContents(TMessage& msg);
    virtual void WMHelpOnHelp(TMessage& msg);
    virtual void WMAbout(TMessage& msg);

    // The handler of menu command number, or null when number is none.
    using CommandHandler = void (cvWindow::*)(TMessage&);
    static CommandHandler CommandHandlerOf(UINT number);

private:
    // The caption text of the count part of the tab.
    std::string CountText(bool withWord) const;
    bool alignmentshown = false;

    // Command work shared by several commands.
    void AddNewObject(cvCommonIcon* object);
    void TakeChosenDocument(LONG number, int flag);
    void AlignSelection(int choice, const RECT& band);
};
