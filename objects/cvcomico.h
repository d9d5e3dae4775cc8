// cvCommonIcon: what every desktop object has. Its picture, its caption, its
// kind, its look, its selection and focus word, the window that shows it and,
// for an alias object, the alias list it comes from. It writes and reads the
// common part that starts every object record and draws the object's face.
//
// Common record (little-endian): picture record, caption (stored cvText),
// type (int16), look status (int16), the 115-byte look when the status is 2,
// then from file version 110 on the alias id (int16) and, when it is above 0,
// the alias list name (stored cvText), then from version 400 on the display
// mode (uint16). Every save writes version 400.
#pragma once

#include "core/cvtext.h"
#include "look/cvbitmap.h"
#include "look/cvtxtdsp.h"
#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TWindow;
class cvIconInfo;
class cvTextAtt;

// Object kinds; an alias entry of a contents list has the kind -1.
inline constexpr int cvAliasEntryType = -1;
inline constexpr int cvDocumentType = 0;
inline constexpr int cvFolderType = 1;
inline constexpr int cvSearchType = 2;
inline constexpr int cvApplicationType = 3;
inline constexpr int cvServiceType = 4;

// Look status of an object that has a look of its own (any other value: the
// kind's default look, written as 0).
inline constexpr int cvOwnLook = 2;

// Display mode word. A non-zero low byte means the object is not drawn.
inline constexpr unsigned cvModeHiddenMask = 0x00FF;
inline constexpr unsigned cvModeRemoved = 0x0001;      // removed from view: not saved
inline constexpr unsigned cvModeDragHidden = 0x0002;   // hidden while dragged
inline constexpr unsigned cvModeDragHidden2 = 0x0010;  // hidden while dragged
inline constexpr unsigned cvModeSelected = 0x0100;
inline constexpr unsigned cvModeNormal = 0x0200;
inline constexpr unsigned cvModeSelectedUnfocused = 0x0400;
inline constexpr unsigned cvModeHadFocus = 0x0800;
inline constexpr unsigned cvModeFocus = 0x1000;

