/*
 * Builds, copies, reads, writes and draws the part that desktop objects have in common. Drawing
 * goes through the pointer look: with an own look ownedlook holds the same object and deletes it,
 * otherwise look points at the default of the kind, which belongs to the format object.
 * ReadCommonPart and cvSave must agree on the record order, and the file version decides which of
 * the later fields are read. The display mode word controls what DisplayTheIcon paints, and
 * SelectIcon rewrites it.
 */
#include "objects/cvcomico.h"

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "look/cvicoinf.h"
#include "look/facelayout.h"
#include "core/recordio.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The first file version with the alias binding, and with the display mode.
constexpr int kAliasVersion = 110;
constexpr int kDisplayModeVersion = 400;

} // namespace

// ---------------------------------------------------------------- construction

cvCommonIcon::cvCommonIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* caption,
                           const char* const* animationNames, int animationCount)
    : cvBitmap(imageName, 0), cvText(caption), parent(parent), id(id)
{
    CopyAnimations(animationNames, animationCount);
}

cvCommonIcon::cvCommonIcon(std::int32_t id, const cvCommonIcon& source, const char* aliasListName, int aliasId)
    : cvBitmap(source.GtBmapDisk(), source.GetIconNumber(), source.GtFromDisk()),
      cvText(static_cast<const cvText&>(source)),
      parent(source.parent),
      id(id),
      icontype(source.icontype),
      displaymode(cvModeNormal)
{
    // The names go over one at a time, so when memory runs out the copy may hold fewer names than
    // the source.
    for (const std::string& name : source.animations) {
        const char* one = name.c_str();
        CopyAnimations(&one, 1);
    }

    // The look is deep-copied so that each object deletes its own. If the copy cannot be made, the
    // new object falls back to the default look with status 0.
    if (source.lookstatus == cvOwnLook && source.look != nullptr) {
        auto copy = std::unique_ptr<cvIconInfo>(new (std::nothrow) cvIconInfo(*source.look));
        if (copy && copy->AmIValid()) {
            ownedlook = std::move(copy);
            look = ownedlook.get();
            lookstatus = cvOwnLook;
        }
    }
    if (!ownedlook) {
        look = DefaultLookOf(icontype);
        lookstatus = 0;
    }

    // A new alias keeps the normal display mode set above and takes nothing from the source's own
    // alias binding. Its id becomes 0 when the name is empty or cannot be stored.
    if (aliasListName != nullptr) {
        aliasid = StAliasListName(aliasListName) == 0 ? static_cast<std::int16_t>(aliasId) : 0;
        return;
    }
    displaymode = source.displaymode;
    aliasid = source.aliasid;
    // An id above 0 is kept only together with its list name; an id of 0 or below needs no name
    // and is copied as it is.
    if (aliasid > 0 && StAliasListName(source.GtAliasListName()) != 0)
        aliasid = 0;
}

cvCommonIcon::cvCommonIcon(std::int32_t id, HFILE file) : cvCommonIcon(id, file, cvDiskIO::cvGetFileVersion()) {}

// The picture and the caption are the bases, so they are read first, in
// record order.
cvCommonIcon::cvCommonIcon(std::int32_t id, HFILE file, int fileVersion)
    : cvBitmap(file, fileVersion), cvText(file), id(id)
{
    // The bases are checked first, because after a failed picture or caption the file position is
    // not the start of the common words.
    if (!AmIValid() || ReadCommonPart(file, fileVersion) != 0) {
        InvalidateObject();
        return;
    }
    // This replaces the whole word, so the hidden bits read from the file go as well as selection
    // and focus.
    if (cvDesktopSettingFlags().GtDeselFocusLost())
        displaymode = cvModeNormal;
}

