// The application property dialog over a DMS store: its lists come from the
// DMS's datasets and application records.
#include "dialogs/propdlgs.h"

#include "dialogs/filebrws.h"
#include "objects/cvapplic.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/dialogs/dialog_world.h"
#include "tests/dms/dms_world.h"

#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

std::vector<std::string> Entries(HWND d, int id)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(SendDlgItemMessage(d, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[128] = {};
        SendDlgItemMessage(d, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::string Record(DmsWorld& dms, cvUserAppIcon& app)
{
    const HFILE file = _lcreat("C:\\RECORD.BIN", 0);
    EXPECT_EQ(app.cvSave(file, 0), 0);
    _lclose(file);
    return dms.world.drives.readFile("RECORD.BIN");
}

class Application : public testing::Test {
protected:
    Application()
    {
        cvStrings().cvInitStrings(nullptr, "C:\\CORVANE\\corvane.ctx");
        cvGlobal::cvReadCVDatasets();
        cvBitmap::StBitmapInstance(DialogWorld::Module());
        cvBitmapControl::RegisterControlClass(nullptr);
        dms.world.drives.writeFile("TOOLS/edit.exe", DialogWorld::ProgramWithIcons(2));
    }
    ~Application() override { cvBitmap::StBitmapInstance(nullptr); }

    DmsWorld dms;
    D driver;
};

TEST_F(Application, DmsApplicationListsAndStoredFields)
{
    cvUserAppIcon app(nullptr, 3, "APPLICON", "Editor");
    app.StExecDataSet("LAW");
    app.StExecApp("VIEWER");
    const std::string before = Record(dms, app);
    driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "350");
        EXPECT_EQ(D::Text(d, 116), "358");
        EXPECT_EQ(Entries(d, 112), (std::vector<std::string>{"365", "TEXT", "VIEWER"}));
        EXPECT_EQ(D::Text(d, 112), "365");  // any application
        EXPECT_EQ(Entries(d, 117), (std::vector<std::string>{"LAW", "MAIN"}));
        EXPECT_EQ(D::Text(d, 117), "LAW");
        EXPECT_EQ(D::Text(d, 119), "VIEWER");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 117)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 120)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 114)));
        D::Type(d, 103, "Changed");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(cvApplicationProperties(nullptr, app), -1);
    EXPECT_EQ(Record(dms, app), before);

    driver.Then([&](HWND d) {
        D::SelectInList(d, 112, 1, true);
        D::SelectInList(d, 117, 1, true);
        D::SelectInList(d, 119, 0, true);
        D::Type(d, 105, "c:\\tools\\edit.exe /n");
        D::Type(d, 107, "c:\\tools");
        D::Type(d, 109, "7x");
        D::Type(d, 125, "3");
        CheckDlgButton(d, 113, BST_CHECKED);
        D::Click(d, IDOK);
    });
    EXPECT_EQ(cvApplicationProperties(nullptr, app), 0);
    cvUserAppIcon expected(nullptr, 3, "APPLICON", "Editor");
    expected.StAcceptApps("TEXT");
    expected.StExecDataSet("MAIN");
    expected.StExecApp("TEXT");
    expected.StExecCommand("c:\\tools\\edit.exe /n");
    expected.StWorkingDir("c:\\tools");
    expected.StMaxItemsProc(7);
    expected.StDocsPerLaunch(3);
    expected.StRunMinimized(1);
    EXPECT_EQ(Record(dms, app), Record(dms, expected));
}

TEST_F(Application, ProgramWithoutPictureShowsItsOwnIconAndBrowseFillsTheFocusedEdit)
{
    cvUserAppIcon app(nullptr, 4, "", "Tool");
    app.StIsCVApp(0);
    driver
        .Then([&](HWND d) {
            EXPECT_EQ(D::Text(d, 116), "361");
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 120)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 117)));
            D::Notify(d, 107, EN_SETFOCUS);
            D::Click(d, 121);
        })
        .Then([&](HWND browser) {
            EXPECT_EQ(D::Text(browser, 0), "778");  // directories for the working directory
            D::Type(browser, IDC_BROWSENAME, "c:\\tools");
            D::Click(browser, IDOK);
            D::Click(browser, IDOK);
        })
        .Then([&](HWND d) {
            EXPECT_EQ(D::Text(d, 107), "c:\\tools");
            D::Type(d, 105, "C:\\TOOLS\\EDIT.EXE");
            D::Type(d, 120, "edit %f");
            D::Click(d, IDOK);
        });
    EXPECT_EQ(cvApplicationProperties(nullptr, app), 0);
    EXPECT_STREQ(app.GtBmapDisk(), "C:\\TOOLS\\EDIT.EXE");
    EXPECT_TRUE(app.GtIcon());
    EXPECT_STREQ(app.GtDropCommand(), "edit %f");
    EXPECT_STREQ(app.GtWorkingDir(), "c:\\tools");
    EXPECT_EQ(app.GtIsCVApp(), 0);
}

} // namespace
