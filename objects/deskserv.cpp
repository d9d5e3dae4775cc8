/*
 * Stores a menu command with an icon and sends it as a window message, either to the active window
 * on opening or to the window whose items were dropped on the icon. The command goes through
 * copying and the file together with an extra text. cvSave writes the text and then the command,
 * and the reading constructor must follow that order.
 */
#include "objects/deskserv.h"

#include "dialogs/propdlgs.h"
#include "core/cvdiskio.h"
#include "core/recordio.h"
#include "platform/owl/window.h"
#include "platform/win/user.h"

#include <cstring>

namespace {

// Version-100 files have no extra data.
constexpr int kExtraDataVersion = 110;

} // namespace

cvServiceIcon::cvServiceIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* name,
                             int menuCommand, cvIconInfo* look, int lookStatus)
    : cvServOrApp(parent, id, imageName, name, 1), menucommand(static_cast<std::int16_t>(menuCommand))
{
    SetKindAndLook(cvServiceType, look, lookStatus);
}

cvServiceIcon::cvServiceIcon(std::int32_t id, HFILE file) : cvServiceIcon(id, file, cvDiskIO::cvGetFileVersion()) {}

cvServiceIcon::cvServiceIcon(std::int32_t id, HFILE file, int fileVersion) : cvServOrApp(id, file, fileVersion)
{
    if (!AmIValid())
        return;
    // In an older file the text stays empty and the command follows the base body directly.
    if (fileVersion >= kExtraDataVersion) {
        cvText stored(file);
        if (!stored.AmIValid() || extradata.StTextStr(stored) != 0) {
            InvalidateObject();
            return;
        }
    }
    if (!cvReadInt16(file, menucommand))
        InvalidateObject();
}

cvServiceIcon::cvServiceIcon(std::int32_t id, const cvServiceIcon& source)
    : cvServOrApp(id, source), menucommand(source.menucommand), extradata(source.extradata)
{
}

cvServiceIcon::cvServiceIcon(std::int32_t id, const cvServiceIcon& source, const cvCommonIcon& common,
                             const char* aliasListName, int aliasId)
    : cvServOrApp(id, source, common, aliasListName, aliasId), menucommand(source.menucommand),
      extradata(source.extradata)
{
}

cvServiceIcon::~cvServiceIcon() = default;

// The command is the message number itself, not a parameter of WM_COMMAND, and SendMessage returns
// only after the window has handled it.
void cvServiceIcon::OpenIcon() { SendMessage(GetActiveWindow(), static_cast<UINT>(menucommand), 0, 0); }

int cvServiceIcon::IconProperties()
{
    return GtParentPtr() != nullptr ? cvServiceProperties(GtParentPtr(), *this) : -1;
}

int cvServiceIcon::cvSave(HFILE file, int mode)
{
    if (const int result = cvServOrApp::cvSave(file, mode); result != 0 || GtIsIconAlias())
        return result;
    if (extradata.cvSave(file) != 0)
        return -1;
    return cvWriteInt16(file, menucommand) ? 0 : -1;
}

// The items are only counted here. 0 says that the message went out, not that the command
// succeeded, as its result is dropped.
int cvServiceIcon::ReceiveDrops(HWND dragWindow, const cvDropList& items)
{
    if (!ValidDropReceived(static_cast<int>(items.size())))
        return -1;
    SendMessage(dragWindow, static_cast<UINT>(menucommand), 0, 0);
    return 0;
}

std::unique_ptr<char[]> cvServiceIcon::cvGetCopyOfExtraData() const
{
    return std::unique_ptr<char[]>(extradata.GtCopyOfStr());
}

// Null clears the text, the same as an empty string.
int cvServiceIcon::cvSetExtraData(const char* text) { return extradata.StTextStr(text != nullptr ? text : ""); }