class cvCommonIcon : public cvBitmap, public cvText, public cvTextDisplay, public virtual ValidObject {
public:
    // A new object: picture by name (icon number 0), caption copied, type 0,
    // look status 2 with no look yet, display mode 512, no alias. The
    // animation names are copied (fewer when memory runs out). The derived
    // constructor then sets the type and usually the kind's default look.
    cvCommonIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* caption,
                 const char* const* animationNames = nullptr, int animationCount = 0);
    // A copy under a new id: picture, caption, parent, type and animation
    // names of source; its own look deep-copied (else the type's default).
    // With an alias list name: that name and aliasId (0 when the copy of the
    // name fails), display mode 512. Without: display mode, alias id and
    // alias list name of source.
    cvCommonIcon(std::int32_t id, const cvCommonIcon& source, const char* aliasListName, int aliasId);
    // Reads the common part at the file's current position with the rules
    // of the desktop file version being read (cvDiskIO::cvGetFileVersion).
    // Invalid at the first short read or unreadable part.
    cvCommonIcon(std::int32_t id, HFILE file);
    // The same with the version given.
    cvCommonIcon(std::int32_t id, HFILE file, int fileVersion);
    cvCommonIcon(const cvCommonIcon&) = delete;
    cvCommonIcon& operator=(const cvCommonIcon&) = delete;

    // ---- virtual operations, in order of responsibility ----

    ~cvCommonIcon() override;
    // Whether objects can be dropped on this one: 0.
    virtual int GtDoesReceive();
    // Whether a drop takes the dropped objects over: 0.
    virtual int GtDoesConsume();
    // The look the object is drawn with (null when it has none yet).
    virtual cvIconInfo* GtFormatPtr();
    // 1 when the object is an alias: an alias id above 0 and a list name.
    virtual int GtIsIconAlias();
    // Sets look and status: a null look changes nothing; an owned look is
    // deleted first; with status 2 the object owns the new look. Returns 0.
    virtual int StIconLookStatus(int status, cvIconInfo* look);
    // Stores the display mode word and returns it.
    virtual int StIconDisplayMode(int mode);
    // Keeps the focus bit and sets selected (0x0100) or normal (0x0200).
    virtual void SelectIcon(int select);
    // Draws the whole face at the device context's origin; image, when
    // given, is drawn in place of the object's own picture.
    virtual void DisplayTheIcon(HDC dc, HBITMAP image);
    // The box, when the object is shown.
    virtual void DisplayIconBackground(HDC dc);
    virtual void DisplayIconImage(HDC dc, HBITMAP image);
    virtual void DisplayIconText(HDC dc);
    // The focus mark, only for the display mode 0x1100.
    virtual void DisplayIconFocus(HDC dc);
    virtual POINT GtImageStartPt();
    // Caption area: x = length along the text, y = extent across the lines.
    POINT GtTextDimensions(int orientation) override;
    virtual POINT GtTextStartPt(int rotated);
    // Copies the look's caption attributes into atts.
    void GtCallingAtt(cvTextAtt& atts) override;
    virtual void OpenIcon();
    virtual void IconInformation();
    virtual void AnimateIcon();
    virtual int IconProperties();
    // Writes the common part: 0, or the failing part's non-zero result (-1
    // for a short write of the object's own words). mode is for the kinds.
    virtual int cvSave(HFILE file, int mode);

    // ---- accessors ----

    TWindow* GtParentPtr() const { return parent; }
    void StParentPtr(TWindow* window) { parent = window; }
    // The low 16 bits of the id, sign-extended.
    int GtIconID() const { return static_cast<std::int16_t>(id); }
    // Stores a 16-bit value sign-extended.
    void SetIconID(int value) { id = static_cast<std::int16_t>(value); }
    // The whole 32-bit id.
    std::int32_t GtDetailId() const { return id; }
    int GtIconType() const { return icontype; }
    void StIconType(int type) { icontype = static_cast<std::int16_t>(type); }
    int GtIconLookStatus() const { return lookstatus; }
    int GtIconDisplayMode() const { return displaymode; }
    // True when the low byte of the display mode hides the object.
    bool IsIconHidden() const { return (displaymode & cvModeHiddenMask) != 0; }
    // True when the object was removed from view (display mode exactly 1).
    bool IsIconRemoved() const { return displaymode == cvModeRemoved; }
    int GtAliasId() const { return aliasid; }
    void StAliasId(int value) { aliasid = static_cast<std::int16_t>(value); }
    // The alias list name, or null when there is none.
    const char* GtAliasListName() const;
    // Sets the alias list name, creating it when there is none: 0, or 1 when
    // memory runs out.
    int StAliasListName(const char* name);
    int GtNumAnimations() const { return static_cast<int>(animations.size()); }
    // A new copy of that name for the caller to free with delete[]; null
    // when index is not below the count.
    char* GtAnimageName(int index) const;
    // The caption text (null when empty).
    const char* GtIconText() const { return GtTextPtr(); }

protected:
    // The default look of a kind, from the format objects; null before they
    // are read.
    static cvIconInfo* DefaultLookOf(int type);

private:
    int ReadCommonPart(HFILE file, int fileVersion);
    void CopyAnimations(const char* const* names, int count);
    // The active box is drawn while selected.
    bool IsDrawnActive() const { return (displaymode & cvModeSelected) != 0; }

    TWindow* parent = nullptr;
    std::int32_t id = 0;
    std::int16_t icontype = 0;
    std::vector<std::string> animations;
    cvIconInfo* look = nullptr;
    std::unique_ptr<cvIconInfo> ownedlook;  // the look when lookstatus is 2
    std::int16_t lookstatus = cvOwnLook;
    std::uint16_t displaymode = cvModeNormal;
    std::unique_ptr<cvText> aliaslistname;
    std::int16_t aliasid = 0;
};
