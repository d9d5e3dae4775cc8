/*
 * Lets the user step through drives and directories until a file or directory is settled on. The
 * member workpath carries the text between steps: the list handlers and the OK check fill it,
 * UpdateListBoxes tries it on the disk, and UpdateFileName shows it in the edit field. A
 * successful listing also moves the current directory and leaves just the file pattern behind, so
 * later names are relative to that directory. CanClose decides what OK means: step into a
 * directory and stay open, or write the final path to the caller's buffer.
 */
#include "dialogs/filebrws.h"

#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kBufferSize = FileDirBrowseDlg::maxPath + 1;

std::string Lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Cuts a path to 79 characters so that, with its ending zero, it fits the 80-byte buffers handed
// to the list box calls.
std::string Limited(std::string s)
{
    if (s.size() > static_cast<std::size_t>(FileDirBrowseDlg::maxPath))
        s.resize(FileDirBrowseDlg::maxPath);
    return s;
}

bool EndsWith(const std::string& s, const char* end)
{
    const std::size_t n = std::strlen(end);
    return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// 1 for a directory, 0 for another existing name, -1 when nothing is there.
int KindOf(const std::string& path)
{
    unsigned attrib = 0;
    if (path.empty() || _dos_getfileattr(path.c_str(), &attrib) != 0)
        return -1;
    return (attrib & _A_SUBDIR) ? 1 : 0;
}

} // namespace

FileDirBrowseDlg::FileDirBrowseDlg(TWindow* parent, char* path, int pathSize, int filesMode, const int* stringIds,
                                   TApplication* module)
    : TDialog(parent, filesMode ? IDD_BROWSEFILES : IDD_BROWSEDIRS, module),
      filesmode(filesMode), ids(stringIds), result(path), resultsize(pathSize)
{
}

const TResponseTable& FileDirBrowseDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_BROWSENAME, &FileDirBrowseDlg::HandleFName),
        OnChild(IDC_BROWSEFILES, &FileDirBrowseDlg::HandleFList),
        OnChild(IDC_BROWSEDIRS, &FileDirBrowseDlg::HandleDList),
    });
    return table;
}

const char* FileDirBrowseDlg::GetFileName(const char* path)
{
    if (!path)
        return "";
    if (const char* slash = std::strrchr(path, '\\'))
        return slash + 1;
    if (const char* colon = std::strrchr(path, ':'))
        return colon + 1;
    return path;
}

const char* FileDirBrowseDlg::GetExtension(const char* path)
{
    // Taking the name first keeps dots in directories out of it: "c:\a.b\c" gives the empty end,
    // while "x.tar.gz" gives ".tar.gz".
    const char* name = GetFileName(path);
    const char* dot = std::strchr(name, '.');
    return dot ? dot : name + std::strlen(name);
}

bool FileDirBrowseDlg::HasWildCards(const char* path) { return path && std::strpbrk(path, "*?") != nullptr; }

std::string FileDirBrowseDlg::ItemText(int id) const
{
    char text[kBufferSize] = {};
    GetDlgItemText(HWindow, id, text, sizeof text);
    return text;
}

void FileDirBrowseDlg::SetText(int id, int position)
{
    const std::string text = cvStrings().cvGetStringCopy(ids[position]);
    // Control id 0 stands for the dialog's own caption.
    if (id == 0)
        SetWindowText(HWindow, text.c_str());
    else
        SetDlgItemText(HWindow, id, text.c_str());
}

void FileDirBrowseDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SendDlgItemMessage(HWindow, IDC_BROWSENAME, EM_LIMITTEXT, maxPath, 0);
    SetText(0, filesmode ? cvBrowseCaptionFiles : cvBrowseCaptionDirs);
    SetText(101, filesmode ? cvBrowseNameFiles : cvBrowseNameDirs);
    SetText(103, cvBrowseFilesLabel);
    SetText(102, cvBrowseDirLabel);
    SetText(104, cvBrowseDirsLabel);
    SetText(IDOK, cvBrowseOkButton);
    SetText(IDCANCEL, cvBrowseCancelButton);
    SetText(105, cvBrowseExtraText);

    workpath = Limited(result ? result : "");
    // A start path that names an existing file is cut back to its directory: "c:\docs\a.txt"
    // becomes "c:\docs\", and a bare "a.txt" becomes empty.
    if (KindOf(workpath) == 0)
        workpath.resize(workpath.find_last_of('\\') == std::string::npos ? 0 : workpath.find_last_of('\\') + 1);
    if (!UpdateListBoxes()) {
        workpath = "*.*";
        UpdateListBoxes();
    }
    SelectFileName();
    // Must follow the listing, which leaves its own pattern in both strings; the dialog opens with
    // "*.*" whatever the start path held.
    workpath = pattern = "*.*";
    UpdateFileName();
    cvPlaceDialog(HWindow);
}

bool FileDirBrowseDlg::UpdateListBoxes()
{
    char files[kBufferSize] = {};
    std::snprintf(files, sizeof files, "%s", workpath.c_str());
    // DlgDirList makes the listed directory current and strips the path from its buffer:
    // "c:\docs\*.txt" comes back as "*.txt". On failure workpath and pattern keep their values,
    // which CanClose relies on.
    if (!DlgDirList(HWindow, files, IDC_BROWSEFILES, IDC_BROWSECURDIR, DDL_READWRITE))
        return false;
    // This listing has no path of its own: it shows the directory that the first call made
    // current, so the order of the two matters.
    char dirs[kBufferSize] = "*.*";
    if (!DlgDirList(HWindow, dirs, IDC_BROWSEDIRS, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE))
        return false;
    pattern = files;
    workpath = pattern;
    UpdateFileName();
    return true;
}

