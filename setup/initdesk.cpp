/*
 * Finds the installer's string file, asks the user for the target directories and a command line,
 * and makes the program, data and icon directories. cvFindSetupStrings has to succeed first,
 * because the window title, the labels, the field hints and the messages are all read from that
 * string file. In the dialog, the edit field that gains the focus is remembered and is the one
 * Browse fills in. Continue copies the fields into strings, checks the program and then the data
 * directory, and closes with IDOK only when both are usable, leaving the paths in finaldest,
 * Datadest and Icondest.
 */
#include "setup/initdesk.h"

#include "core/dtstring.h"
#include "dialogs/filebrws.h"
#include "platform/win/dosruntime.h"
#include "platform/win/module.h"
#include "platform/win/user.h"
#include "platform/win/winhelp.h"
#include "setup/progcntl.h"
#include "setup/setup_ids.h"
#include "setup/setupvars.h"

#include <string>

namespace {

constexpr char stringFile[] = "initdesk.ctx";
constexpr char sourceSubdir[] = "DESKTOP";

constexpr int titleText = 1;
constexpr int captionText = 15;
constexpr int questionCaption = 140;
constexpr int messageCaption = 141;
constexpr UINT messageStyle = MB_ICONEXCLAMATION;
constexpr UINT questionStyle = MB_ICONQUESTION | MB_OKCANCEL;

enum : int {
    programDirQuestion = 150,
    programDirNotMade = 151,
    programDirEmpty = 152,
    dataDirQuestion = 153,
    dataDirNotMade = 154,
    iconDirNotMade = 155,
    dataDirEmpty = 156,
    programDirIsFile = 160,
    dataDirIsFile = 161,
};

// The browser's texts; the captions are chosen per field.
constexpr int browseIds[cvBrowseTextCount] = {20, 20, 300, 302, 301, 303, 304, 305, 306, 32, 0};
constexpr int commandBrowseCaption = 24;
constexpr int dataBrowseCaption = 21;
constexpr int echoProgsBrowseCaption = 22;
constexpr int echoDataBrowseCaption = 23;

// The values index the hints table in FieldFocus, so both must keep the same order.
enum FieldType : std::uint8_t { noField, programsField, dataField, echoProgsField, echoDataField, commandField };

void Message(int textId) { cvMessage().cvShowMessage(messageCaption, textId, messageStyle); }

bool Ask(int textId, const std::string& directory)
{
    const std::string caption = cvStrings().cvGetStringCopy(questionCaption);
    const std::string text = cvStrings().cvGetStringCopy(textId) + "\n\n" + directory;
    return cvMessage().cvShowMessage(caption.c_str(), text.c_str(), questionStyle) == IDOK;
}

// Takes off one backslash at most: "C:\APP\" becomes "C:\APP".
void DropTrailingBackslash(std::string& path)
{
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
}

// 0 missing, 1 a directory, 2 something else.
int PathKind(const std::string& path)
{
    unsigned attrib = 0;
    // Any failure to read the attributes counts as missing, not just an absent name.
    if (_dos_getfileattr(path.c_str(), &attrib) != 0)
        return 0;
    return (attrib & _A_SUBDIR) != 0 ? 1 : 2;
}

bool Exists(const std::string& path) { return _access(path.c_str(), _A_EXIST) == 0; }

}  // namespace

void cvSetupDlgApp::InitMainWindow()
{
    // Static, so the pointer handed to the window stays valid after this function returns.
    static std::string title;
    title = cvStrings().cvGetStringCopy(titleText);
    MainWindow = new cvTWindow(nullptr, title.c_str(), this);
}

