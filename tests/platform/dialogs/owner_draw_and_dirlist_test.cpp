// Owner-drawn list boxes (WM_MEASUREITEM, WM_DRAWITEM) and directory
// listings over a temporary DOS drive.
#include "tests/platform/dialogs/dialog_fixture.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosruntime.h"
#include "platform/win/gdi.h"
#include "platform/win/window_internal.h"

#include <QImage>
#include <QListWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

using pdtest::SampleResources;

// Keeps copies of the draw requests. The device context in a copy is of use only during the
// message, so the tests look at the other fields afterwards.
struct DrawLog {
    int measured = 0;
    std::vector<DRAWITEMSTRUCT> draws;
};
// Shared by the handlers and the tests of this file; each owner-draw test resets it first, or
// counts would carry over.
DrawLog drawLog;

// Installed as the log's extra handler. TRUE keeps a message from RecordingProc, while 0 lets the
// rest, such as WM_COMMAND, be recorded as usual.
LRESULT OwnerDrawHandler(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        EXPECT_EQ(m->CtlType, ODT_LISTBOX);
        EXPECT_EQ(m->CtlID, 7u);
        // The owner answers by writing into the sender's structure. A height of 20 puts item 0 in
        // rows 0 to 19 and item 1 in rows 20 to 39.
        m->itemHeight = 20;
        ++drawLog.measured;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Copied by value, since the pointer is good only while the message is being handled.
        drawLog.draws.push_back(*d);
        HBRUSH brush = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 255, 0));
        FillRect(d->hDC, &d->rcItem, brush);
        // FillRect does not take over the brush, so the handler that created it deletes it.
        DeleteObject(brush);
        return TRUE;
    }
    return 0;
}

TEST_F(SampleResources, OwnerDrawnListAsksItsOwnerToMeasureAndDraw)
{
    drawLog = DrawLog{};
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "od.rc", "O DIALOG 0, 0, 100, 100\nBEGIN\n LISTBOX 7, 2, 2, 80, 80, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    // Must be set before the dialog is created, because WM_MEASUREITEM arrives during creation.
    pdtest::Log().extra = OwnerDrawHandler;
    dlg = CreateDialog(nullptr, "O", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    // Fixed-height rows share one height, so the list asks once, and here before it has any items.
    EXPECT_EQ(drawLog.measured, 1);
    HWND list = GetDlgItem(dlg, 7);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
    SendMessage(list, LB_SETITEMDATA, 1, 0x55);
    SendMessage(list, LB_SETCURSEL, 1, 0);

    auto* widget = dynamic_cast<QListWidget*>(PdWidgetFromHwnd(list));
    ASSERT_NE(widget, nullptr);
    // Grabbing paints at once, which sends the WM_DRAWITEM messages checked below. Taking the
    // viewport and not the whole list puts the first row at the top of the image, without the
    // frame.
    QImage shot = widget->viewport()->grab().toImage();
    ASSERT_GE(drawLog.draws.size(), 2u);
    const DRAWITEMSTRUCT* second = nullptr;
    // Keeps the last match, as an item may be drawn more than once and the latest request has the
    // final selection and data.
    for (const auto& d : drawLog.draws)
        if (d.itemID == 1)
            second = &d;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->CtlType, ODT_LISTBOX);
    EXPECT_EQ(second->CtlID, 7u);
    EXPECT_EQ(second->hwndItem, list);
    EXPECT_EQ(second->itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_TRUE(second->itemState & ODS_SELECTED);
    EXPECT_EQ(second->itemData, 0x55u);
    EXPECT_EQ(second->rcItem.bottom - second->rcItem.top, 20);
    // What the owner drew is what shows: item 0 green, item 1 (selected) red.
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(0, 255, 0));
    // Row 30 lies in item 1, which covers rows 20 to 39, just as row 10 above lies in item 0.
    EXPECT_EQ(shot.pixelColor(10, 30), QColor(255, 0, 0));
    char text[16];
    SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "first");
}

