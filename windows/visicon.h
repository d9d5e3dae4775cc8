// cvVisibleIcon: one shown object of a folder window, as a light child
// window of its own. It paints the object's face on the folder colour,
// reports the mouse to its icon window as WM_COMMAND notifications (codes
// below, lParam = the icon's window) and is itself a drop target.
#pragma once

#include "platform/owl/window.h"
#include "windows/dropicon.h"

#include <cstdint>

class cvCommonIcon;
class cvFolderIcon;

inline constexpr classType cvVisibleIconClass = 258;

// Notification codes an icon sends its icon window.
inline constexpr WORD cvIconButtonDown = 4;
inline constexpr WORD cvIconButtonUp = 8;
inline constexpr WORD cvIconDoubleClick = 16;
inline constexpr WORD cvIconRightButton = 32;
inline constexpr WORD cvIconDragMove = 64;

class cvVisibleIcon : public TWindow, public cvDropIcon {
public:
    // The icon of object in the icon window parent, at (x, y) of its client
    // area with the object's box size. The object's parent window becomes
    // parent; receive and consume are the object's.
    cvVisibleIcon(TWindow* parent, cvCommonIcon* object, cvFolderIcon* folder, int x, int y);
    ~cvVisibleIcon() override;

    classType isA() const override { return cvVisibleIconClass; }
    const char* nameOf() const override { return "cvVisibleIcon"; }
    LPSTR GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    const TResponseTable& GetResponseTable() const override;

    // ---- virtual operations added, in slot order ----

    // The last reported mouse point, screen coordinates.
    virtual POINT GtClickPoint() { return screenpoint; }
    virtual int GtIconDisplayMode();
    virtual void StIconDisplayMode(int mode);
    // Selected (mode 0x100) or normal (0x200).
    virtual void SelectIcon(int flag);
    void RetrieveItems(POINT point) override;
    void RetrieveSingleItem(cvCommonIcon* object, POINT point, int first) override;
    std::int32_t GtTheFolderNum() override;

    // ---- accessors ----

    // The object's id: the icon window finds an object's icon by it.
    int GetId() const { return Attr.Id; }
    cvCommonIcon* GtObject() const { return object; }
    cvFolderIcon* GtFolder() const { return folder; }
    void StFolder(cvFolderIcon* value) { folder = value; }
    // Where the left button went down, client coordinates of the icon.
    POINT GtIconClickPoint() const { return POINT{clickx, clicky}; }
    // Repaints the face.
    void ReDisplay();
    // Takes the object's current box size (the look may have changed).
    void TakeBoxSize();

    // Message handlers.
    void WMLButtonDown(TMessage& msg) override;
    void WMLButtonUp(TMessage& msg) override;
    void WMMouseMove(TMessage& msg) override;
    void WMLButtonDouble(TMessage& msg);
    void WMRButtonDown(TMessage& msg);
    void WMEraseBkgnd(TMessage& msg);
    void WMNCDestroy(TMessage& msg) override;
    // Message 1325.
    void DroppedHere(TMessage& msg);

private:
    // Tells the icon window: WM_COMMAND with the code, lParam = this window.
    void Notify(WORD code);
    void RecordScreenPoint(LPARAM lParam);
    void ForgetObject();

    std::int16_t clickx = 0;
    std::int16_t clicky = 0;
    POINT screenpoint{0, 0};
    cvFolderIcon* folder;
    bool painting = false;
    cvCommonIcon* object;
    TWindow* iconwindow;  // the icon window, also while it deletes its children
};
