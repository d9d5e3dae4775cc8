// The property dialogs of documents, searches and services: set up from the
// object, changed, ended with OK and with Cancel, the record compared.
#include "dialogs/propdlgs.h"

#include "dialogs/propdlg_ids.h"
#include "look/cvchgico.h"

#include "objects/cvdocum.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"
#include "platform/win/printers.h"
#include "tests/dialogs/dialog_world.h"

#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

// Opens the property dialogs of a document, a search and a service, and checks that Cancel returns
// -1 and leaves the record as it was while OK returns 0 and stores the edits. Steps queued on
// world.driver do the user's part once the dialog is up. The expected state is a second object
// built with the wanted values, and the two are compared through world.Record. Access rights sit
// in the static cvGlobal::groupaccess, so the destructor empties them again before the next test.
class Properties : public testing::Test {
protected:
    // The single picture file in this directory, so the first entry of the picture list is known.
    Properties() { world.drives.writeFile("PICS/seal.ico", DialogWorld::Str(iconbytes::IconFile({iconbytes::IconImage(32)}))); }
    ~Properties() override { cvGlobal::groupaccess = cvText(nullptr, 20); }

    // Twenty bytes of 0xFF set all 160 bits, so the right the picture button asks for is among
    // them.
    static void GrantPictureRight() { cvGlobal::groupaccess = cvText(std::string(20, '\xFF').data(), 20); }

    DialogWorld world;
};

TEST_F(Properties, DocumentDescriptionAndPictureOnOkOnly)
{
    cvDocumentIcon doc(nullptr, 5, "DOCICON", "Memo", 42, "TEXT", "MAIN");
    const std::string before = world.Record(doc, 0);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "500");
        EXPECT_EQ(D::Text(d, 102), "501");
        EXPECT_EQ(D::Text(d, 104), "502");
        EXPECT_EQ(D::Text(d, 106), "503");
        EXPECT_EQ(D::Text(d, 103), "Memo");
        EXPECT_EQ(D::Text(d, 105), "42");
        EXPECT_EQ(D::Text(d, 107), "MAIN");
        EXPECT_EQ(D::Text(d, IDOK), "250");
        EXPECT_EQ(D::Text(d, IDC_PROPHELP), "253");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_PROPCHANGEICON)));  // no right 120
        D::Type(d, 103, "Changed");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(cvDocumentProperties(nullptr, doc), -1);
    EXPECT_EQ(world.Record(doc, 0), before);

    // Granted before the dialog is opened again, since the button's visibility is checked as soon
    // as it is up.
    GrantPictureRight();
    // The picture dialog opens on top of the first one, so three steps are needed: the second gets
    // the inner dialog's handle, the third the outer one's after the inner has closed.
    world.driver
        .Then([&](HWND d) {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_PROPCHANGEICON)));
            D::Type(d, 103, "Memo of May");
            D::Click(d, IDC_PROPCHANGEICON);
        })
        .Then([&](HWND change) {
            dynamic_cast<cvChangeIcon*>(TWindow::FromHandle(change))->cvFillFileList("C:\\PICS");
            D::SelectInList(change, 558, 0, false);
            D::Click(change, IDOK);
        })
        .Then([&](HWND d) { D::Click(d, IDOK); });
    EXPECT_EQ(cvDocumentProperties(nullptr, doc), 0);
    // The chosen path is stored in lower case, although the directory was given as C:\PICS.
    cvDocumentIcon expected(nullptr, 5, "c:\\pics\\seal.ico", "Memo of May", 42, "TEXT", "MAIN");
    EXPECT_EQ(world.Record(doc, 0), world.Record(expected, 0));
}

TEST_F(Properties, SearchShowsItsCriteriaAndKeepsItsNameWhenTheEditIsEmptied)
{
    cvSearchIcon search(nullptr, 6, "SRCHICON", "Fences", 9, POINT{80, 70}, 0x02000000, 0, "fence gate", nullptr);
    cvSearchIcon empty(nullptr, 7, "SRCHICON", "Nothing", 10, POINT{80, 70}, 0x02000000, 0, "", nullptr);
    const std::string before = world.Record(search, 0);
    world.driver.Then([&](HWND d) {
        D::Type(d, 103, "Renamed");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(cvSearchProperties(nullptr, search), -1);
    EXPECT_EQ(world.Record(search, 0), before);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "800");
        EXPECT_EQ(D::Text(d, 105), "802");
        EXPECT_EQ(D::Text(d, 106), "fence gate");
        EXPECT_EQ(D::Text(d, 107), "804");
        // An emptied name is not taken over: OK still returns 0, and the record stays equal to the
        // one made before.
        D::Type(d, 103, "");
        D::Click(d, IDOK);
    });
    EXPECT_EQ(cvSearchProperties(nullptr, search), 0);
    EXPECT_EQ(world.Record(search, 0), before);

    world.driver.Then([&](HWND d) {
        // Empty criteria are shown as a single blank.
        EXPECT_EQ(D::Text(d, 106), " ");
        D::Type(d, 103, "Empty");
        D::Click(d, IDOK);
    });
    EXPECT_EQ(cvSearchProperties(nullptr, empty), 0);
    EXPECT_STREQ(empty.GtIconText(), "Empty");
}