TEST_F(SampleResources, OwnerDrawnItemsWithoutStringsKeepTheirData)
{
    drawLog = DrawLog{};
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText(
        "odd.rc", "O DIALOG 0, 0, 100, 100\nBEGIN\n LISTBOX 7, 2, 2, 80, 80, LBS_OWNERDRAWFIXED\n"
                  " CONTROL \"\", 8, \"Button\", BS_OWNERDRAW, 2, 84, 40, 12\nEND\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    // Sends the list's messages to the shared handler and only records those of the button. The
    // message is tested before lParam is read as a DRAWITEMSTRUCT, since other messages carry
    // something else there.
    pdtest::Log().extra = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_MEASUREITEM || (msg == WM_DRAWITEM && reinterpret_cast<DRAWITEMSTRUCT*>(l)->CtlType == ODT_LISTBOX))
            return OwnerDrawHandler(h, msg, w, l);
        if (msg == WM_DRAWITEM) {
            drawLog.draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
            return TRUE;
        }
        return 0;
    };
    dlg = CreateDialog(nullptr, "O", nullptr, pdtest::RecordingProc);
    ASSERT_NE(dlg, nullptr);
    HWND list = GetDlgItem(dlg, 7);
    // Without LBS_HASSTRINGS the value in lParam is the item itself, not a pointer to text. The
    // result 0 is the index of the new item.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, 0x1234), 0);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), 0x1234);
    DWORD data = 0;
    // LB_GETTEXT copies the four bytes of the item's value here and returns 4, so the buffer is a
    // DWORD and not a string.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&data)), 4);
    EXPECT_EQ(data, 0x1234u);
    // Compares the value, not text; the start of -1 makes the search begin at the first item.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 0x1234), 0);

    // An owner-drawn button is drawn by its owner too.
    drawLog.draws.clear();
    // The log was cleared just before, so whatever it holds after the grab was drawn for the
    // button.
    QWidget* button = PdWidgetFromHwnd(GetDlgItem(dlg, 8));
    ASSERT_NE(button, nullptr);
    button->grab();
    ASSERT_FALSE(drawLog.draws.empty());
    EXPECT_EQ(drawLog.draws.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(drawLog.draws.back().CtlID, 8u);
    EXPECT_EQ(drawLog.draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    SendDlgItemMessage(dlg, 8, BM_CLICK, 0, 0);
    // The handler returns 0 for WM_COMMAND, so the click reaches RecordingProc and is logged.
    EXPECT_EQ(CommandsFrom(8).size(), 1u);
}

// Maps two DOS drives onto a temporary directory tree and opens the sample dialog, whose list 302
// and label 309 receive the listings.
class DirList : public SampleResources {
protected:
    void SetUp() override
    {
        SampleResources::SetUp();
        // The drive table is shared by the whole process, so the one in force is kept and put back
        // in TearDown.
        saved = PdGetDriveTable();
        // An array and not a literal, because mkdtemp writes the chosen name over the X
        // characters.
        char dirTemplate[] = "/tmp/pd_dirlist_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        root = dirTemplate;
        std::filesystem::create_directories(root / "Data" / "Sub");
        std::filesystem::create_directories(root / "Other");
        // The names mix upper and lower case on purpose of the checks, which expect listings in
        // lower case.
        for (const char* f : {"Data/Report.TXT", "Data/notes.txt", "Data/image.bmp", "top.txt"})
            std::ofstream(root / f) << "x";
        PdDriveTable table;
        // The index counts from 0 for A:, so 3 is D: and 2 is C:. The directory behind C: lies
        // inside the one behind D:.
        table.roots[3] = root.string();  // D:
        table.roots[2] = (root / "Other").string();  // C:
        table.currentDrive = 4;
        PdSetDriveTable(table);
        ASSERT_NE(OpenSample(), nullptr);
    }
    void TearDown() override
    {
        // The dialog goes first, then the drive mapping, and the files last, so nothing still in
        // use points at a removed directory.
        SampleResources::TearDown();
        PdSetDriveTable(saved);
        std::filesystem::remove_all(root);
    }
    // Reads the items in list order, so comparing the result checks the sorting as well as the
    // contents.
    std::vector<std::string> Entries(int id)
    {
        std::vector<std::string> out;
        HWND list = GetDlgItem(dlg, id);
        int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[300];
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    PdDriveTable saved;
    std::filesystem::path root;
};

TEST_F(DirList, ListsMatchingFilesAndMakesTheirDirectoryCurrent)
{
    // A writable buffer, because DlgDirList replaces the path with the file pattern alone:
    // "D:\\DATA\\*.TXT" comes back as "*.txt".
    char path[80] = "D:\\DATA\\*.TXT";
    ASSERT_TRUE(DlgDirList(dlg, path, 302, 309, DDL_READWRITE));
    // The upper-case request finds both text files whatever their case on disk, and leaves out
    // image.bmp.
    EXPECT_EQ(Entries(302), (std::vector<std::string>{"notes.txt", "report.txt"}));
    EXPECT_STREQ(path, "*.txt");
    char shown[80];
    GetDlgItemText(dlg, 309, shown, sizeof shown);
    EXPECT_STREQ(shown, "d:\\data");
    char cwd[80];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    // Ignores case, since only the directory reached matters here.
    EXPECT_STRCASEEQ(cwd, "D:\\Data");

    // Directories and drives only, from the new current directory.
    char all[80] = "*.*";
    // DDL_EXCLUSIVE drops the ordinary files, so the three files in Data do not appear. The 0
    // means that no label shows the directory.
    ASSERT_TRUE(DlgDirList(dlg, all, 302, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE));
    EXPECT_EQ(Entries(302), (std::vector<std::string>{"[-c-]", "[-d-]", "[..]", "[sub]"}));

    // Selecting entries gives a directory with its backslash, a drive with
    // its colon, a file as it stands.
    HWND list = GetDlgItem(dlg, 302);
    struct Pick {
        const char* entry;
        const char* result;
        BOOL isDir;
    };
    for (const Pick& p : {Pick{"[sub]", "sub\\", TRUE}, Pick{"[-c-]", "c:", TRUE}, Pick{"[..]", "..\\", TRUE}}) {
        LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(p.entry));
        ASSERT_NE(at, LB_ERR) << p.entry;
        // FALSE with -1 clears the whole selection. Without it the previous pick would stay
        // selected beside the new one.
        SendMessage(list, LB_SETSEL, FALSE, -1);
        SendMessage(list, LB_SETSEL, TRUE, at);
        // The caret follows the selection, so both point at the same entry when DlgDirSelect is
        // called.
        SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(at), 0);
        // Filled with other text so that a call that writes nothing is caught.
        char picked[80] = "junk";
        EXPECT_EQ(DlgDirSelect(dlg, picked, 302), p.isDir) << p.entry;
        EXPECT_STREQ(picked, p.result);
    }
}