void FileDirBrowseDlg::UpdateFileName()
{
    SetDlgItemText(HWindow, IDC_BROWSENAME, Lowered(workpath).c_str());
    // Selects from 0 to far past the 79 characters possible, so that typing replaces the whole
    // text.
    SendDlgItemMessage(HWindow, IDC_BROWSENAME, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

void FileDirBrowseDlg::SelectFileName()
{
    SendDlgItemMessage(HWindow, IDC_BROWSENAME, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SetFocus(GetDlgItem(HWindow, IDC_BROWSENAME));
}

void FileDirBrowseDlg::HandleFName(TMessage& msg)
{
    // OK is available only while the name field has text.
    if (HIWORD(static_cast<DWORD>(msg.WParam)) == EN_CHANGE)
        EnableWindow(GetDlgItem(HWindow, IDOK), GetWindowTextLength(GetDlgItem(HWindow, IDC_BROWSENAME)) > 0);
}

void FileDirBrowseDlg::HandleFList(TMessage& msg)
{
    const WORD code = HIWORD(static_cast<DWORD>(msg.WParam));
    if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        char name[kBufferSize] = {};
        DlgDirSelect(HWindow, name, IDC_BROWSEFILES);
        workpath = name;
        UpdateFileName();
        // A double click acts as a press of OK, after the name field has been filled.
        if (code == LBN_DBLCLK)
            SendMessage(HWindow, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(HWindow, IDOK)));
    } else if (code == LBN_KILLFOCUS) {
        SendDlgItemMessage(HWindow, IDC_BROWSEFILES, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void FileDirBrowseDlg::HandleDList(TMessage& msg)
{
    const WORD code = HIWORD(static_cast<DWORD>(msg.WParam));
    if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        char name[kBufferSize] = {};
        DlgDirSelect(HWindow, name, IDC_BROWSEDIRS);
        // DlgDirSelect gives a directory with its backslash and a drive with its colon, so the
        // pattern can follow directly: "docs\*.*" or "c:*.*". A single click just shows this text;
        // a double click lists it.
        workpath = Limited(std::string(name) + pattern);
        if (code == LBN_DBLCLK)
            UpdateListBoxes();
        else
            UpdateFileName();
    } else if (code == LBN_KILLFOCUS) {
        SendDlgItemMessage(HWindow, IDC_BROWSEDIRS, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

BOOL FileDirBrowseDlg::CanClose()
{
    workpath = ItemText(IDC_BROWSENAME);
    // In directory mode an untouched pattern means the directory now listed, so the path is taken
    // from the line that DlgDirList keeps up to date.
    if (!filesmode && workpath == pattern) {
        workpath = ItemText(IDC_BROWSECURDIR);
    } else {
        // Completes a typed place into something that can be listed: ".." becomes "..\" and then
        // "..\*.*", and "c:" becomes "c:*.*".
        if (EndsWith(workpath, ".."))
            workpath += '\\';
        if (EndsWith(workpath, "\\") || EndsWith(workpath, ":"))
            workpath += pattern;
        OFSTRUCT parsed;
        // OF_PARSE opens nothing; it fills in the fully qualified name or reports a malformed one.
        if (OpenFile(workpath.c_str(), &parsed, OF_PARSE) == HFILE_ERROR) {
            MessageBeep(0);
            SelectFileName();
            return FALSE;
        }
        // The DOS world has one character set: the qualified name is used as
        // the platform gives it.
        workpath = Limited(parsed.szPathName);
        if (EndsWith(workpath, "\\"))
            workpath += pattern;
        // A pattern, or OK pressed with the focus in the directory list, is a request to list and
        // not a choice, so the dialog stays open.
        if (EndsWith(workpath, "\\") || HasWildCards(workpath.c_str())
            || GetFocus() == GetDlgItem(HWindow, IDC_BROWSEDIRS)) {
            if (!UpdateListBoxes())
                MessageBeep(0);
            SelectFileName();
            return FALSE;
        }
        const std::size_t typed = workpath.size();
        // Tries the name as a directory. If the listing works, the user has stepped into it; if
        // not, the added part is cut off again and the name is taken as the choice.
        workpath = Limited(workpath + "\\" + pattern);
        if (UpdateListBoxes()) {
            SelectFileName();
            return FALSE;
        }
        workpath.resize(typed);
    }
    workpath = Lowered(workpath);
    // The ending zero needs a byte too: a path of 79 characters is refused when the buffer has 79
    // bytes and accepted when it has 80.
    if (result && static_cast<int>(workpath.size()) >= resultsize) {
        MessageBeep(0);
        SelectFileName();
        return FALSE;
    }
    chosen = workpath;
    if (KindOf(chosen) < 0)
        return FALSE;
    if (result)
        std::snprintf(result, static_cast<std::size_t>(resultsize), "%s", chosen.c_str());
    return TRUE;
}
