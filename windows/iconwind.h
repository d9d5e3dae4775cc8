// cvIconWindow: the window that shows one folder as a field of icons. Every
// shown object is a cvVisibleIcon child at its content position minus the
// scroll position. The window paints the folder colour, keeps its scroll
// bars matched to the icons' extent, owns the selection, and does click and
// rubber-band selection, arrow keys, moving icons, receiving drops, opening
// and removing, and the rules of which folder window holds the desktop's
// focus (lastfocuson). It writes its geometry and scroll position back into
// the folder.
#pragma once

#include "objects/fldrdtls.h"
#include "platform/owl/window.h"
#include "windows/dropicon.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class cvCommonIcon;
class cvFolderIcon;
class cvVisibleIcon;

inline constexpr classType cvIconWindowClass = 273;

class cvIconWindow : public TWindow, public cvDropIcon {
public:
    // The window of folder (not owned) titled title, owned by parent (none
    // for the main window); its geometry is the folder's last open place.
    cvIconWindow(TWindow* AParent, LPSTR ATitle, cvFolderIcon* AFolder);
    ~cvIconWindow() override;

    classType isA() const override { return cvIconWindowClass; }
    const char* nameOf() const override { return "cvIconWindow"; }
    LPSTR GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;
    void SetupWindow() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    const TResponseTable& GetResponseTable() const override;
    void DefChildProc(TMessage& msg) override;
    void DefCommandProc(TMessage& msg) override;

    // ---- virtual operations added, in slot order ----

    // Makes the children of the folder's shown objects.
    virtual void cvShowIcons();
    std::int32_t GtTheFolderNum() override;
    // A document icon for a DMS document; the object or null.
    virtual cvCommonIcon* AddDocumentDetail(std::int32_t documentNumber, const char* dataset, int select);
    // Removes an object from view (mode 1, not saved).
    virtual void RemoveThisItem(cvVisibleIcon* icon);
    // Deselects icon (every icon with all).
    virtual void DeselectAnIcon(cvVisibleIcon* icon, int all);
    void ConsumeSelections() override;
    void RestoreSelections() override;
    // Opens a window for folder, or activates the one that shows it.
    virtual void CreateChild(cvFolderIcon* folder);
    // Adds object to the folder (x -1: placed automatically, else content
    // coordinates) and shows it; selects it when select is set. The child
    // or null.
    virtual cvVisibleIcon* AddWindowDtl(cvCommonIcon* object, int select, int x, int y, int deselectOthers, int flag);
    void RetrieveSingleItem(cvCommonIcon* object, POINT point, int first) override;
    // This window becomes the focus window.
    virtual void TrulyActive();
    virtual void RemoveSelectedItems();
    // Forwards menu command message to the focus window.
    virtual void MenuOption(UINT message);
    // Deletes every child and every object of the folder.
    virtual void ClearListDetail();
    // Deletes one child.
    virtual void DelVisibleIcon(cvVisibleIcon* child);

    // ---- selection ----

    void SelectAnIcon(cvVisibleIcon* icon, int deselectOthers, int focus);
    void FocusOnIcon(cvVisibleIcon* icon, int flag);
    // Selects every shown object whose box touches band (client coordinates).
    void SelectInRectangle(const RECT& band, int deselectOthers);
    void SelectIconFromKB(UINT direction);
    // Switches to the next (forward 1) or previous folder window.
    void ChooseDTWindow(int forward);
    int GtNumSelDtls() const { return selection.getItemsInContainer(); }
    cvSelectArray& GtSelection() { return selection; }
    cvVisibleIcon* GtFocusIcon() const { return focusicon; }
    // The child that shows object, or null.
    cvVisibleIcon* IconOf(const cvCommonIcon* object) const;
    cvFolderIcon* GtFolder() const { return folder; }

    // ---- layout and scrolling ----

    void CalcScrollBars();
    // Scrolls so that a box at position (content coordinates) of size shows.
    void ScrollToViewIcon(POINT position, POINT size);
    // The union of the selected icons' rectangles (client coordinates).
    void CalcSelectRectangle();
    RECT GtSelectRectangle() const { return selectrect; }
    // Arrange (1) or straighten (0) the icons.
    void DisplayArrangedIcons(int arrange);
    // Opens the selection (double click, Open command).
    void OpenSelection();

    // ---- class-wide ----

    static HWND lastfocuson;
    static cvSelectArray* actvfldrsel;
    static std::int16_t uniqueactivate;
    static std::int16_t menuavailable;
    // Back to a program that has just started (tests).
    static void PdResetFocusState();

    // ---- message handlers ----

