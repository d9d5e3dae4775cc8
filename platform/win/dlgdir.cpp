// Directory listings into list boxes and combo boxes over the DOS world,
// in the forms of Windows 3.1 file lists: "name.ext", "[dir]", "[-c-]".
#include "platform/win/dlgdir_internal.h"

#include "platform/win/dialogs.h"
#include "platform/win/dosdrives.h"
#include "platform/win/dosruntime.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pdwin {

namespace {

// What DlgDirSelect writes at most: a DOS path and its zero.
constexpr std::size_t kSelectBuffer = 80;

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a name byte of 0x80 or more could otherwise give.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool IsDirectory(const std::string& path)
{
    unsigned attrib = 0;
    return !path.empty() && _dos_getfileattr(path.c_str(), &attrib) == 0 && (attrib & _A_SUBDIR);
}

// Makes the directory part of path (drive and directories) the current one.
bool ChangeTo(const std::string& dir)
{
    // For "C:\DATA\" the drive letter gives 3, drive 3 is made current, rest ends up as "\DATA"
    // and _chdir gets "C:\DATA". With "C:" alone the work ends after the drive change.
    std::string rest = dir;
    if (rest.size() >= 2 && rest[1] == ':') {
        int drive = std::toupper(static_cast<unsigned char>(rest[0])) - 'A' + 1;
        if (drive < 1 || drive > PD_DRIVE_COUNT || PdDriveRoot(drive).empty() || _chdrive(drive) != 0)
            return false;
        rest = rest.substr(2);
    }
    if (rest.empty())
        return true;
    // A closing backslash goes, but a lone one stays because it names the root directory.
    if (rest.size() > 1 && rest.back() == '\\')
        rest.pop_back();
    std::string full = dir.size() >= 2 && dir[1] == ':' ? dir.substr(0, 2) + rest : rest;
    return _chdir(full.c_str()) == 0;
}

} // namespace

std::optional<DirListing> ListDirectory(LPCSTR pathText, UINT fileType, bool changeDir)
{
    std::string path = pathText ? pathText : "";
    if (path.empty())
        path = "*.*";
    std::string dir, spec;
    if (!HasWildcards(path) && IsDirectory(path)) {
        dir = path;
        spec = "*.*";
    } else {
        // The cut falls after the last backslash or colon, so "C:*.TXT" gives dir "C:" and spec
        // "*.TXT", and a bare "*.TXT" leaves dir empty.
        std::size_t cut = path.find_last_of("\\:");
        dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        spec = cut == std::string::npos ? path : path.substr(cut + 1);
        if (spec.empty())
            spec = "*.*";
    }
    if (changeDir) {
        if (!dir.empty() && !ChangeTo(dir))
            return std::nullopt;
        // The pattern is now relative to the directory just made current; keeping a relative dir
        // here would apply it twice.
        dir.clear();
    }
    char cwd[_MAX_PATH] = {};
    if (!_getcwd(cwd, sizeof cwd))
        return std::nullopt;
    std::string pattern = dir + spec;
    std::string full;
    if (PdQualifyPath(pattern.c_str(), full) != 0)
        return std::nullopt;
    // "C:\DATA\*.TXT" is cut to "C:\DATA", while "C:\*.TXT" is cut to "C:" and gets its backslash
    // back below.
    std::size_t cut = full.find_last_of('\\');
    std::string listedDir = cut == std::string::npos ? full : full.substr(0, cut);
    if (listedDir.size() == 2)  // "C:" alone: the root
        listedDir += "\\";
    // This separates a missing directory, which fails, from an existing one without matches, which
    // succeeds with few or no entries.
    if (!IsDirectory(listedDir))
        return std::nullopt;

    DirListing out;
    out.fileSpec = Lower(spec);
    out.currentDir = Lower(changeDir ? std::string(cwd) : listedDir);
    const bool exclusive = fileType & DDL_EXCLUSIVE;
    // Subdirectories are left out of kinds, which only selects files, but belong in mask, the
    // search attribute for _dos_findfirst. Both rely on the DDL_ bits having the same values as
    // the DOS attribute bits.
    const unsigned kinds = fileType & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE);
    unsigned mask = fileType & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE);
    std::vector<std::string> files, dirs;
    find_t entry;
    for (unsigned rc = _dos_findfirst(full.c_str(), mask, &entry); rc == 0; rc = _dos_findnext(&entry)) {
        std::string name = Lower(entry.name);
        if (name == "." || name == "..")
            continue;
        if (entry.attrib & _A_SUBDIR) {
            if (fileType & DDL_DIRECTORY)
                dirs.push_back("[" + name + "]");
            continue;
        }
        // Without DDL_EXCLUSIVE each file found is listed. With it, a file needs at least one of
        // the attributes in kinds; if no kinds are given, files appear only when neither
        // directories nor drives were asked for. DDL_EXCLUSIVE | DDL_DRIVES thus gives drives
        // alone.
        bool wanted = exclusive ? (kinds && (entry.attrib & kinds)) || (!kinds && !(fileType & (DDL_DIRECTORY | DDL_DRIVES)))
                                : true;
        if (wanted)
            files.push_back(name);
    }
    out.entries = std::move(files);
    if ((fileType & DDL_DIRECTORY) && listedDir.size() > 3)  // below the root
        out.entries.push_back("[..]");
    out.entries.insert(out.entries.end(), dirs.begin(), dirs.end());
    if (fileType & DDL_DRIVES) {
        for (int drive = 1; drive <= PD_DRIVE_COUNT; ++drive)
            if (!PdDriveRoot(drive).empty())
                out.entries.push_back(std::string("[-") + static_cast<char>('a' + drive - 1) + "-]");
    }
    return out;
}

