// cvDiskIO: where the desktop's files live, what they are called, and how
// the whole desktop is written and read.
//
// A user's desktop is a set of files in the user directory: DESKTOP.SET
// (header, formats, settings, main folder), DESKTOP.MNU (menu words) and one
// contents file per folder (base-36 folder number, ".FLD"). A save writes the
// set under temporary names (DESKTEMP.SET, DESKTEMP.MNU, ".TMP") in the user
// directory of MainLocation, then replaces the final set there and in the
// echo directory.
//
// Replacing a set of files cannot be one step, so DESKTOP.SET is the set's
// seal: it is removed before any other final file is touched and comes back,
// by renaming a complete copy, only after all of them are on the disk. A
// temporary set is sealed the same way by the complete header of its
// DESKTEMP.SET beside a DESKTEMP.MNU. Every file is flushed before the step
// that relies on it, so whatever moment a save stops at, a sealed set exists:
// the old final one, the new temporary one, or the new final one. The reader
// takes a sealed final set, else a sealed temporary set; the next save first
// finishes a replacement that was cut off.
#pragma once

#include "core/cvtext.h"
#include "core/dtmsgs.h"
#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cctype>
#include <cstdint>
#include <string>

class cvDiskIO : public virtual ValidObject {
public:
    // The first one made sets MainLocation: the desk-data directory, or the
    // echo directory when only that is configured.
    cvDiskIO();
    ~cvDiskIO() override = default;

    // ---- paths (directories end with a backslash) ----

    // base + user code + "\".
    static cvText cvGetUserDir(const char* base);
    // base + user code (or, byGroup set, the user's access code) + "\" +
    // name + extension.
    static cvText cvGetGlobalFile(const char* base, const char* name, const char* extension, int byGroup = 0);
    // The temporary desktop file of MainLocation.
    static cvText cvGetGlobalFile();
    // A folder's contents file: the folder number in base 36, right-aligned
    // in 8 characters padded with '_', in the user directory of MainLocation;
    // a negative number names a file of the access code's directory.
    static cvText cvGetFolderFile(std::int32_t folderNumber, const char* extension);
    // MainLocation + "CVICONS\".
    static cvText cvGetIconDir();
    // A copy of MainLocation.
    static cvText cvGetDeskDir();

    // ---- files ----

    // Opens a folder's contents file for reading (".FLD", or ".TMP" while a
    // cut-off save's temporary set is read); out and the result are the
    // handle, or -1.
    int cvOpenFolderFile(std::int32_t folderNumber, HFILE& out);
    // Creates a folder's ".TMP" file, whose name must not exist yet; out and
    // the result are the handle, or -1.
    int cvCreateFolderFile(std::int32_t folderNumber, HFILE& out);
    // DESKTOP (or, temporary set, DESKTEMP, created) with ".DAC" (isDefault
    // set) or ".ACC" in the desk-data directory; the handle or -1.
    HFILE OpenAccessFile(int isDefault, int temporary);
    // DeskDir + name, created or opened for reading; the handle or -1. A name
    // that would leave the directory (a path) is refused.
    HFILE OpenGlobalFile(const char* name, int create);
    // The default rights from DESKTOP.DAC; an empty text when unreadable.
    int GtDefaultAccess(cvText& rights);
    // Writes the default rights to DESKTEMP.DAC: 0 or -1.
    int StDefaultAccess(const cvText& rights);
    // Replaces DESKTOP.ACC, then DESKTOP.DAC, by its DESKTEMP file; 0, or the
    // result of the first rename that failed.
    int RenameAccessFiles();

    // The header: version 0 and time 0, or (final) 400 and the time now.
    int cvSaveTimeStamp(HFILE file, int final);
    // Reads the header: 0, or -1 on a short read or a version above 400.
    int cvReadTimeStamp(HFILE file);
    // The header's time of a desktop file, 0 when it cannot be read.
    static long cvGetFileTime(const char* base, const char* name);
    static int cvGetFileVersion() { return cvFileVersion; }

    // ---- the whole desktop ----

    // Writes the whole desktop and replaces the final sets: 0, or non-zero
    // after message 1555/1557.
    int cvSaveAll();
    // Reads the newer of the two copies (defaults and a message when it
    // cannot be read): 0 or -1.
    int cvReadAll(int newUser);
    // Writes the temporary set: 0 or -1.
    int cvSaveGlobals();
    // Reads the set of MainLocation: 0 or -1.
    int cvReadGlobals(int newUser);
    // Writes DESKTEMP.MNU of MainLocation's user directory, flushed: 0 or -1.
    int cvSaveMenu();
    // Reads the menu file of the set being read (none counts as no file)
    // and builds the menu bar; whether the menu words could be read.
    bool cvReadMenu();
    // Deletes name.SET and name.MNU of base's user directory and every file
    // there matching "*" + extension; 0 or -1.
    int cvDeleteFiles(const char* base, const char* name, const char* extension);
    // Puts the temporary set of MainLocation into base's user directory
    // under its final names (and the access files into base): 0 or -1.
    int cvCopyFiles(const char* base);
    // Copies the rights files waiting in MainLocation's DESKTEMP.ACC and
    // DESKTEMP.DAC to DESKTOP.ACC and DESKTOP.DAC of base; 0 or -1.
    int CopyAdminFiles(const char* base);
    // Copies one file with its date and time: written under a new name,
    // flushed, and put in place by a rename (a link under the target name is
    // replaced, never written through): 0 or -1.
    int cvCopy(const char* from, const char* to);
    // Copies every file of fromDir matching fromName + fromExt to toDir,
    // renamed by toName (at most 8 characters) and toExt (at most 4) when
    // given: 0 or -1. A pattern that matches nothing is no failure.
    int cvCopyFiles(const char* toDir, const char* fromDir, const char* fromName, const char* fromExt,
                    const char* toName, const char* toExt);