int cvCommonIcon::ReadCommonPart(HFILE file, int fileVersion)
{
    std::int16_t type = 0;
    std::int16_t status = 0;
    if (!cvReadInt16(file, type) || !cvReadInt16(file, status))
        return -1;
    // The type is stored before the look is dealt with, because DefaultLookOf needs it.
    icontype = type;

    if (status == cvOwnLook) {
        auto own = std::unique_ptr<cvIconInfo>(new (std::nothrow) cvIconInfo(file, fileVersion));
        if (!own || !own->AmIValid()) {
            lookstatus = 0;
            look = DefaultLookOf(icontype);
            return -1;
        }
        ownedlook = std::move(own);
        look = ownedlook.get();
        lookstatus = cvOwnLook;
    } else {
        look = DefaultLookOf(icontype);
        lookstatus = status;
    }

    // The name is in the file only after an id above 0. Reading one after 0 or -1 would swallow
    // the display mode and whatever follows.
    if (fileVersion >= kAliasVersion) {
        std::int16_t alias = 0;
        if (!cvReadInt16(file, alias))
            return -1;
        aliasid = alias;
        if (aliasid > 0) {
            auto name = std::unique_ptr<cvText>(new (std::nothrow) cvText(file));
            if (!name || !name->AmIValid())
                return -1;
            aliaslistname = std::move(name);
        }
    }
    if (fileVersion >= kDisplayModeVersion) {
        std::uint16_t mode = 0;
        if (!cvReadUInt16(file, mode))
            return -1;
        displaymode = mode;
    }
    return 0;
}

// Copying ends at the first null name, even when count is higher.
void cvCommonIcon::CopyAnimations(const char* const* names, int count)
{
    if (names == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        if (names[i] == nullptr)
            return;
        try {
            animations.emplace_back(names[i]);
        } catch (const std::bad_alloc&) {
            return;  // the names copied so far stay
        }
    }
}

// Defined here rather than in the header, where cvIconInfo is only declared; unique_ptr needs the
// complete type to delete it.
cvCommonIcon::~cvCommonIcon() = default;

// The result still belongs to the format object. Store it in look only: in ownedlook it would be
// deleted under the other objects of the kind that draw with it.
cvIconInfo* cvCommonIcon::DefaultLookOf(int type)
{
    cvCommonIcon* format = cvGlobal::GetGlobalFormat(type);
    return format != nullptr ? format->GtFormatPtr() : nullptr;
}

// ---------------------------------------------------------------- virtual operations

int cvCommonIcon::GtDoesReceive() { return 0; }

int cvCommonIcon::GtDoesConsume() { return 0; }

cvIconInfo* cvCommonIcon::GtFormatPtr() { return look; }

// An alias id without a list name names no list: such a record is no alias
// and is written back as it was read.
int cvCommonIcon::GtIsIconAlias()
{
    return aliasid > 0 && aliaslistname != nullptr && aliaslistname->GtTextStrLen() > 0 ? 1 : 0;
}

int cvCommonIcon::StIconLookStatus(int status, cvIconInfo* newLook)
{
    if (newLook == nullptr)
        return 0;
    if (newLook == ownedlook.get()) {
        // already ours: it can only stay ours, never be deleted under itself
        return 0;
    }
    // The old look goes first, then look is redirected, so it never stays pointing at the deleted
    // one. With status 2 newLook must come from new, since this object will delete it; with
    // another status the caller must keep it alive.
    ownedlook.reset();
    look = newLook;
    lookstatus = static_cast<std::int16_t>(status);
    if (status == cvOwnLook)
        ownedlook.reset(newLook);
    return 0;
}

int cvCommonIcon::StIconDisplayMode(int mode)
{
    displaymode = static_cast<std::uint16_t>(mode);
    return displaymode;
}

// Apart from the focus bit everything is dropped, hidden bits included. Selecting 0x1200 gives
// 0x1100, the one value for which the focus mark is drawn; deselecting 0x1102 gives 0x1200, and
// the object is visible again.
void cvCommonIcon::SelectIcon(int select)
{
    StIconDisplayMode((displaymode & cvModeFocus) | (select ? cvModeSelected : cvModeNormal));
}

void cvCommonIcon::DisplayTheIcon(HDC dc, HBITMAP image)
{
    if (IsIconHidden() || look == nullptr)
        return;
    // The background has to come first, or it would paint over the picture and the caption. The
    // steps are virtual, so a derived kind can replace one and keep the order.
    DisplayIconBackground(dc);
    DisplayIconImage(dc, image);
    DisplayIconText(dc);
    DisplayIconFocus(dc);
}

