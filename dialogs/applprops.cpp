// The application property dialog: how the application starts (command,
// directory, minimized), what it accepts, and for a DMS application the
// dataset and DMS application documents are opened with; for another
// application the command documents are handed to.
#include "dialogs/propdlg.h"
#include "dialogs/propdlgs.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "dialogs/filebrws.h"
#include "dialogs/numfield.h"
#include "dialogs/waitcursor.h"
#include "dms/cvserv.h"
#include "look/cvchgico.h"
#include "objects/cvapplic.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Control ids of the APPLPROPS dialog template; they must agree with the resource.
constexpr int kCommand = 105, kWorkingDir = 107, kMaxItems = 109, kAccepted = 112, kMinimized = 113, kIsDms = 114;
constexpr int kFirstListLabel = 116, kDataset = 117, kAppLabel = 118, kExecApp = 119, kDropCommand = 120;
constexpr int kBrowse = 121, kPerLaunch = 125;
constexpr int kTextChars = 256, kCountChars = 4, kCountLimit = 9999;
constexpr int kAnyApplication = 365;
constexpr int kDmsClass = 3692, kMarkListClass = 3693;

// The DMS's application records (kind 3): code and two-letter class.
constexpr int kAppRecord = 3, kFirstRecord = 4, kNextRecord = 1, kAppRecordSize = 505;
// The code field is 9 bytes including its NUL, so at most 8 characters are read; the class is the
// two bytes at offset 372.
constexpr int kCodeSize = 9, kClassOffset = 372;

// One application record of the DMS, reduced to the two fields the lists need.
struct DmsApplication {
    std::string code, cls;
};

// Walks the records with one request for the first and then requests for the next, until the
// service returns something other than 0. A failure on the first request gives an empty list, and
// a later one keeps what was read so far.
std::vector<DmsApplication> ReadDmsApplications()
{
    std::vector<DmsApplication> apps;
    cvServices services;
    std::uint8_t record[kAppRecordSize] = {};
    for (int op = kFirstRecord; services.cvGetRecord(kAppRecord, 1, op, record, sizeof record) == 0; op = kNextRecord) {
        const char* code = reinterpret_cast<const char*>(record);
        // Both fields are read with a length bound, so a field filled to its end without a NUL
        // does not run on into the next one.
        const char* cls = reinterpret_cast<const char*>(record + kClassOffset);
        apps.push_back({std::string(code, strnlen(code, kCodeSize - 1)), std::string(cls, strnlen(cls, 2))});
    }
    return apps;
}

// Gives the first two characters of a string resource, to be compared with the class in a record.
// A missing string gives an empty code, which SetupWindow must not match against records.
std::string ClassCode(int id)
{
    cvStrings strings;  // the text lives as long as it
    const char* text = strings.cvGetCorvaneString(id);
    return text ? std::string(text, strnlen(text, 2)) : std::string();
}

// Loads the application's values into the controls in SetupWindow and writes them back in Ok. In
// between, the handlers only track the focus, tidy the count fields and fill in a browsed path, so
// the application's own settings are not touched before Ok.
class cvApplicationPropDlg : public cvPropertyDialog {
public:
    cvApplicationPropDlg(TWindow* parent, cvUserAppIcon& application)
        : cvPropertyDialog(parent, "APPLPROPS", application, 350, 2002, 122), app(application)
    {
    }

    const TResponseTable& GetResponseTable() const override
    {
        // Built once on first use and chained to the base class's table, so that messages not
        // listed here still reach the base handlers.
        static const TResponseTable table(cvPropertyDialog::GetResponseTable(), {
            OnChild(kCommand, &cvApplicationPropDlg::PathEdit),
            OnChild(kWorkingDir, &cvApplicationPropDlg::PathEdit),
            OnChild(kDropCommand, &cvApplicationPropDlg::PathEdit),
            OnChild(kMaxItems, &cvApplicationPropDlg::CountEdit),
            OnChild(kPerLaunch, &cvApplicationPropDlg::CountEdit),
            OnChild(kBrowse, &cvApplicationPropDlg::BrowseButton),
        });
        return table;
    }

