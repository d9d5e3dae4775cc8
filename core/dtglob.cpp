/*
 * Holds the desktop's program-wide state and fills it from the configuration. cvReadIniFile and
 * cvParseCommandLine store through one table of switches, so whichever runs later wins, and
 * parsing ends with cvCheckSwitches, which decides whether the data directory can be used. The
 * other methods look after shared objects: the icon formats, the dataset list and the menu.
 * DeleteGlobalVars frees these, and PdResetGlobals also puts the settings back to their starting
 * values.
 */
#include "core/dtglob.h"

#include "core/dtstring.h"
#include "core/globvars.h"
#include "core/menuitem.h"
#include "dms/cvserv.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "platform/win/dosruntime.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "platform/win/user.h"
#include "platform/win/winhelp.h"

#include <cctype>
#include <cstring>
#include <string>

cvText cvGlobal::DeskDir;
cvText cvGlobal::EchoDir;
cvText cvGlobal::UserCode;
cvText cvGlobal::CorvaneCommand;
// The maximum of 20 includes the terminator, which leaves 19 characters.
cvText cvGlobal::groupaccess(nullptr, 20);
std::int16_t cvGlobal::issysmgr = 0;
std::int16_t cvGlobal::custommenu = 0;
HMENU cvGlobal::desktopmenu = nullptr;
std::int16_t cvGlobal::menuison = 1;
cvGlobalVars* cvGlobal::globvariable = nullptr;
cvFolderIcon* cvGlobal::MainFolder = nullptr;
cvDatasetArray cvGlobal::dsetarray;