// Returns 0 once the string file is loaded, else -1. When the file is found in the subdirectory,
// that directory has also become the current one.
int cvFindSetupStrings()
{
    char self[_MAX_PATH] = {};
    GetModuleFileName(nullptr, self, sizeof self);
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    _splitpath(self, drive, dir, nullptr, nullptr);
    // The directory part keeps its closing backslash, so file names can be appended directly:
    // "C:\SETUP\SETUP.EXE" gives "C:\SETUP\".
    std::string location = std::string(drive) + dir;
    if (!Exists(location + stringFile)) {
        // A source may keep its files in a directory of their own. Looked
        // for below the program's directory, not the current one, so that
        // the result does not depend on where the program was started from.
        if (_chdir((location + sourceSubdir).c_str()) != 0)
            return -1;
        location += std::string(sourceSubdir) + "\\";
        if (!Exists(location + stringFile))
            return -1;
    }
    driveLoc = location;
    if (cvStrings().cvInitStrings((driveLoc + stringFile).c_str(), nullptr) != 0)
        return -1;
    cvStrings strings;
    // Kept for FieldFocus, which shows one of these five as the hint of the focused field.
    cvgINSPROG = strings.cvGetStringCopy(50);
    cvgINSDATA = strings.cvGetStringCopy(51);
    cvgINSECHOP = strings.cvGetStringCopy(53);
    cvgINSECHOD = strings.cvGetStringCopy(54);
    cvgINSCMDLN = strings.cvGetStringCopy(55);
    return 0;
}

// Makes a directory along with its missing parents. Returns 0 if the path is a directory at the
// end, even if it was there before, and -1 for a null or empty path or a failure; parents already
// made then stay.
int cvCreateDir(const char* path)
{
    std::string full = path != nullptr ? path : "";
    DropTrailingBackslash(full);
    if (full.empty())
        return -1;
    // Each prefix ending before a backslash, then the whole path; a drive
    // ("C:") or the root is never made.
    for (std::size_t at = 0; at <= full.size(); ++at) {
        if (at != full.size() && full[at] != '\\')
            continue;
        // For "C:\A\B" the prefixes are "C:", which is skipped, then "C:\A" and "C:\A\B".
        const std::string prefix = full.substr(0, at);
        if (prefix.empty() || prefix.back() == ':' || Exists(prefix))
            continue;
        if (_mkdir(prefix.c_str()) != 0)
            break;
    }
    // The result rests on what is on disk now, so a plain file of that name, which the loop passes
    // over as existing, still gives -1.
    return PathKind(full) == 1 ? 0 : -1;
}

// ---------------------------------------------------------------- the dialog

cvSetupDlg::cvSetupDlg(TWindow* parent, TApplication* module)
    : TDialog(parent, "cvSetup_1", module),
      progs(new TEdit(this, IDC_SETUPPROGS, cvSetupTextSize)),
      data(new TEdit(this, IDC_SETUPDATA, cvSetupTextSize)),
      echoprogs(new TEdit(this, IDC_SETUPECHOPROGS, cvSetupTextSize)),
      echodata(new TEdit(this, IDC_SETUPECHODATA, cvSetupTextSize)),
      cmdln(new TEdit(this, IDC_SETUPCMDLN, cvSetupTextSize))
{
}

cvSetupDlg::~cvSetupDlg() { WinHelp(HWindow, helpFile, HELP_QUIT, 0); }

const TResponseTable& cvSetupDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_SETUPBROWSE, &cvSetupDlg::cvSetupBrowse),
        OnChild(IDC_SETUPHELP, &cvSetupDlg::cvSetupHelp),
        OnChild(IDC_SETUPCONTINUE, &cvSetupDlg::cvSetupContinue),
        OnChild(IDC_SETUPPROGS, &cvSetupDlg::EdProgDir),
        OnChild(IDC_SETUPDATA, &cvSetupDlg::EdDataDir),
        OnChild(IDC_SETUPECHOPROGS, &cvSetupDlg::EdEchoProg),
        OnChild(IDC_SETUPECHODATA, &cvSetupDlg::EdEchoData),
        OnChild(IDC_SETUPCMDLN, &cvSetupDlg::EdCmdLn),
    });
    return table;
}

