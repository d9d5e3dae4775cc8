/*
 * Lets the user pick a picture for a cvBitmap from two owner-drawn list boxes, one of files in a
 * directory and one of the icons in the selected file. Choosing a directory refills the name list
 * and the file box together, selecting a file refills the icon box, and OK turns the two
 * selections back into a path and an icon number. Row numbers of the file box serve as indexes
 * into the name list, so both must keep the same order. Scanning works through the process's
 * current directory, which changes while the dialog is in use and is put back by the destructor.
 */
#include "look/cvchgico.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "dialogs/filebrws.h"
#include "dialogs/waitcursor.h"
#include "look/bmpfile.h"
#include "platform/win/cursor.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/gdi.h"
#include "platform/win/metrics.h"
#include "platform/win/rect.h"
#include "platform/win/resources.h"
#include "platform/win/msgbox.h"
#include "platform/win/shellapi.h"
#include "platform/win/winhelp.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kDirectoryLabel = 554;
constexpr int kFileList = 558;
constexpr int kIconList = 560;
constexpr int kBrowse = 551;
constexpr int kHelp = 552;
constexpr int kHelpContext = 2001;
constexpr int kUnreadablePicture = 405;
constexpr int kPathTooLong = 406;

// Picture files larger than this are not pictures of this desktop.
constexpr LONG kMaxPictureBytes = 64L * 1024 * 1024;

std::string Lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The size test keeps size() - 4 from wrapping on short names, which would make substr throw.
bool IsBmpName(const std::string& name) { return name.size() >= 4 && Lowered(name.substr(name.size() - 4)) == ".bmp"; }

bool FileExists(const char* path)
{
    OFSTRUCT record;
    return path && *path && OpenFile(path, &record, OF_EXIST) != HFILE_ERROR;
}

// Two results mean there is no icon: null and the marker value from PdNotAnIconFile. Neither may
// reach DestroyIcon.
bool IsRealIcon(HICON icon) { return icon && icon != PdNotAnIconFile(); }

std::vector<std::uint8_t> ReadSmallFile(const char* path)
{
    std::vector<std::uint8_t> bytes;
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return bytes;
    // Seeking to the end gives the size. An error result of -1 or an empty file fails the size > 0
    // test, so both return an empty vector.
    const LONG size = _llseek(file, 0, FILE_END);
    if (size > 0 && size <= kMaxPictureBytes && _llseek(file, 0, FILE_BEGIN) == 0) {
        bytes.resize(static_cast<std::size_t>(size));
        // A short read empties the buffer, so callers get the whole file or nothing.
        if (_lread(file, bytes.data(), static_cast<UINT>(size)) != static_cast<UINT>(size))
            bytes.clear();
    }
    _lclose(file);
    return bytes;
}

} // namespace

int cvRunChangeIcon(TWindow* parent, cvBitmap& bitmap)
{
    cvChangeIcon dialog(parent, bitmap);
    return dialog.Execute() == IDOK ? 1 : 0;
}

cvChangeIcon::cvChangeIcon(TWindow* parent, cvBitmap& bitmap, TApplication* module)
    : TDialog(parent, IDD_CHANGEICON, module), edited(bitmap)
{
    // A picture that still exists opens the dialog on its own directory and name. Otherwise it
    // starts in the icon directory, with filename left unset so that no row is looked up.
    const char* image = bitmap.GtBmapDisk();
    if (!image || !FileExists(image)) {
        directory.StTextStr(cvBitmap::GtIconDirectory().c_str());
    } else {
        std::string dir, name;
        cvSplitPath(image, dir, name);
        directory.StTextStr(dir.c_str());
        filename.StTextStr(name.c_str());
    }
    iconnumber = static_cast<std::int16_t>(bitmap.GetIconNumber());
    startdrive = _getdrive();
    char cwd[_MAX_PATH] = {};
    if (_getcwd(cwd, sizeof cwd))
        startdir = cwd;
}

cvChangeIcon::~cvChangeIcon()
{
    _chdrive(startdrive);
    // startdir stays empty when the constructor could not read the current directory; then only
    // the drive is put back.
    if (!startdir.empty())
        _chdir(startdir.c_str());
}