    void WMLButtonDown(TMessage& msg) override;
    void WMLButtonUp(TMessage& msg) override;
    void WMMouseMove(TMessage& msg) override;
    virtual void WMLButtonDouble(TMessage& msg);
    virtual void WMRButtonDown(TMessage& msg);
    void WMActivate(TMessage& msg) override;
    virtual void WMNCActivate(TMessage& msg);
    void WMHScroll(TMessage& msg) override;
    void WMVScroll(TMessage& msg) override;
    void WMSize(TMessage& msg) override;
    void WMMove(TMessage& msg) override;
    virtual void TrapMinMax(TMessage& msg);
    virtual void InterceptSysMenu(TMessage& msg);
    virtual void KeyboardInput(TMessage& msg);
    void WMClose(TMessage& msg) override;
    void SelectIconUp(TMessage& msg);
    void SelectIconDown(TMessage& msg);
    void SelectIconLeft(TMessage& msg);
    void SelectIconRight(TMessage& msg);
    void ShiftSelectIconUp(TMessage& msg);
    void ShiftSelectIconDown(TMessage& msg);
    void ShiftSelectIconLeft(TMessage& msg);
    void ShiftSelectIconRight(TMessage& msg);
    void SelectNextFolder(TMessage& msg);
    void SelectPrevFolder(TMessage& msg);
    void DroppedHere(TMessage& msg);
    void RemoteDeselect(TMessage& msg);
    void LoseFocusDeselect(TMessage& msg);
    void SetNewFolderPtr(TMessage& msg);
    void ApproveActive(TMessage& msg);
    void WMRefreshAnIcon(TMessage& msg);
    void CreateAFolder(TMessage& msg);
    void ActivateSpecificWindow(TMessage& msg);
    void RemoteCallFocus(TMessage& msg);
    void AddWindowDtlMessage(TMessage& msg);
    void CanDropOnIcons(TMessage& msg);
    void DeleteAlias(TMessage& msg);

    // Tells the user a DMS call still runs.
    void InIntegrationsMessage();

protected:
    // The icon-window part of AddWindowDtl (cvWindow adds the tab).
    cvVisibleIcon* AddAndShow(cvCommonIcon* object, int select, int x, int y, int deselectOthers);
    // Whether this window shows the main folder.
    bool ShowsMainFolder() const;
    // Deselects everything.
    void DeselectAll() { DeselectAnIcon(nullptr, 1); }

    cvFolderIcon* folder;
    cvSelectArray selection{10, 3};
    cvVisibleIcon* focusicon = nullptr;
    std::int16_t buttondownx = 0, buttondowny = 0;
    bool dragpending = false;
    std::int16_t lastdragx = 0, lastdragy = 0;
    bool movingboxshown = false;
    RECT selectrect{0, 0, 0, 0};
    bool bandactive = false;
    std::int16_t bandanchorx = 0, bandanchory = 0;
    RECT bandrect{0, 0, 0, 0};
    HCURSOR dragcursor = nullptr;
    bool cursorcreated = false;
    bool recalculating = false;
    bool activationrequested = false;
    bool inactivecaption = false;

private:
    // The mouse handling shared by the window and its icons' notifications.
    void ButtonDownOnIcon(cvVisibleIcon* icon);
    void RightButtonOnIcon(cvVisibleIcon* icon);
    void ButtonUpAt(POINT point, bool shift);
    void MouseMoveAt(POINT point);
    void StartDrag();
    void MoveSelectionBy(POINT offset);
    // The drag outline, drawn and erased by exclusive-or.
    void DrawMovingBox(POINT offset);
    void RemoveMovingBox();
    void DrawBand();
    // The selection's objects hidden (drag) or shown selected again.
    void HideSelection();
    POINT ScrollPos() const;
    // Moves the scroller and the folder to a position.
    void StoreScrollPos(long x, long y);
    // The window's place (and size) go to the folder.
    void StoreGeometry(bool withSize);
    // Makes the child of object at (x, y) of the client area; null when it
    // cannot be made.
    cvVisibleIcon* MakeIcon(cvCommonIcon* object, int x, int y);
    // A client point of a child's notification, from the icon's own point.
    POINT ClientPointOf(cvVisibleIcon* icon, POINT iconPoint) const;
    POINT movingoffset{0, 0};
    // The children by object: the folder's order and the icons meet here.
    std::unordered_map<const cvCommonIcon*, cvVisibleIcon*> icons;
    // Where the window was moved into reach at opening; the saved place
    // stays until the user moves it.
    POINT placedat{0, 0};
    bool keepsavedpos = false;
};