namespace {

int FillList(HWND dlg, LPSTR path, int listId, int staticId, UINT fileType, bool combo)
{
    auto listing = ListDirectory(path, fileType, true);
    if (!listing)
        return FALSE;
    if (listId) {
        HWND list = GetDlgItem(dlg, listId);
        if (!list)
            return FALSE;
        // The two controls number their messages differently: WM_USER + 5 clears a list box but is
        // CB_DIR for a combo box, so the combo flag must match the control.
        UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
        UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
        SendMessage(list, reset, 0, 0);
        for (const std::string& e : listing->entries)
            SendMessage(list, add, 0, reinterpret_cast<LPARAM>(e.c_str()));
    }
    if (staticId)
        SetDlgItemText(dlg, staticId, listing->currentDir.c_str());
    // The file part never grows beyond what was passed, except "*.*" for
    // a bare directory; path buffers hold a DOS path (80 bytes).
    if (path)
        std::snprintf(path, kSelectBuffer, "%s", listing->fileSpec.c_str());
    return TRUE;
}

BOOL SelectEntry(HWND dlg, LPSTR path, int size, int listId, bool combo)
{
    if (!path || size <= 0)
        return FALSE;
    // Emptied before the first lookup, so each failure below leaves an empty string. That tells
    // "nothing selected" from a file, as both return FALSE.
    path[0] = 0;
    HWND list = GetDlgItem(dlg, listId);
    if (!list)
        return FALSE;
    LRESULT sel = SendMessage(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    LRESULT length = SendMessage(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (length < 0)
        return FALSE;
    // One byte more than the reported length makes room for the terminating zero; the resize then
    // drops it so that the size tests below see only the text.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    BOOL isDirectory = FALSE;
    // The drive form has to be tested first because "[-c-]" also fits the bracket form and would
    // come out as a directory name instead of "c:".
    if (text.size() == 5 && text[0] == '[' && text[1] == '-' && text[3] == '-' && text[4] == ']') {
        text = std::string(1, text[2]) + ":";
        isDirectory = TRUE;
    } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2) + "\\";
        isDirectory = TRUE;
    }
    // At most size - 1 characters and a zero are written.
    std::snprintf(path, static_cast<std::size_t>(size), "%s", text.c_str());
    return isDirectory;
}

} // namespace

} // namespace pdwin

int DlgDirList(HWND dlg, LPSTR path, int listId, int staticId, UINT fileType)
{
    return pdwin::FillList(dlg, path, listId, staticId, fileType, false);
}

int DlgDirListComboBox(HWND dlg, LPSTR path, int comboId, int staticId, UINT fileType)
{
    return pdwin::FillList(dlg, path, comboId, staticId, fileType, true);
}

BOOL DlgDirSelect(HWND dlg, LPSTR path, int listId)
{
    return pdwin::SelectEntry(dlg, path, static_cast<int>(pdwin::kSelectBuffer), listId, false);
}

BOOL DlgDirSelectEx(HWND dlg, LPSTR path, int size, int listId)
{
    return pdwin::SelectEntry(dlg, path, size, listId, false);
}

BOOL DlgDirSelectComboBox(HWND dlg, LPSTR path, int comboId)
{
    return pdwin::SelectEntry(dlg, path, static_cast<int>(pdwin::kSelectBuffer), comboId, true);
}