const TResponseTable& cvChangeIcon::GetResponseTable() const
{
    // Built once, on the first call, on top of TDialog's table. Ok needs no entry here because it
    // overrides a virtual handler of TDialog.
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(kFileList, &cvChangeIcon::cvFileListNotification),
        OnChild(kBrowse, &cvChangeIcon::cvBrowseButton),
        OnChild(kHelp, &cvChangeIcon::HelpButton),
        OnMessage(WM_MEASUREITEM, &cvChangeIcon::WMMeasureItem),
        OnMessage(WM_DRAWITEM, &cvChangeIcon::WMDrawItem),
    });
    return table;
}

int cvChangeIcon::IconCountOf(const char* path)
{
    // Index -1 asks ExtractIcon for the number of icons, which comes back in place of a handle.
    const auto count = reinterpret_cast<std::uintptr_t>(ExtractIcon(nullptr, path, static_cast<UINT>(-1)));
    // Other counts are taken as they are: a library of 12 icons returns 12. Only a result of 1
    // needs the second call, which ends in 1 for a real icon and -1 otherwise.
    if (count != 1)
        return static_cast<int>(count);
    // One icon and "no kind of file that holds icons" look alike here.
    const HICON first = ExtractIcon(nullptr, path, 0);
    if (!IsRealIcon(first))
        return -1;
    DestroyIcon(first);
    return 1;
}

bool cvChangeIcon::HoldsPicture(const char* path, int iconNumber)
{
    // The number is clamped to 0 because -1 would ask ExtractIcon for a count instead of an icon.
    if (const HICON icon = ExtractIcon(nullptr, path, static_cast<UINT>(std::max(iconNumber, 0))); IsRealIcon(icon)) {
        DestroyIcon(icon);
        return true;
    }
    // Without an icon, the content decides and not the name: the whole file must decode as a BMP.
    // Empty, unreadable or oversized files arrive here as no bytes and give false.
    const std::vector<std::uint8_t> bytes = ReadSmallFile(path);
    return !bytes.empty() && cvDecodeBmp(pdwin::ByteSpan(bytes.data(), bytes.size())).has_value();
}