TEST_F(DirList, ADirectoryNameListsAllOfItAndBadPathsFail)
{
    char path[80] = "d:\\data";
    // A path without a pattern that names a directory is listed as "*.*". DDL_DIRECTORY without
    // DDL_EXCLUSIVE adds directories to the ordinary files.
    ASSERT_TRUE(DlgDirList(dlg, path, 302, 0, DDL_DIRECTORY));
    // The sample list sorts, so the brackets come first.
    EXPECT_EQ(Entries(302), (std::vector<std::string>{"[..]", "[sub]", "image.bmp", "notes.txt", "report.txt"}));
    EXPECT_STREQ(path, "*.*");
    char missing[80] = "D:\\NOWHERE\\*.*";
    // The drive exists but the directory does not; the next call fails earlier, as Q: has no root
    // in the table.
    EXPECT_FALSE(DlgDirList(dlg, missing, 302, 0, DDL_READWRITE));
    char unmapped[80] = "Q:\\*.*";
    EXPECT_FALSE(DlgDirList(dlg, unmapped, 302, 0, DDL_READWRITE));
    // A failed listing leaves the list as it was.
    EXPECT_EQ(Entries(302).size(), 5u);
}

TEST_F(DirList, SelectingNothingGivesAnEmptyPath)
{
    char path[80] = "D:\\*.*";
    ASSERT_TRUE(DlgDirList(dlg, path, 302, 0, DDL_READWRITE));
    char picked[80] = "junk";
    // Nothing is selected after a fresh listing. A file would also give FALSE, so the empty string
    // is what tells the two apart.
    EXPECT_FALSE(DlgDirSelectEx(dlg, picked, sizeof picked, 302));
    EXPECT_STREQ(picked, "");
}

} // namespace