void cvSetupDlg::SetupWindow()
{
    TDialog::SetupWindow();
    cvStrings strings;
    SetWindowText(HWindow, strings.cvGetStringCopy(captionText).c_str());
    static constexpr struct {
        int control, text;
    } labels[] = {{IDC_SETUPPROGSLABEL, 2},     {IDC_SETUPDATALABEL, 3}, {IDC_SETUPECHOPROGSLABEL, 4},
                  {IDC_SETUPECHODATALABEL, 5},  {IDC_SETUPCMDLNLABEL, 6}, {IDC_SETUPPRIMARY, 7},
                  {IDC_SETUPPORTABLE, 8},       {IDC_SETUPBROWSE, 30},   {IDC_SETUPHELP, 32},
                  {IDC_SETUPCONTINUE, 31},      {IDC_SETUPHINT, 50},     {IDCANCEL, 306}};
    // The hint line starts with text 50, the same string as cvgINSPROG, the hint of the programs
    // field.
    for (const auto& l : labels)
        SetDlgItemText(HWindow, l.control, strings.cvGetStringCopy(l.text).c_str());
    RECT r;
    GetWindowRect(HWindow, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(HWindow, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
               FALSE);
}

// Shared by the five edit handlers. The notification code is in the high word of WParam; type must
// be a real field, as entry 0 of hints is null.
void cvSetupDlg::FieldFocus(TMessage& msg, TEdit* field, int type)
{
    static const std::string* const hints[] = {nullptr,      &cvgINSPROG,  &cvgINSDATA,
                                               &cvgINSECHOP, &cvgINSECHOD, &cvgINSCMDLN};
    const WORD code = HIWORD(static_cast<DWORD>(msg.WParam));
    if (code == EN_SETFOCUS) {
        currentfield = field;
        currentfieldtype = static_cast<std::uint8_t>(type);
        EnableWindow(GetDlgItem(HWindow, IDC_SETUPBROWSE), TRUE);
        SetDlgItemText(HWindow, IDC_SETUPHINT, hints[type]->c_str());
    } else if (code == EN_KILLFOCUS) {
        // Only the hint is cleared. currentfield has to survive the loss of focus, since pressing
        // Browse takes the focus away from the edit field.
        SetDlgItemText(HWindow, IDC_SETUPHINT, "");
    }
}

void cvSetupDlg::EdProgDir(TMessage& msg) { FieldFocus(msg, progs, programsField); }
void cvSetupDlg::EdDataDir(TMessage& msg) { FieldFocus(msg, data, dataField); }
void cvSetupDlg::EdEchoProg(TMessage& msg) { FieldFocus(msg, echoprogs, echoProgsField); }
void cvSetupDlg::EdEchoData(TMessage& msg) { FieldFocus(msg, echodata, echoDataField); }
void cvSetupDlg::EdCmdLn(TMessage& msg) { FieldFocus(msg, cmdln, commandField); }

void cvSetupDlg::cvSetupBrowse(TMessage&)
{
    // No field has had the focus yet: browse for the programs directory.
    if (currentfield == nullptr) {
        currentfield = progs;
        currentfieldtype = programsField;
    }
    int ids[cvBrowseTextCount];
    // A copy, because the caption entry is replaced below; the programs field keeps the caption
    // from the table.
    std::copy(std::begin(browseIds), std::end(browseIds), ids);
    const bool filesMode = currentfieldtype == commandField;
    if (filesMode)
        ids[cvBrowseCaptionFiles] = commandBrowseCaption;
    else if (currentfieldtype == dataField)
        ids[cvBrowseCaptionDirs] = dataBrowseCaption;
    else if (currentfieldtype == echoProgsField)
        ids[cvBrowseCaptionDirs] = echoProgsBrowseCaption;
    else if (currentfieldtype == echoDataField)
        ids[cvBrowseCaptionDirs] = echoDataBrowseCaption;
    // The focus coming back when the browser closes may name another field.
    TEdit* field = currentfield;
    char path[cvSetupTextSize + 1] = {};
    field->GetText(path, sizeof path);
    // The buffer holds the field's text on the way in and the choice on the way out; it is copied
    // back only after OK, so cancelling leaves the field as it was.
    FileDirBrowseDlg browser(this, path, sizeof path, filesMode ? 1 : 0, ids);
    if (browser.Execute() == IDOK)
        field->SetText(path);
    // Gaining the focus sends EN_SETFOCUS, which runs FieldFocus and makes this the current field
    // again.
    SetFocus(field->HWindow);
}

void cvSetupDlg::cvSetupHelp(TMessage&) { WinHelp(HWindow, helpFile, HELP_CONTENTS, 0); }

void cvSetupDlg::FillBuffers()
{
    const auto read = [](TEdit* field) {
        char text[cvSetupTextSize + 1] = {};
        field->GetText(text, sizeof text);
        return std::string(text);
    };
    Progtxt = read(progs);
    Datatxt = read(data);
    EchoProgtxt = read(echoprogs);
    EchoDatatxt = read(echodata);
    CmdLntxt = read(cmdln);
    // Without this, "C:\DATA\" would give "C:\DATA\\cvicons" in CheckDataDir. The echo directories
    // and the command line stay as typed.
    DropTrailingBackslash(Progtxt);
    DropTrailingBackslash(Datatxt);
}

// Returns 0 when the directory exists or has just been made, -1 when the user must change
// something. Declining the question gives -1 without a further message.
int cvSetupDlg::CheckProgramDir()
{
    if (Progtxt.empty()) {
        Message(programDirEmpty);
        return -1;
    }
    finaldest = Progtxt;
    switch (PathKind(finaldest)) {
    case 0:
        if (!Ask(programDirQuestion, finaldest))
            return -1;
        if (cvCreateDir(finaldest.c_str()) != 0) {
            Message(programDirNotMade);
            return -1;
        }
        return 0;
    case 1:
        return 0;
    default:
        Message(programDirIsFile);
        return -1;
    }
}

// Works like CheckProgramDir, but also requires the "cvicons" directory below the data directory,
// which is made without asking.
int cvSetupDlg::CheckDataDir()
{
    if (Datatxt.empty()) {
        Message(dataDirEmpty);
        return -1;
    }
    Datadest = Datatxt;
    Icondest = Datatxt;
    switch (PathKind(Datadest)) {
    case 0:
        if (!Ask(dataDirQuestion, Datadest))
            return -1;
        if (cvCreateDir(Datadest.c_str()) != 0) {
            Message(dataDirNotMade);
            return -1;
        }
        Icondest += "\\cvicons";
        if (cvCreateDir(Icondest.c_str()) != 0) {
            Message(iconDirNotMade);
            return -1;
        }
        return 0;
    case 1:
        Icondest += "\\cvicons";
        // An existing directory is enough; otherwise the name must be free, so a plain file called
        // "cvicons" leads to the error message.
        if (PathKind(Icondest) == 1 || (!Exists(Icondest) && cvCreateDir(Icondest.c_str()) == 0))
            return 0;
        Message(iconDirNotMade);
        return -1;
    default:
        Message(dataDirIsFile);
        return -1;
    }
}

void cvSetupDlg::cvSetupContinue(TMessage&)
{
    // Cleared first, so a failed attempt cannot leave the 1 of an earlier one.
    TestContinue = 0;
    FillBuffers();
    // The data directory is looked at only after the program directory passes. On failure the
    // dialog stays open for another try, and a program directory made by then is found as existing
    // next time.
    if (CheckProgramDir() != 0 || CheckDataDir() != 0)
        return;
    TestContinue = 1;
    CloseWindow(IDOK);
}