void cvChangeIcon::cvSplitPath(const char* path, std::string& dir, std::string& name)
{
    char drive[_MAX_DRIVE] = {}, folder[_MAX_DIR] = {}, base[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    _splitpath(path ? path : "", drive, folder, base, ext);
    // "C:\ICONS\TREE.ICO" gives "C:\ICONS\" and "TREE.ICO". A null path gives two empty strings.
    dir = std::string(drive) + folder;
    name = std::string(base) + ext;
}

void cvChangeIcon::SetupWindow()
{
    TDialog::SetupWindow();
    cvStrings strings;
    SetWindowText(HWindow, strings.cvGetStringCopy(400).c_str());
    // Each pair is a control ID and the ID of the string that becomes its text.
    const std::pair<int, int> texts[] = {{553, 401}, {557, 402}, {559, 403}, {IDOK, 250},
                                         {IDCANCEL, 251}, {kBrowse, 404}, {kHelp, 253}};
    for (auto [control, id] : texts)
        SetDlgItemText(HWindow, control, strings.cvGetStringCopy(id).c_str());

    std::string start = directory.GtTextPtr() ? directory.GtTextPtr() : "";
    if (start.empty()) {
        char cwd[maxPicturePath + 1] = {};
        if (_getcwd(cwd, sizeof cwd))
            start = cwd;
    }
    cvFillFileList(start.c_str());
    if (const char* name = filename.GtTextPtr()) {
        // Entries of names are in lower case, so the stored name is lowered before the search.
        const auto found = std::find(names.begin(), names.end(), Lowered(name));
        const int index = found == names.end() ? -1 : static_cast<int>(found - names.begin());
        // An index of -1 clears the selection, and the icon list then stays empty.
        SendDlgItemMessage(HWindow, kFileList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        if (index >= 0)
            cvFillIconList(index, iconnumber);
    }
    cvPlaceDialog(HWindow);
}

int cvChangeIcon::cvChDir(const char* path)
{
    std::string dir = path ? path : "";
    // The backslash turns a bare "c:" into the root "c:\" instead of that drive's current
    // directory. It is taken off again below unless the path is a root: "c:\icons" is used without
    // it, "c:\" and "\" keep it. An empty path therefore means the root of the current drive.
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    if (dir.size() >= 2 && dir[1] == ':') {
        // Drives are numbered from 1, so 'a' gives 1 and 'c' gives 3.
        const int drive = std::toupper(static_cast<unsigned char>(dir[0])) - 'A' + 1;
        if (_chdrive(drive) != 0)
            return -1;
    }
    if (dir.size() > 1 && !(dir.size() == 3 && dir[1] == ':'))
        dir.pop_back();
    if (_chdir(dir.c_str()) != 0)
        return -1;
    // The directory is read back so that the label shows a full path even for a relative argument.
    // PathOf builds its paths from this label.
    char cwd[_MAX_PATH] = {};
    if (!_getcwd(cwd, sizeof cwd))
        return -1;
    std::string shown = Lowered(cwd);
    // A root is shown as "c:", so that the backslash added by PathOf gives "c:\name" and not a
    // doubled one.
    if (shown.size() > 1 && shown.back() == '\\')
        shown.pop_back();
    SetDlgItemText(HWindow, kDirectoryLabel, shown.c_str());
    return 0;
}

void cvChangeIcon::cvFillFileList(const char* path)
{
    cvWaitCursor wait;
    SendDlgItemMessage(HWindow, kFileList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(HWindow, kIconList, LB_RESETCONTENT, 0, 0);
    // names is emptied together with both boxes before the directory change, so a failure leaves
    // all three empty and in step.
    names.clear();
    if (cvChDir(path) != 0)
        return;
    find_t entry;
    for (unsigned rc = _dos_findfirst("*.*", _A_NORMAL | _A_RDONLY | _A_ARCH, &entry); rc == 0;
         rc = _dos_findnext(&entry)) {
        if (entry.attrib & (_A_SUBDIR | _A_HIDDEN | _A_SYSTEM))
            continue;
        const std::string name = Lowered(entry.name);
        // The bare name is enough because cvChDir has made this directory current. BMP files are
        // accepted by name without being opened; HoldsPicture checks the content on OK.
        if (IsBmpName(name) || IconCountOf(name.c_str()) > 0)
            names.push_back(name);
    }
    // The other methods index names by row number, so it is sorted before the rows are added in
    // that order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        SendDlgItemMessage(HWindow, kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

std::string cvChangeIcon::PathOf(int fileIndex) const
{
    // The range check also catches LB_ERR (-1), which a list box returns when nothing is selected.
    if (fileIndex < 0 || fileIndex >= static_cast<int>(names.size()))
        return {};
    std::string dir(maxPicturePath + 1, '\0');
    GetDlgItemText(HWindow, kDirectoryLabel, dir.data(), maxPicturePath + 1);
    dir.resize(std::strlen(dir.c_str()));
    return dir + "\\" + names[static_cast<std::size_t>(fileIndex)];
}

void cvChangeIcon::cvFillIconList(int fileIndex, int iconNumber)
{
    SendDlgItemMessage(HWindow, kIconList, LB_RESETCONTENT, 0, 0);
    if (fileIndex < 0 || fileIndex >= static_cast<int>(names.size()))
        return;
    const std::string& name = names[static_cast<std::size_t>(fileIndex)];
    // A BMP file counts as one picture. The -1 for a file without icons becomes 0 and leaves the
    // box empty.
    const int count = IsBmpName(name) ? 1 : std::max(IconCountOf(PathOf(fileIndex).c_str()), 0);
    for (int i = 0; i < count; ++i)
        SendDlgItemMessage(HWindow, kIconList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    SendDlgItemMessage(HWindow, kIconList, LB_SETCURSEL, static_cast<WPARAM>(iconNumber), 0);
}

void cvChangeIcon::cvFileListNotification(TMessage& msg)
{
    // The notification code is in the high word of WParam. A newly selected file starts with its
    // icon 0.
    if (HIWORD(static_cast<DWORD>(msg.WParam)) == LBN_SELCHANGE)
        cvFillIconList(static_cast<int>(SendDlgItemMessage(HWindow, kFileList, LB_GETCURSEL, 0, 0)), 0);
}

void cvChangeIcon::cvBrowseButton(TMessage&)
{
    char path[256] = {};
    FileDirBrowseDlg browser(this, path, sizeof path, 0, cvDeskBrowseIds);
    if (browser.Execute() == IDOK)
        cvFillFileList(path);
}

void cvChangeIcon::HelpButton(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, kHelpContext); }

void cvChangeIcon::Ok(TMessage& msg)
{
    const int selected = static_cast<int>(SendDlgItemMessage(HWindow, kFileList, LB_GETCURSEL, 0, 0));
    if (selected >= 0 && selected < static_cast<int>(names.size())) {
        const std::string path = PathOf(selected);
        const LRESULT icon = SendDlgItemMessage(HWindow, kIconList, LB_GETCURSEL, 0, 0);
        // A BMP file has only picture 0, and 0 also stands in when no icon row is selected.
        const int number = IsBmpName(path) || icon < 0 ? 0 : static_cast<int>(icon);
        // A path the record cannot name, or a file that shows nothing,
        // would leave the object with a picture other than the one chosen.
        if (static_cast<int>(path.size()) > maxPicturePath) {
            cvMessage().cvShowMessage(400, kPathTooLong, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (!HoldsPicture(path.c_str(), number)) {
            cvMessage().cvShowMessage(400, kUnreadablePicture, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Cutting off the name leaves the trailing backslash, the form cvSplitPath gives:
        // "c:\icons\tree.ico" has 17 characters, less 8 leaves "c:\icons\".
        directory.StTextStr(path.substr(0, path.size() - names[static_cast<std::size_t>(selected)].size()).c_str());
        filename.StTextStr(names[static_cast<std::size_t>(selected)].c_str());
        iconnumber = static_cast<std::int16_t>(number);
        edited.StBmapDisk(path.c_str(), number);
    }
    TDialog::Ok(msg);
}

void cvChangeIcon::WMMeasureItem(TMessage& msg)
{
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.LParam);
    // With 32-pixel icons a row is 36 high. DrawEntry starts the icon 2 pixels down, which leaves
    // 2 below it.
    item->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYICON) + 4);
    msg.Result = TRUE;
}

void cvChangeIcon::WMDrawItem(TMessage& msg)
{
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(msg.LParam);
    // An itemID of -1 comes from an empty list box, where there is only the focus to show.
    if (item.itemID != static_cast<UINT>(-1) && (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        DrawEntry(item);
    // DrawFocusRect inverts pixels, so a second call removes the rectangle. A focus change
    // therefore just calls it again, while a full redraw needs it only for the row that has the
    // focus.
    if ((item.itemAction & ODA_FOCUS) || ((item.itemAction & ODA_DRAWENTIRE) && (item.itemState & ODS_FOCUS)))
        DrawFocusRect(item.hDC, &item.rcItem);
    msg.Result = TRUE;
}

void cvChangeIcon::DrawEntry(const DRAWITEMSTRUCT& item)
{
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    RECT r = item.rcItem;
    // The outermost pixels are left to the focus rectangle. Painting over them on a selection
    // change would put its inverting calls out of step.
    InflateRect(&r, -1, -1);
    FillRect(item.hDC, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>((selected ? COLOR_HIGHLIGHT : COLOR_WINDOW) + 1)));

    const bool fileList = item.CtlID == kFileList;
    // A row of the icon box knows only its icon number; the file comes from the current selection
    // in the file box.
    const int fileIndex =
        fileList ? static_cast<int>(item.itemID) : static_cast<int>(SendDlgItemMessage(HWindow, kFileList, LB_GETCURSEL, 0, 0));
    if (fileIndex < 0 || fileIndex >= static_cast<int>(names.size()))
        return;
    const std::string& name = names[static_cast<std::size_t>(fileIndex)];
    const int icon = fileList || IsBmpName(name) ? 0 : static_cast<int>(item.itemID);
    // scratch is loaded anew for each row, so drawing never touches the edited bitmap.
    scratch.StBmapDisk(PathOf(fileIndex).c_str(), icon);
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    scratch.DisplayBmap(r.left + 3, r.top + 1, 1, item.hDC, cx, cy);

    if (!fileList)
        return;
    r.left += cy + 8;
    TEXTMETRIC tm{};
    GetTextMetrics(item.hDC, &tm);
    // Centres the text: in a rectangle 34 high, text 16 high starts 17 - 8 = 9 pixels down.
    r.top += (r.bottom - r.top) / 2 - tm.tmHeight / 2;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOut(item.hDC, r.left, r.top, name.c_str(), static_cast<int>(name.size()));
}