void cvCommonIcon::DisplayIconBackground(HDC dc)
{
    // The hidden bits are tested again for callers that draw the background without
    // DisplayTheIcon.
    if (look != nullptr && (displaymode & cvModeHiddenMask) == 0)
        cvDrawFaceBackground(dc, *look, IsDrawnActive());
}

void cvCommonIcon::DisplayIconImage(HDC dc, HBITMAP image)
{
    if (look != nullptr)
        cvDrawFaceImage(dc, *look, *this, image);
}

void cvCommonIcon::DisplayIconText(HDC dc)
{
    if (look != nullptr)
        cvDrawFaceCaption(dc, *look, IsDrawnActive(), GtTextPtr(), *this);
}

void cvCommonIcon::DisplayIconFocus(HDC dc)
{
    if (look != nullptr && displaymode == (cvModeFocus | cvModeSelected))
        cvDrawFaceFocus(dc, *look);
}

POINT cvCommonIcon::GtImageStartPt() { return look != nullptr ? cvFaceImageStart(*look) : POINT{0, 0}; }

POINT cvCommonIcon::GtTextDimensions(int orientation)
{
    return look != nullptr ? cvFaceTextArea(*look, orientation) : POINT{-1, -1};
}

POINT cvCommonIcon::GtTextStartPt(int rotated)
{
    return look != nullptr ? cvFaceTextStart(*look, rotated) : POINT{-1, -1};
}

void cvCommonIcon::GtCallingAtt(cvTextAtt& atts)
{
    if (look != nullptr)
        look->GtTextAtts(atts);
}

void cvCommonIcon::OpenIcon() {}

void cvCommonIcon::IconInformation() {}

void cvCommonIcon::AnimateIcon() {}

int cvCommonIcon::IconProperties() { return 0; }

int cvCommonIcon::cvSave(HFILE file, int /*mode*/)
{
    if (int result = cvBitmap::cvSave(file); result != 0)
        return result;
    if (int result = cvText::cvSave(file); result != 0)
        return result;
    // Any status but 2 is written as 0, and so is status 2 without a look, because the reader
    // expects the look to follow a 2.
    const bool ownLook = lookstatus == cvOwnLook && look != nullptr;
    if (!cvWriteInt16(file, icontype) || !cvWriteInt16(file, ownLook ? cvOwnLook : 0))
        return -1;
    if (ownLook) {
        if (int result = look->cvSave(file); result != 0)
            return result;
    }
    const bool alias = aliasid > 0 && aliaslistname != nullptr;
    // An id above 0 promises a name to the reader, so without one it is written as 0: 5 becomes 0,
    // while -1 stays -1.
    if (!cvWriteInt16(file, alias ? aliasid : std::min<int>(aliasid, 0)))
        return -1;
    if (alias) {
        if (int result = aliaslistname->cvSave(file); result != 0)
            return result;
    }
    return cvWriteInt16(file, displaymode) ? 0 : -1;
}

// ---------------------------------------------------------------- accessors

const char* cvCommonIcon::GtAliasListName() const
{
    return aliaslistname != nullptr ? aliaslistname->GtTextPtr() : nullptr;
}

// An empty name is refused with 1 and leaves the old name in place. When storing the text fails
// for a newly made cvText, that object stays without text, and GtIsIconAlias does not count it as
// a name.
int cvCommonIcon::StAliasListName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return 1;
    if (aliaslistname == nullptr) {
        aliaslistname.reset(new (std::nothrow) cvText());
        if (aliaslistname == nullptr)
            return 1;
    }
    return aliaslistname->StTextStr(name);
}

char* cvCommonIcon::GtAnimageName(int index) const
{
    if (index < 0 || index >= GtNumAnimations())
        return nullptr;
    const std::string& name = animations[static_cast<std::size_t>(index)];
    // One more character than the length leaves room for the terminator, which memcpy takes along.
    // Null also comes back when memory runs out, so a valid index alone does not guarantee a name.
    char* copy = new (std::nothrow) char[name.size() + 1];
    if (copy != nullptr)
        std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}
