/*
 * Maps a host directory as drive Y: and rebuilds the desktop's in-memory state from the files in
 * it, stopping at the first record that does not read. Attach has to succeed before Read, which
 * reaches its files through Y:. Read takes the desktop file through one handle, so each record
 * starts where the one before it ended, and then walks the folder files with a stack. The objects
 * end up in cvGlobal, while the reader keeps plain pointers into that tree; its destructor frees
 * the tree, so those pointers end with the reader.
 */
#include "tools/deskfile/desk_reader.h"

#include "alias/aliastmp.h"
#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "core/menuitem.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "objects/kindfactory.h"
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"

#include <filesystem>
#include <memory>
#include <set>

namespace {

// Drive numbers count from A as 1, so 25 is Y, the letter used in the paths below.
constexpr int driveY = 25;

// Seeking by zero from the current place returns the offset without moving it.
long Position(HFILE file) { return _llseek(file, 0, FILE_CURRENT); }

std::string At(const std::string& file, const std::string& record, long offset)
{
    return file + ": " + record + " at offset " + std::to_string(offset) + " is damaged";
}

// Closes a file when the scope ends.
struct ClosingFile {
    // Takes over the handle. HFILE_ERROR is accepted too, so the result of an open can be passed
    // in before it is checked.
    explicit ClosingFile(HFILE h) : handle(h) {}
    ~ClosingFile()
    {
        if (handle != HFILE_ERROR)
            _lclose(handle);
    }
    // A copy would close the same handle twice.
    ClosingFile(const ClosingFile&) = delete;
    ClosingFile& operator=(const ClosingFile&) = delete;
    HFILE handle;
};

}  // namespace

DeskReader::~DeskReader()
{
    // A folder deletes what it holds.
    delete cvGlobal::MainFolder;
    cvGlobal::MainFolder = nullptr;
    cvGlobal::DeleteGlobalVars();
}

bool DeskReader::Attach(const std::string& hostDir, std::string& error)
{
    // The canonical path has no trailing slash, dot or link left in it, so its last part is the
    // directory's real name.
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::canonical(hostDir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        error = hostDir + ": no such directory";
        return false;
    }
    const std::string user = dir.filename().string();
    // The parent is mapped, not the directory itself: /data/desk/ABC gives Y: for /data/desk and
    // the user code ABC. The name is checked first, so a bad one leaves the drive unmapped.
    if (!cvDeskNames::IsPlainName(user.c_str()) || !PdMapDrive(driveY, dir.parent_path().string().c_str())) {
        error = hostDir + ": cannot be a user directory";
        return false;
    }
    cvGlobal::DeskDir.StTextStr("Y:\\");
    cvGlobal::EchoDir = cvText();
    cvGlobal::UserCode.StTextStr(user.c_str());
    cvDiskIO::MainLocation = cvGlobal::DeskDir;
    return true;
}

