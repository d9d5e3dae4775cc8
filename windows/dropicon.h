// cvDropIcon: the drag-and-drop part shared by icon windows and the icons in
// them. Each target says whether objects may be dropped on it and whether a
// drop there moves them; the state of the one drag that can run at a time is
// class-wide. A drop is message 1325 sent to the window under the pointer:
// the target makes copies of the dragged objects (or hands them to a service
// or application) and then has the origin delete its originals (a move) or
// show them again (a copy, a refusal, a cancelled drop).
#pragma once

#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>

class cvCommonIcon;
class cvSelectArray;

// cvButtonDown: 0 without a left button down on an icon, else this plus the
// keys held at the button-down.
inline constexpr int cvButtonDownBase = 4;
inline constexpr int cvButtonDownCtrl = 1;
inline constexpr int cvButtonDownShift = 2;

class cvDropIcon : public virtual ValidObject {
public:
    cvDropIcon() = default;
    cvDropIcon(const cvDropIcon&) = delete;
    cvDropIcon& operator=(const cvDropIcon&) = delete;

    // ---- virtual operations, in slot order ----

    virtual ~cvDropIcon();
    virtual int GtCanReceiveItem() { return receive; }
    virtual int GtConsumeItem() { return consume; }
    virtual int GtAddServiceMode() { return cvAddServMode; }
    virtual int GtLeftButtonDown() { return cvButtonDown; }
    virtual int GtMovingImage() { return cvImageMoved; }
    virtual cvDropIcon* GtStartDrag() { return cvOrigObject; }
    virtual HWND GtStartWindow() { return cvOrigDragWindow; }
    virtual cvSelectArray* GtItemsSelected() { return cvItemsSelected; }
    virtual POINT GtPointDragStart() { return cvDragStartPt; }
    virtual void StReceiveItem(int value) { receive = static_cast<std::int16_t>(value); }
    virtual void StConsumeItem(int value) { consume = static_cast<std::int16_t>(value); }
    virtual void StAddServiceMode(int value) { cvAddServMode = static_cast<std::int16_t>(value); }
    virtual void StLeftButtonDown(int value) { cvButtonDown = static_cast<std::int16_t>(value); }
    virtual void StMovingImage(int value) { cvImageMoved = static_cast<std::int16_t>(value); }
    virtual void StStartDrag(cvDropIcon* origin) { cvOrigObject = origin; }
    virtual void StStartWindow(HWND window) { cvOrigDragWindow = window; }
    virtual void StItemsSelected(cvSelectArray* items) { cvItemsSelected = items; }
    virtual void StPointDragStart(POINT point) { cvDragStartPt = point; }
    // The origin after a move: its originals go. Nothing here.
    virtual void ConsumeSelections() {}
    // The origin after a copy, refusal or cancel: its originals show again.
    // Nothing here.
    virtual void RestoreSelections() {}
    // Takes one copy made by a drop here; this default deletes it.
    virtual void RetrieveSingleItem(cvCommonIcon* object, POINT point, int first);
    // Starts a drag of items from origin's window.
    virtual void StartTheDrop(cvDropIcon* origin, cvSelectArray* items, HWND window);
    // The drop on this target at point (its client coordinates; x -1 =
    // place automatically).
    virtual void ExecuteTheDrop(POINT point);
    // Forgets the drag.
    virtual void EndTheDrop();
    // The button went up at point in window (the origin): 1 when the drop
    // is a move inside that window, 0 when it went elsewhere (message 1325
    // sent there, or the origin restored).
    virtual int SameDropAsDrag(HWND window, POINT point);
    // Makes the copies of the dragged objects for this target.
    virtual void RetrieveItems(POINT point);
    // The folder number this target stands for (0: none).
    virtual std::int32_t GtTheFolderNum() { return 0; }

    // ---- helpers of the drop ----

    // Whether folder number folderNumber contains this target (to any depth).
    bool IsAnAncestor(std::int32_t folderNumber);
    // Dragged folders that contain this target leave the origin's selection.
    void DeselectAnyAncestors();
    // Ctrl was held when the drag's button went down.
    static bool DragCopies() { return (cvButtonDown & cvButtonDownCtrl) != 0; }
    // The window currently under the pointer at a drop.
    static HWND GtReceiveWindow() { return cvReceiveWindow; }

    // Whether a drag is under way (a start window is set).
    static bool PdDragRunning() { return cvOrigDragWindow != nullptr || cvImageMoved != 0; }
    // Back to a program that has just started (tests).
    static void PdResetDragState();

protected:
    std::int16_t receive = 0;
    std::int16_t consume = 0;

    static std::int16_t cvButtonDown;
    static std::int16_t cvImageMoved;
    static std::int16_t cvAddServMode;
    static cvDropIcon* cvOrigObject;
    static HWND cvOrigDragWindow;
    static HWND cvReceiveWindow;
    static cvSelectArray* cvItemsSelected;
    static POINT cvDragStartPt;
};