namespace {

constexpr char helpFile[] = "CVDSKTOP.HLP";

constexpr int switchValueSize = 255;
constexpr int commandLineLength = 128;
constexpr int checkedPathLength = 128;
constexpr int progNameLength = 8;
constexpr int progExtensionLength = 4;

constexpr int switchesCaption = 3000;
constexpr int noDeskDirText = 3003;
constexpr int deskDirMissingText = 3018;
constexpr int deskDirNotDirectoryText = 3020;

// The four switches, in the order a command-line token is tried.
struct Switch {
    const char* name;
    cvText& setting;
    bool directory;  // gets a trailing backslash
};

// Each entry refers to the global itself, so storing through the table changes the setting at
// once. The names are in lower case because command-line tokens are lowered before they are
// compared.
const Switch switches[] = {
    {"deskdata", cvGlobal::DeskDir, true},
    {"echodata", cvGlobal::EchoDir, true},
    {"user", cvGlobal::UserCode, false},
    {"cvcommand", cvGlobal::CorvaneCommand, false},
};

// Sets a switch from its value; an empty value leaves it as it was.
void SetSwitch(const Switch& s, const std::string& value)
{
    // This also protects the look at the last character below, which an empty string does not
    // have.
    if (value.empty())
        return;
    std::string v = value;
    // Directories are stored with the backslash, so "C:\DESK" becomes "C:\DESK\" while "C:\DESK\"
    // stays as it is.
    if (s.directory && v.back() != '\\')
        v += '\\';
    s.setting.StTextStr(v.c_str());
}

const char* TextOrNull(const cvText& t)
{
    // A text that holds only its terminator has length 1 and counts as not set.
    return t.GtTextStrLen() > 1 ? t.GtTextPtr() : nullptr;
}

void ShowSwitchError(int textId)
{
    cvMessage().cvShowMessage(switchesCaption, textId, MB_TASKMODAL | MB_ICONEXCLAMATION);
}

// A directory as a path to look at: without its trailing backslash, except
// for a root, which is nothing without it.
std::string WithoutTrailingBackslash(std::string path)
{
    // "C:\DESK\" becomes "C:\DESK", but "C:\" and "\" are kept.
    const bool root = path == "\\" || (path.size() == 3 && path[1] == ':' && path[2] == '\\');
    if (!root && !path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

}  // namespace

// ---------------------------------------------------------------- configuration

void cvGlobal::cvGetProgFile(cvText& out, const char* extension, const char* name)
{
    char program[_MAX_PATH] = {};
    GetModuleFileName(nullptr, program, sizeof program);
    char drive[_MAX_DRIVE] = {};
    char dir[_MAX_DIR] = {};
    // Only the drive and directory of the running program are kept, so the file is looked for
    // beside it.
    _splitpath(program, drive, dir, nullptr, nullptr);

    // Cut to the DOS 8.3 form. The extension may have four characters so that a leading dot fits;
    // _makepath adds the dot when it is left out.
    const std::string fname = name != nullptr ? std::string(name).substr(0, progNameLength) : std::string();
    const std::string ext =
        extension != nullptr ? std::string(extension).substr(0, progExtensionLength) : std::string();
    char path[_MAX_PATH] = {};
    _makepath(path, drive, dir, fname.c_str(), ext.c_str());
    out.StTextStr(path);
}

void cvGlobal::cvGetDeskStringsFile(cvText& out) { cvGetProgFile(out, "CTX"); }

void cvGlobal::cvReadIniFile()
{
    char windows[_MAX_PATH] = {};
    GetWindowsDirectory(windows, sizeof windows);
    std::string iniFile = windows;
    if (iniFile.empty() || iniFile.back() != '\\')
        iniFile += '\\';
    iniFile += "CVDSKTOP.INI";
    // The file beside the program is used only when the Windows directory has none; the two are
    // never merged.
    if (_access(iniFile.c_str(), _A_EXIST) != 0) {
        cvText progIni;
        cvGetProgFile(progIni, "INI", "DESKDATA");
        iniFile = progIni.GtTextPtr() != nullptr ? progIni.GtTextPtr() : "";
    }
    for (const Switch& s : switches) {
        char value[switchValueSize] = {};
        // A missing entry comes back as the empty default, which SetSwitch ignores, so the setting
        // keeps its value.
        GetPrivateProfileString("switches", s.name, "", value, sizeof value, iniFile.c_str());
        SetSwitch(s, value);
    }
}

// Splits the line at spaces, slashes and hyphens, so a value cannot contain any of these.
// "/user=Ann -deskdata=c:\desk" gives the tokens "user=ann" and "deskdata=c:\desk", which set
// UserCode to "ann" and DeskDir to "c:\desk\". Values are lowered along with names, tokens without
// "=" are skipped, and text after the first 128 characters is dropped. The result is that of
// cvCheckSwitches, even for an empty line.
int cvGlobal::cvParseCommandLine(const char* commandLine)
{
    std::string line = commandLine != nullptr ? std::string(commandLine).substr(0, commandLineLength) : "";
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" /-", at);
        if (start == std::string::npos)
            break;
        std::size_t end = line.find_first_of(" /-", start);
        if (end == std::string::npos)
            end = line.size();
        std::string token = line.substr(start, end - start);
        at = end;
        for (char& c : token)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t equals = token.find('=');
        if (equals == std::string::npos)
            continue;
        for (const Switch& s : switches) {
            // Only the start of the token is compared, so "userid=ann" sets the user switch as
            // well.
            if (token.compare(0, std::strlen(s.name), s.name) == 0) {
                SetSwitch(s, token.substr(equals + 1));
                break;
            }
        }
    }
    return cvCheckSwitches();
}

// Returns 0 when DeskDir names an existing directory; otherwise shows the matching message and
// returns -1. The other switches are not checked.
int cvGlobal::cvCheckSwitches()
{
    if (DeskDir.GtTextStrLen() <= 1) {
        ShowSwitchError(noDeskDirText);
        return -1;
    }
    const std::string dir = DeskDir.GtTextPtr();
    // A longer path is no path of this system; cutting it would check
    // another directory than the one configured.
    if (dir.size() > checkedPathLength - 1) {
        ShowSwitchError(deskDirMissingText);
        return -1;
    }
    unsigned attributes = 0;
    // The attributes are asked for without the trailing backslash that SetSwitch added.
    if (_dos_getfileattr(WithoutTrailingBackslash(dir).c_str(), &attributes) != 0) {
        ShowSwitchError(deskDirMissingText);
        return -1;
    }
    if ((attributes & _A_SUBDIR) == 0) {
        ShowSwitchError(deskDirNotDirectoryText);
        return -1;
    }
    return 0;
}

const char* cvGlobal::cvGetUserCode() { return TextOrNull(UserCode); }

// A code from the configuration wins; the services are asked only when there is none. The buffer
// holds eight characters and a terminator, and a failed call leaves UserCode unset.
void cvGlobal::cvSetUserCode()
{
    if (UserCode.GtTextStrLen() > 1)
        return;
    char code[9] = {};
    cvServices services;
    if (services.cvGetUserCode(code, sizeof code) == 0)
        UserCode.StTextStr(code);
}

