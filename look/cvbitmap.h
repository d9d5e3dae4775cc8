// cvBitmap: an object's picture (a resource of the program or a file, with
// the icon number inside that file) loaded as a bitmap or an icon, drawn into
// faces and turned into drag cursors. cvBitmapControl shows one in a dialog.
// Objects showing the same picture (the same resource, or files with the
// same bytes and icon number) share one loaded copy of it.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/controls.h"
#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <string>

// The picture shown when no other can be loaded.
inline constexpr const char* cvFallbackPicture = "CVDSKTOP";

class cvBitmap : public virtual ValidObject {
public:
    // Keeps the name (may be null) and loads the picture. A picture that
    // cannot be loaded leaves name, icon number and from-disk flag as given.
    cvBitmap(const char* imageName, int iconNumber, int fromDisk = 1);
    // Reads the record (the icon number only from file version 110 on) and
    // loads the picture; a picture that cannot be loaded shows "CVDSKTOP"
    // and leaves name and icon number as read. A short or failed read of
    // the record marks the object invalid.
    cvBitmap(HFILE file, int fileVersion);
    cvBitmap(const cvBitmap&) = delete;
    cvBitmap& operator=(const cvBitmap&) = delete;
    virtual ~cvBitmap();

    // Replaces the name and loads the picture: 0 on success; non-zero when
    // nothing at all could be loaded (name and picture stay as they were).
    int StBmapDisk(const char* imageName, int iconNumber);
    // The image name (null when empty).
    const char* GtBmapDisk() const;
    int GetIconNumber() const { return iconnumber; }
    // Non-zero when a bitmap or an icon is loaded.
    int GtIsValidBmap() const { return (bitmap || icon) ? 1 : 0; }
    // 0 when the picture came from the program's resources by its name.
    int GtFromDisk() const { return fromdisk; }
    // Shared with the other objects showing the picture: neither destroyed
    // nor drawn into by the caller.
    HBITMAP GtBitmap() const { return bitmap; }
    HICON GtIcon() const { return icon; }

    // Draws the picture at (x, y) in width x height (both 0: its own size),
    // stretched or cut; an icon keeps its transparent parts. other, when
    // given, is drawn instead of the object's own picture.
    void DisplayBmap(int x, int y, int stretch, HDC dc, int width, int height, HBITMAP other = nullptr) const;

    // A drag cursor made from the picture; owned is set to 1 (the caller
    // destroys the cursor). 0 when there is no picture.
    HCURSOR GtCursorHandle(HWND window, int& owned) const;
    HCURSOR BitmapToCursor(HWND window, HBITMAP source = nullptr) const;
    HCURSOR IconToCursor(HWND window, HICON source = nullptr) const;

    // Writes the record; -1 as soon as any part is written short.
    int cvSave(HFILE file) const;

    // The module whose resources are searched (none: names are never
    // looked up as resources).
    static void StBitmapInstance(HINSTANCE instance);
    static HINSTANCE GtBitmapInstance();
    // The icon directory, a DOS path ending in a backslash ("" = none).
    static void StIconDirectory(const char* path);
    static const std::string& GtIconDirectory();

private:
    int LoadPicture(const char* imageName, int iconNumber);
    void ReleasePicture();

    std::int16_t fromdisk = 1;
    cvText imagename;
    std::int16_t iconnumber = 0;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
};

// A dialog control (window class "cvBitmapControl") showing a picture
// stretched to its window.
class cvBitmapControl : public TControl {
public:
    // The control with this id in the parent dialog's resource.
    cvBitmapControl(TWindow* parent, int resourceId, const char* imageName, int iconNumber,
                    TApplication* module = nullptr);

    const char* nameOf() const override { return "cvBitmapControl"; }
    LPSTR GetClassName() override;
    // Draws the picture at (0, 0) stretched to the window's size.
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    // The control paints itself rather than leaving it to its class.
    void WMPaint(TMessage& msg) override;
    // Repaints the whole control with its background erased.
    void ReDisplay();

    cvBitmap& GtPicture() { return picture; }

    // Registers the window class, so that dialog templates can name it;
    // FALSE when that fails.
    static BOOL RegisterControlClass(HINSTANCE instance);

private:
    cvBitmap picture;
};
