// cvGlobal: the desktop's process-wide state. The configured directories,
// the user code and the DMS command text come from the INI file and the
// command line; the user's group rights, the default looks, the main folder,
// the DMS's datasets and the menu state are set while the desktop is read.
#pragma once

#include "core/cvtext.h"
#include "objects/dsetarr.h"
#include "platform/win/windef.h"

#include <cstdint>

class AliasStartArray;
class cvCommonIcon;
class cvFolderIcon;
class cvGlobalVars;

class cvGlobal {
public:
    virtual ~cvGlobal() = default;

    // ---- configuration ----

    // A path in the program's own directory: name (at most 8 characters)
    // and extension (at most 4). An empty name or extension is left out, so
    // both empty give the directory with its trailing backslash.
    static void cvGetProgFile(cvText& out, const char* extension = "EXE", const char* name = "CVDSKTOP");
    // The desktop's own string file.
    static void cvGetDeskStringsFile(cvText& out);
    // Reads section "switches" of CVDSKTOP.INI in the Windows directory, or
    // of the program's DESKDATA.INI when there is none. Empty values leave
    // the settings as they are.
    static void cvReadIniFile();
    // Reads the switches deskdata, echodata, user and cvcommand (name=value)
    // of a command line, then checks them: 0 or -1 (after a message).
    static int cvParseCommandLine(const char* commandLine);
    // Checks that the desk-data directory is set and is a directory; a
    // message and -1 when not, else 0.
    static int cvCheckSwitches();
    // The user code, or null when there is none.
    static const char* cvGetUserCode();
    // Takes the DMS's user code when none is configured.
    static void cvSetUserCode();
    // The command text for loading the DMS, or null when there is none.
    static const char* cvGetCVCommand();
    // Calls the help file for the top-level window above window.
    static void CallForHelp(HWND window, UINT command, DWORD data);

    // ---- objects and looks ----

    static cvFolderIcon* cvGetMainFolder() { return MainFolder; }
    // The format object of an object kind (see cvGlobalVars::GetFormats);
    // null before the desktop is read.
    static cvCommonIcon* GetGlobalFormat(int type);
    // Deletes the default looks and the dataset list, and destroys the menu
    // bar with its pop-ups. The main folder is not the globals' to delete:
    // the main window's ShutDownWindow deletes it.
    static void DeleteGlobalVars();

    // ---- the global part of the desktop file ----

    // Writes the five formats, the settings record and the main folder's
    // record, then every folder's contents into its own file: 0, or the
    // first failure.
    static int cvSave(HFILE file);
    // Reads the formats, the settings and the main folder (alias lists the
    // folder names go into aliasStart): 0, or -1 with no main folder. What
    // an earlier read left is deleted first.
    static int cvRead(HFILE file, AliasStartArray* aliasStart);
    // Builds the desktop of a user without files: five default formats and
    // an empty main folder. 0 or -1.
    static int cvSetToDefault();

    // ---- DMS data ----

    // Fills the dataset list from the DMS's dataset records.
    static void cvReadCVDatasets();
    static cvDatasetArray& GtDatasetList() { return dsetarray; }

    // ---- rights ----

    // Whether right r is granted: by the given rights bit string of length
    // bytes, or, with none given, to the current user (a system manager has
    // every right). Right r is bit r - 1, most significant bit first. In the
    // all-datasets view every right but 63 is granted.
    static BOOL DoIHaveAccess(int right, const char* bits = nullptr, int length = 0);

    // ---- menu state ----

    // The menu bar when it is shown or force is non-zero, else none.
    static HMENU cvGetMenuHandle(int force);
    static void cvToggleMenu() { menuison = menuison ? 0 : 1; }
    static int cvGetMenuIsOn() { return menuison; }
    // Destroys a menu and, depth first, its pop-ups.
    static void FreeTheMenu(HMENU menu);

    // Back to the state of a program that has just started (for a fresh
    // start inside one process, as in tests): deletes what DeleteGlobalVars
    // deletes and the main folder with its contents too.
    static void PdResetGlobals();

    // Desk-data directory, ending with a backslash once set.
    static cvText DeskDir;
    // Echo directory, ending with a backslash once set.
    static cvText EchoDir;
    static cvText UserCode;
    static cvText CorvaneCommand;
    // The user's group rights as a rights bit string.
    static cvText groupaccess;
    static std::int16_t issysmgr;
    static std::int16_t custommenu;
    static HMENU desktopmenu;
    static std::int16_t menuison;
    static cvGlobalVars* globvariable;
    static cvFolderIcon* MainFolder;
    static cvDatasetArray dsetarray;
};