    void SetupWindow() override
    {
        cvWaitCursor wait;
        // The base class sets up its part first; the steps below then work on the finished
        // controls.
        cvPropertyDialog::SetupWindow();
        // Decides the label of the first list here and which group of controls is shown at the
        // end.
        const bool dms = app.GtIsCVApp() != 0;
        SetTexts({{102, 351}, {104, 352}, {106, 353}, {108, 354}, {111, 355}, {kMinimized, 356}, {kIsDms, 357},
                  {kAppLabel, 359}, {kBrowse, 360}, {124, 367}, {kFirstListLabel, dms ? 358 : 361}});
        // The same 256 characters are the limit when Ok reads these fields and the size of the
        // browse buffer.
        for (int id : {kCommand, kWorkingDir, kDropCommand})
            SendDlgItemMessage(HWindow, id, EM_LIMITTEXT, kTextChars, 0);
        for (int id : {kMaxItems, kPerLaunch})
            SendDlgItemMessage(HWindow, id, EM_LIMITTEXT, kCountChars, 0);
        SetText(kCommand, app.GtExecCommand());
        SetText(kWorkingDir, app.GtWorkingDir());
        SetText(kDropCommand, app.GtDropCommand());
        SetDlgItemText(HWindow, kMaxItems, std::to_string(app.GtMaxItemsProc()).c_str());
        SetDlgItemText(HWindow, kPerLaunch, std::to_string(app.GtDocsPerLaunch()).c_str());
        CheckDlgButton(HWindow, kMinimized, app.GtRunMinimized() == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(HWindow, kIsDms, dms ? BST_CHECKED : BST_UNCHECKED);
        // The box is never shown, but it carries the DMS flag: Ok reads it back and stores it, so
        // it must be set even though nobody can click it.
        ShowWindow(GetDlgItem(HWindow, kIsDms), SW_HIDE);

        const std::string dmsClass = ClassCode(kDmsClass), markList = ClassCode(kMarkListClass);
        // Added ahead of the codes because Ok takes index 0 to mean any application and stores an
        // empty string for it.
        Add(kAccepted, cvStrings().cvGetStringCopy(kAnyApplication));
        for (const DmsApplication& a : ReadDmsApplications()) {
            // Only applications of the DMS class can be accepted, while the list of applications
            // to open with also takes the mark list class. The empty checks keep a missing class
            // string from matching records whose class is blank.
            if (!dmsClass.empty() && a.cls == dmsClass)
                Add(kAccepted, a.code);
            if ((!dmsClass.empty() && a.cls == dmsClass) || (!markList.empty() && a.cls == markList))
                Add(kExecApp, a.code);
        }
        const cvDatasetArray& datasets = cvGlobal::GtDatasetList();
        // GtDataset ends the loop by returning null past the last entry; entries without a name
        // are skipped.
        for (int i = 0; const cvDatasetItem* item = datasets.GtDataset(i); ++i)
            if (item->GtDatasetName().GtTextPtr())
                Add(kDataset, item->GtDatasetName().GtTextPtr());
        const char* accepted = app.GtAcceptApps();
        // An empty or unknown code falls back to entry 0, any application.
        Select(kAccepted, accepted && *accepted ? accepted : nullptr, 0);
        // A dataset or application not in its list leaves nothing selected, and Ok then keeps the
        // stored value instead of overwriting it.
        Select(kDataset, app.GtExecDataSet(), -1);
        Select(kExecApp, app.GtExecApp(), -1);

        // The dataset and application lists belong to DMS applications, the drop command to the
        // others. The hidden controls keep the values loaded above.
        for (int id : {kDataset, kExecApp, kAppLabel})
            ShowWindow(GetDlgItem(HWindow, id), dms ? SW_SHOW : SW_HIDE);
        ShowWindow(GetDlgItem(HWindow, kDropCommand), dms ? SW_HIDE : SW_SHOW);
    }

    // Clicking Browse moves the focus to the button, so the path field that had it last is
    // remembered here. The low word of WParam is the control id, the high word the notification.
    void PathEdit(TMessage& msg)
    {
        if (HIWORD(static_cast<DWORD>(msg.WParam)) == EN_SETFOCUS)
            lastpath = LOWORD(static_cast<DWORD>(msg.WParam));
    }

    // Normalizes the number when the field is left. The returned value is not needed here, as Ok
    // reads the field again.
    void CountEdit(TMessage& msg)
    {
        if (HIWORD(static_cast<DWORD>(msg.WParam)) == EN_KILLFOCUS)
            cvLeadingNumberField(HWindow, LOWORD(static_cast<DWORD>(msg.WParam)), kCountLimit);
    }

    void BrowseButton(TMessage&)
    {
        char path[kTextChars + 1] = {};
        GetDlgItemText(HWindow, lastpath, path, sizeof path);
        // Passes 0 for the working directory and 1 for the two command fields. The buffer goes in
        // with the present text and comes back with the choice, which is used only on IDOK.
        FileDirBrowseDlg browser(this, path, sizeof path, lastpath == kWorkingDir ? 0 : 1, cvDeskBrowseIds);
        if (browser.Execute() == IDOK)
            SetDlgItemText(HWindow, lastpath, path);
        SetFocus(GetDlgItem(HWindow, lastpath));
    }

    void Ok(TMessage& msg) override
    {
        // Runs before StoreCommon, so that the picture it may choose is already in place when the
        // common part is stored.
        PrepareImage();
        StoreCommon();
        app.StExecCommand(ItemText(kCommand, kTextChars).c_str());
        app.StWorkingDir(ItemText(kWorkingDir, kTextChars).c_str());
        const int accepted = static_cast<int>(SendDlgItemMessage(HWindow, kAccepted, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL gives a negative value when nothing is selected; the stored setting then
        // stays as it is. The same holds for the two lists below.
        if (accepted >= 0)
            app.StAcceptApps(accepted == 0 ? "" : Selected(kAccepted).c_str());
        if (SendDlgItemMessage(HWindow, kDataset, CB_GETCURSEL, 0, 0) >= 0)
            app.StExecDataSet(Selected(kDataset).c_str());
        if (SendDlgItemMessage(HWindow, kExecApp, CB_GETCURSEL, 0, 0) >= 0)
            app.StExecApp(Selected(kExecApp).c_str());
        // Stored for DMS applications too: their hidden field still holds what SetupWindow put
        // there.
        app.StDropCommand(ItemText(kDropCommand, kTextChars).c_str());
        // Read again here because Enter can press OK while a count field still has the focus,
        // before any EN_KILLFOCUS has come.
        app.StMaxItemsProc(cvLeadingNumberField(HWindow, kMaxItems, kCountLimit));
        app.StDocsPerLaunch(cvLeadingNumberField(HWindow, kPerLaunch, kCountLimit));
        app.StRunMinimized(IsDlgButtonChecked(HWindow, kMinimized) ? 1 : 0);
        app.StIsCVApp(IsDlgButtonChecked(HWindow, kIsDms) ? 1 : 0);
        TDialog::Ok(msg);
    }

protected:
    // Without a picture file of its own the application shows its
    // program's icon, else the default application picture.
    void PrepareImage() override
    {
        cvBitmap& picture = image->GtPicture();
        if (picture.GtBmapDisk() && *picture.GtBmapDisk())
            return;
        // Taken from the control, not from app, since Ok has not stored the new command yet. The
        // program is the part before the first blank: "EDIT.EXE /R" gives "EDIT.EXE", and a
        // command without a blank is used whole.
        const std::string command = ItemText(kCommand, kTextChars);
        const std::string program = command.substr(0, command.find(' '));
        // A program path the picture record cannot name is not cut into
        // another file's name: the default picture serves instead.
        if (!program.empty() && static_cast<int>(program.size()) <= cvChangeIcon::maxPicturePath
            && cvChangeIcon::HoldsPicture(program.c_str(), 0)) {
            picture.StBmapDisk(program.c_str(), 0);
            return;
        }
        cvCommonIcon* format = cvGlobal::GetGlobalFormat(cvApplicationType);
        if (format && format->GtBmapDisk())
            picture.StBmapDisk(format->GtBmapDisk(), format->GetIconNumber());
        else
            picture.StBmapDisk("APPLICON", 0);
    }

private:
    void SetText(int id, const char* text) { SetDlgItemText(HWindow, id, text ? text : ""); }
    void Add(int id, const std::string& text)
    {
        SendDlgItemMessage(HWindow, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Selects the entry equal to text, searching from the top (-1) and ignoring case. Null, empty
    // or unfound text selects otherwise, where -1 clears the selection.
    void Select(int id, const char* text, int otherwise)
    {
        LRESULT at = otherwise;
        if (text && *text)
            at = SendDlgItemMessage(HWindow, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        SendDlgItemMessage(HWindow, id, CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? otherwise : at), 0);
    }
    std::string Selected(int id) const
    {
        const auto at = SendDlgItemMessage(HWindow, id, CB_GETCURSEL, 0, 0);
        const auto length = SendDlgItemMessage(HWindow, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
        if (at < 0 || length < 0)
            return {};
        // CB_GETLBTEXTLEN does not count the closing NUL, so one more byte is reserved for it and
        // the string is cut back afterwards.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        SendDlgItemMessage(HWindow, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    // Held by reference, so the application must outlive the dialog.
    cvUserAppIcon& app;
    // The field Browse fills; it starts as the command, so the button has a target before any path
    // field has had the focus.
    int lastpath = kCommand;
};

} // namespace

int cvApplicationProperties(TWindow* owner, cvUserAppIcon& application)
{
    cvApplicationPropDlg dialog(owner, application);
    return cvPropertyResult(dialog.Execute());
}