    // ---- a new user ----

    // Creates the user directory in the desk-data and echo directories:
    // 0 or -1 (the echo directory's failure is reported, not returned).
    int cvCreateUserDirs();
    // Creates every missing directory of a path: 0 when it is a directory.
    int cvCreateDir(const char* path);
    // Copies the program directory to the local program directory of
    // DESKDATA.INI ("echo programs" of section settings), once.
    void cvCopyPrograms();
    // Copies the desk-data icon directory to the echo directory, once.
    void cvCopyIcons();
    // Makes the program's DESKDATA.INI the workstation's CVDSKTOP.INI,
    // backing up one that exists.
    void cvCreateIniFile();

    // A save stops dead, as at a power loss, before its file-system change
    // number steps + 1 (deletes, renames, written files counted); -1 never.
    // For tests of what such a stop leaves behind.
    static void StSaveInterruption(int steps) { interruptafter = steps; }

    static cvText MainLocation;
    static std::int16_t cvFileVersion;

private:
    friend class cvSaveRun;
    friend class cvSetReading;
    static int interruptafter;
    // A cut-off save's temporary set is being read (folder files ".TMP").
    static bool readingtemp;
};

// The set of files read from a base directory's user directory: the final
// set when its DESKTOP.SET is there, else the sealed temporary set of a save
// cut off while it replaced the final set. While this lives, folder and menu
// files are opened from that set.
class cvSetReading {
public:
    explicit cvSetReading(const std::string& base);
    ~cvSetReading();
    cvSetReading(const cvSetReading&) = delete;
    cvSetReading& operator=(const cvSetReading&) = delete;

    // "DESKTOP" or "DESKTEMP"; null when the directory holds no set.
    const char* Name() const { return name_; }
    // The path of the set's desktop file, empty when there is none.
    const std::string& DesktopFile() const { return desktop_; }
    // The extension of the set's folder files.
    const char* FolderExt() const;

private:
    const char* name_ = nullptr;
    std::string desktop_;
};

// The names of a user directory's files.
namespace cvDeskNames {
inline constexpr char finalName[] = "DESKTOP";
inline constexpr char tempName[] = "DESKTEMP";
inline constexpr char desktopExt[] = ".SET";
inline constexpr char menuExt[] = ".MNU";
inline constexpr char folderExt[] = ".FLD";
inline constexpr char folderTempExt[] = ".TMP";
inline constexpr char groupsExt[] = ".ACC";
inline constexpr char defaultsExt[] = ".DAC";
// The folder number's part of a contents file name.
std::string FolderFileName(std::int32_t folderNumber);
// A name fit to be one entry of a directory: no path, no wildcard.
bool IsPlainName(const char* name);
// The version and time of the header of a desktop file; false when the file
// cannot be opened or is shorter than the header.
bool ReadHeaderOf(const std::string& path, int& version, long& stamp);
// Whether a user directory (ending with a backslash) holds a sealed
// temporary set: DESKTEMP.SET complete (version 400, a time) beside a
// DESKTEMP.MNU.
bool HasSealedTemporarySet(const std::string& userDir);
}  // namespace cvDeskNames

// Small text helpers of the desktop-file code.
namespace cvDeskText {
// The bytes of a text as a string ("" when empty).
inline std::string Str(const cvText& t) { return t.GtTextPtr() != nullptr ? t.GtTextPtr() : ""; }
// A directory with one trailing backslash ("" stays "").
inline std::string WithBackslash(std::string dir)
{
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    return dir;
}
// A directory without its trailing backslash, except a drive's root.
inline std::string WithoutBackslash(std::string dir)
{
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':')
        dir.pop_back();
    return dir;
}
// Whether two directories are one, as DOS compares names: without regard
// to case, with or without a trailing backslash.
inline bool SameDirectory(const std::string& a, const std::string& b)
{
    const std::string x = WithBackslash(a), y = WithBackslash(b);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const auto c = static_cast<unsigned char>(x[i]), d = static_cast<unsigned char>(y[i]);
        if (std::tolower(c) != std::tolower(d))
            return false;
    }
    return true;
}
}  // namespace cvDeskText
