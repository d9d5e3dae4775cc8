// The Program Manager item of a new user: a group and an item made through
// Program Manager's DDE commands.
#include "core/dtstart.h"

#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "platform/win/ddeml.h"
#include "platform/win/dosruntime.h"
#include "platform/win/module.h"
#include "platform/win/user.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The same name serves the test for an earlier install and the path given to CreateGroup, so the
// two must stay the same file.
constexpr char groupFileName[] = "CVDSKTOP.GRP";
constexpr char programManager[] = "PROGMAN";
// DDE counts this in milliseconds, so each command may block the caller for up to ten seconds.
constexpr DWORD commandTimeout = 10000;

constexpr int itemTitleText = 1625;
constexpr int groupTitleText = 1626;
constexpr int itemFailedCaption = 3070;
constexpr int itemFailedText = 3071;

std::string WindowsDirectory()
{
    char windows[_MAX_PATH] = {};
    GetWindowsDirectory(windows, sizeof windows);
    return cvDeskText::WithBackslash(windows);
}

// One execute transaction; true when the server took the command.
bool Execute(HCONV conversation, const std::string& command)
{
    // DdeClientTransaction takes a writable pointer, so the command is copied out of the const
    // string first.
    std::string data = command;
    // The count includes the closing null: "[ShowGroup(1)]" has 14 characters and goes out as 15
    // bytes. The timeout makes the call synchronous, so the server's answer is known on return.
    return DdeClientTransaction(data.data(), static_cast<DWORD>(data.size() + 1),
                                conversation, nullptr, CF_TEXT, XTYP_EXECUTE, commandTimeout, nullptr) != nullptr;
}

}  // namespace

void cvDesktopStartup::cvInstallIcon()
{
    const std::string groupFile = WindowsDirectory() + groupFileName;
    // An existing group file means the group was made before, and nothing is done.
    if (_access(groupFile.c_str(), _A_EXIST) == 0)
        return;
    HWND focus = GetFocus();
    const DWORD instance = init_install_dde();
    cvText program;
    cvGlobal::cvGetProgFile(program);
    const std::string itemTitle = cvStrings().cvGetStringCopy(itemTitleText);
    // Only a refused AddItem gives -1 and a message. A failed DDE start or a Program Manager that
    // does not answer gives 0 and passes silently.
    if (install_icon(instance, program.GtTextPtr(), itemTitle.c_str(), groupFileName) == -1)
        cvMessage().cvShowMessage(itemFailedCaption, itemFailedText, MB_ICONEXCLAMATION);
    end_install_dde(instance);
    // Restored last, after the conversation and a possible message box, since both can move the
    // focus.
    SetFocus(focus);
}

DWORD cvDesktopStartup::init_install_dde()
{
    // DdeInitialize requires a zero instance on a first call; 0 also serves as the "no DDE" value
    // that install_icon and end_install_dde test for.
    DWORD instance = 0;
    if (DdeInitialize(&instance, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return 0;
    return instance;
}

void cvDesktopStartup::end_install_dde(DWORD instance)
{
    if (instance != 0)
        DdeUninitialize(instance);
}

int cvDesktopStartup::install_icon(DWORD instance, const char* programPath, const char* itemTitle,
                                   const char* groupFile)
{
    if (instance == 0)
        return 0;
    HSZ name = DdeCreateStringHandle(instance, programManager, CP_WINANSI);
    // Program Manager uses one name for both service and topic, so one string handle fills both
    // places. It stays ours to free on either way out.
    HCONV conversation = DdeConnect(instance, name, name, nullptr);
    if (conversation == nullptr) {
        DdeFreeStringHandle(instance, name);
        return 0;
    }
    // The item's title is the caller's copy; the group's title is fetched now.
    const std::string groupTitle = cvStrings().cvGetStringCopy(groupTitleText);
    // The group comes before the item, because AddItem names no group and puts the item into the
    // active one. The answers to the first two commands are not looked at; AddItem's alone decides
    // the result.
    Execute(conversation, "[CreateGroup(" + groupTitle + "," + WindowsDirectory() + groupFile + ")]");
    Execute(conversation, "[ShowGroup(1)]");
    char addItem[2 * _MAX_PATH + 32];
    // The fixed text and the null take 13 bytes, which leaves room for two texts of _MAX_PATH;
    // snprintf cuts anything longer.
    std::snprintf(addItem, sizeof addItem, "[AddItem(%s,%s)]", programPath != nullptr ? programPath : "",
                  itemTitle != nullptr ? itemTitle : "");
    const bool added = Execute(conversation, addItem);
    DdeDisconnect(conversation);
    DdeFreeStringHandle(instance, name);
    return added ? 0 : -1;
}