bool DeskReader::Read(std::string& error)
{
    // The set the desktop would read: the final one, or the temporary set
    // of a save that was cut off.
    const cvSetReading set("Y:\\");
    cvDiskIO io;
    // A menu file that cannot be read does not stop the reading; the result is only noted for the
    // caller.
    menuFile = io.cvReadMenu();
    // This must come before the name is used below, since a std::string cannot be built from null.
    if (set.Name() == nullptr) {
        error = "DESKTOP.SET: cannot be opened";
        return false;
    }
    const std::string setFile = std::string(set.Name()) + cvDeskNames::desktopExt;
    ClosingFile desk(_lopen(set.DesktopFile().c_str(), READ));
    if (desk.handle == HFILE_ERROR) {
        error = setFile + ": cannot be opened";
        return false;
    }
    if (io.cvReadTimeStamp(desk.handle) != 0) {
        error = At(setFile, "header (short, or a version above 400)", 0);
        return false;
    }
    version = cvDiskIO::cvGetFileVersion();
    timeStamp = cvDiskIO::cvGetFileTime("Y:\\", set.Name());

    if (cvGlobal::globvariable == nullptr)
        cvGlobal::globvariable = new cvGlobalVars;
    for (int k = 0; k < cvGlobalVars::formatCount; ++k) {
        // Taken before the constructor runs, because reading moves the handle and the message
        // should give the start of the record.
        const long at = Position(desk.handle);
        // The constructor gets k + 1, but the slot and the message use k: the third format is
        // built with 3, stored in slot 2 and reported as "format 2".
        auto format = std::make_unique<cvCommonIcon>(k + 1, desk.handle);
        if (!format->AmIValid()) {
            error = At(setFile, "format " + std::to_string(k), at);
            return false;
        }
        cvGlobal::globvariable->SetFormats(k, format.release());
    }
    const long settingsAt = Position(desk.handle);
    // The temporary can go at once: the values outlive it, and a default-built object reports them
    // later, as the dump does.
    if (!cvDesktopSettingFlags(desk.handle).AmIValid()) {
        error = At(setFile, "settings", settingsAt);
        return false;
    }
    AliasStartArray aliasStart(3, 1);
    const long mainAt = Position(desk.handle);
    auto main = std::make_unique<cvFolderIcon>(6, desk.handle, &aliasStart);
    if (!main->AmIValid()) {
        error = At(setFile, "main folder", mainAt);
        return false;
    }
    // From here the destructor frees the tree, also when a later folder file fails.
    cvGlobal::MainFolder = main.release();
    cvFolderIcon::StNextFolderNum(2);
    cvFolderIcon::StNextDtlId(7);

    // Every folder file once, depth first, as the desktop reads them.
    std::set<std::int32_t> seen;
    std::vector<cvFolderIcon*> pending{cvGlobal::MainFolder};
    while (!pending.empty()) {
        cvFolderIcon* folder = pending.back();
        pending.pop_back();
        const std::string name = cvDeskNames::FolderFileName(folder->GtFolderNum()) + set.FolderExt();
        // A number met twice would mean reading one file for two folders, or going round for ever:
        // if folder 4 holds 5 and 5 names 4 again, the second 4 ends the reading here.
        if (!seen.insert(folder->GtFolderNum()).second) {
            error = name + ": named by a second folder";
            return false;
        }
        // Such files belong to a group's directory, which only the DMS can name.
        if (folder->GtFolderNum() < 0) {
            error = "folder number " + std::to_string(folder->GtFolderNum()) + ": not a folder of this directory";
            return false;
        }
        HFILE opened = HFILE_ERROR;
        if (io.cvOpenFolderFile(folder->GtFolderNum(), opened) == -1) {
            error = name + ": cannot be opened";
            return false;
        }
        ClosingFile file(opened);
        int count = 0;
        if (folder->cvReadIconDetails(file.handle, count, &aliasStart) != 0) {
            // With no entry read and fewer than two bytes consumed, the count itself was cut
            // short. Otherwise the entry after the last one held is named: with 3 in the folder,
            // that is "entry 4".
            const std::string record = folder->GtNumFldrDtls() == 0 && Position(file.handle) < 2
                                           ? std::string("count")
                                           : "entry " + std::to_string(folder->GtNumFldrDtls() + 1);
            error = name + ": " + record + " is damaged (reading stopped at offset " +
                    std::to_string(Position(file.handle)) + ")";
            return false;
        }
        folders.push_back({name, folder});
        // Pushed last to first, because the stack gives back the newest: of subfolders A, B and C,
        // A is read next, with everything below it, before B.
        for (int i = folder->GtNumFldrDtls() - 1; i >= 0; --i)
            if (cvFolderIcon* sub = cvAsSubFolder(folder->GtDetailIcon(i)))
                pending.push_back(sub);
    }
    // Each read above was given aliasStart, so this waits until the last folder file is in.
    aliasStart.UpdateAttachedFolders();
    return true;
}