// The printer source is global too: set for each test here and cleared afterwards, so tests of
// other fixtures don't see "Queue".
class PrintService : public Properties {
protected:
    PrintService() { PdSetSystemPrinterSource([] { return std::vector<std::string>{"Queue"}; }); }
    ~PrintService() override { PdSetSystemPrinterSource({}); }

    std::vector<std::string> Entries(HWND d)
    {
        std::vector<std::string> out;
        // An error result of -1 or a count of 0 skips the loop and gives an empty list.
        const int n = static_cast<int>(SendDlgItemMessage(d, 109, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT takes no buffer size, so an entry must fit into 127 characters and the
            // closing zero.
            char text[128] = {};
            SendDlgItemMessage(d, 109, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(PrintService, PrintersFromWinIniPortByPortThenMaxDocsAndPrinterOnOk)
{
    // A device with two ports gives two entries, and the blank before FILE: is dropped. Laser thus
    // fills places 1 and 2 of the list, Plotter place 3.
    world.drives.writeFile("WINDOWS/WIN.INI", "[devices]\nLaser=HPPCL,LPT1:, FILE:\nPlotter=PLOT,COM2:\n");
    cvServiceIcon service(nullptr, 8, "CVDSKTOP", "Print", 1136);
    // The service keeps its printer as the text of the list entry. The dialog finds it again by
    // that text, which is why place 2 is selected below.
    service.cvSetExtraData("Laser 1620 FILE:");
    const std::string before = world.Record(service, 0);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "750");
        EXPECT_EQ(D::Text(d, 104), "752");
        EXPECT_EQ(D::Text(d, 105), "1");
        // The system's printers follow the file's own devices.
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"1621", "Laser 1620 LPT1:", "Laser 1620 FILE:",
                                                         "Plotter 1620 COM2:", "Queue 1620 CUPS:"}));
        EXPECT_EQ(SendDlgItemMessage(d, 109, CB_GETCURSEL, 0, 0), 2);
        D::SelectInList(d, 109, 3, true);
        D::TypeAndLeave(d, 105, "12abc");
        EXPECT_EQ(D::Text(d, 105), "12");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(cvServiceProperties(nullptr, service), -1);
    EXPECT_EQ(world.Record(service, 0), before);

    // Cancel stored nothing, so this run starts from the old values and has to make the choices
    // again.
    world.driver.Then([&](HWND d) {
        D::SelectInList(d, 109, 3, true);
        D::Type(d, 105, "12abc");  // taken by its leading number even without leaving
        D::Type(d, 103, "Plot it");
        D::Click(d, IDOK);
    });
    EXPECT_EQ(cvServiceProperties(nullptr, service), 0);
    // Entry 3 of the list, the new name and the 12 out of "12abc" are all that should differ.
    cvServiceIcon expected(nullptr, 8, "CVDSKTOP", "Plot it", 1136);
    expected.cvSetExtraData("Plotter 1620 COM2:");
    expected.StMaxItemsProc(12);
    EXPECT_EQ(world.Record(service, 0), world.Record(expected, 0));
}

TEST_F(PrintService, SystemPrintersWithoutDevicesAndNoListForOtherServices)
{
    // No WIN.INI is written in this test, so the list holds just the fixed first entry and the
    // system's queue.
    cvServiceIcon print(nullptr, 8, "CVDSKTOP", "Print", 1136);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"1621", "Queue 1620 CUPS:"}));
        EXPECT_EQ(SendDlgItemMessage(d, 109, CB_GETCURSEL, 0, 0), 0);
        D::Click(d, IDOK);
    });
    EXPECT_EQ(cvServiceProperties(nullptr, print), 0);
    // OK on the first entry stores its text like that of a printer.
    EXPECT_STREQ(print.GtExtraData().GtTextPtr(), "1621");

    // Command 1130 in place of 1136: the printer list stays hidden, and OK leaves the extra data
    // null.
    cvServiceIcon open(nullptr, 9, "CVDSKTOP", "Open", 1130);
    world.driver.Then([&](HWND d) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 109)));
        EXPECT_EQ(D::Text(d, 108), "");
        D::Click(d, IDOK);
    });
    EXPECT_EQ(cvServiceProperties(nullptr, open), 0);
    EXPECT_EQ(open.GtExtraData().GtTextPtr(), nullptr);
}

} // namespace