const char* cvGlobal::cvGetCVCommand() { return TextOrNull(CorvaneCommand); }

void cvGlobal::CallForHelp(HWND window, UINT command, DWORD data)
{
    // Climbs to the topmost window, so that help asked for from any child or dialog is requested
    // in the name of the same main window.
    HWND top = window;
    for (HWND parent = top != nullptr ? GetParent(top) : nullptr; parent != nullptr; parent = GetParent(top))
        top = parent;
    WinHelp(top, helpFile, command, data);
}

// ---------------------------------------------------------------- objects

cvCommonIcon* cvGlobal::GetGlobalFormat(int type)
{
    return globvariable != nullptr ? globvariable->GetFormats(type) : nullptr;
}

// The formats are deleted first because they are reached through globvariable. Pointers are
// cleared and lists emptied, so a second call finds nothing left to free.
void cvGlobal::DeleteGlobalVars()
{
    if (globvariable != nullptr) {
        for (int k = 0; k < cvGlobalVars::formatCount; ++k)
            delete globvariable->GetFormats(k);
    }
    delete globvariable;
    globvariable = nullptr;
    dsetarray.flush(TShouldDelete::Delete);
    cvGlobalMenu::menuarray.flush(TShouldDelete::Delete);
    FreeTheMenu(desktopmenu);
    desktopmenu = nullptr;
}

// ---------------------------------------------------------------- DMS data

void cvGlobal::cvReadCVDatasets()
{
    // Emptying the list first makes a repeated call replace the datasets instead of adding them
    // twice.
    dsetarray.flush(TShouldDelete::Delete);
    cvServices services;
    constexpr int datasetRecord = 16;
    constexpr int firstRecord = 4;
    constexpr int nextRecord = 1;
    constexpr int recordSize = 96;
    constexpr int nameOffset = 5;
    constexpr int nameSize = cvServices::datasetSize;
    std::uint8_t record[recordSize] = {};
    // Asks for the first record with operation 4 and for each following one with operation 1,
    // until the services return something other than 0.
    for (int operation = firstRecord; services.cvGetRecord(datasetRecord, 1, operation, record, recordSize) == 0;
         operation = nextRecord) {
        const char* field = reinterpret_cast<const char*>(record + nameOffset);
        // The length is bounded because the field need not contain a terminator; its last byte is
        // never taken as part of the name.
        const std::string name(field, strnlen(field, nameSize - 1));
        auto* item = new cvDatasetItem(name.c_str());
        // A valid item then belongs to the list, whose flush deletes it; an invalid one is deleted
        // here.
        if (item->AmIValid())
            dsetarray.add(*item);
        else
            delete item;
    }
}

// ---------------------------------------------------------------- menu state

HMENU cvGlobal::cvGetMenuHandle(int force) { return menuison || force ? desktopmenu : nullptr; }

// Works from the innermost pop-ups outwards by calling itself. Positions are visited from last to
// first, since removing an item moves down those after it.
void cvGlobal::FreeTheMenu(HMENU menu)
{
    if (menu == nullptr)
        return;
    // Each pop-up is taken out before it is destroyed, so that its owner
    // does not destroy it a second time.
    for (int pos = GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
        // GetMenuItemID gives -1 for an item that opens a pop-up; plain items go with the menu
        // itself.
        if (GetMenuItemID(menu, pos) != static_cast<UINT>(-1))
            continue;
        HMENU popup = GetSubMenu(menu, pos);
        RemoveMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
        FreeTheMenu(popup);
    }
    DestroyMenu(menu);
}

void cvGlobal::PdResetGlobals()
{
    // The objects go before the looks they may show, as at shutdown.
    delete MainFolder;
    MainFolder = nullptr;
    DeleteGlobalVars();
    DeskDir = cvText();
    EchoDir = cvText();
    UserCode = cvText();
    CorvaneCommand = cvText();
    // Assignment takes over the maximum as well, so the 20 has to be given again; a plain cvText()
    // would leave the text without a maximum.
    groupaccess = cvText(nullptr, 20);
    issysmgr = 0;
    custommenu = 0;
    menuison = 1;
}
