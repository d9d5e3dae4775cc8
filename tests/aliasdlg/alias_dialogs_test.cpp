// The alias list dialogs and the folder properties dialog, each run
// modally and answered control by control.
#include "alias/aliasdlg.h"
#include "dialogs/fldrprop.h"
#include "tests/aliasdlg/alias_window_world.h"

namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;

// Combo boxes and list boxes answer different messages for the same question, so both helpers take
// a combo flag to choose between the CB_ and the LB_ form. The flag has to match the control,
// because a message of the other family is not understood by it.
class AliasDialogs : public AliasWindowWorld {
protected:
    // The texts of a combo box's or list box's entries.
    static std::vector<std::string> Entries(HWND dialog, int id, bool combo)
    {
        std::vector<std::string> texts;
        // A failing count comes back as -1, which the loop below treats like 0, so the result is
        // then an empty vector.
        const int count = static_cast<int>(SendDlgItemMessage(dialog, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // Neither text message takes a buffer size, so an entry has to be shorter than 80
            // characters to fit with its terminator.
            char text[80] = {};
            SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        return texts;
    }
    // The start index -1 searches from the first entry. The match is on the whole text but ignores
    // case, and -1 comes back when no entry matches.
    static int IndexOf(HWND dialog, int id, const char* text, bool combo)
    {
        return static_cast<int>(SendDlgItemMessage(dialog, id, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                                   static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
    }
};

// Each case runs a fresh dialog for CLERK over the same two existing lists, one of BOB's and one
// of CLERK's own.
TEST_F(AliasDialogs, NewListNamesAndOwners)
{
    WriteList("THEIRS.ALS", "BOB", {}, {});
    WriteList("MINE.ALS", "CLERK", {}, {});
    // A case holds the name typed, the answer given to a message box, the expected result of
    // Execute, the name left behind and the boxes expected. "team.lst" is free and becomes
    // "team.als" without a box. "theirs" hits BOB's list and yields no name, while "mine" hits
    // CLERK's own and depends on the answer: IDNO leaves the name empty, IDYES gives "mine.als".
    const struct {
        const char* typed;
        int answer;
        int result;
        const char* name;
        Boxes boxes;
    } cases[] = {
        {"team.lst", IDOK, IDOK, "team.als", {}},
        {"theirs", IDCANCEL, IDCANCEL, "", {{"1577", "1578"}}},
        {"mine", IDNO, IDCANCEL, "", {{"1607", "1608"}}},
        {"mine", IDYES, IDOK, "mine.als", {{"1607", "1608"}}},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a name left by one case cannot pass for the result of
        // the next.
        cvText owner("CLERK"), name;
        std::vector<std::string> owners;
        // The step is queued before Execute, since Execute returns only after the dialog has
        // ended. What the step sees is kept in a captured variable and checked afterwards.
        driver.Then([&](HWND d) {
            owners = Entries(d, IDC_NEWALIASOWNER, true);
            DialogDriver::Type(d, IDC_NEWALIASNAME, c.typed);
            DialogDriver::Click(d, IDOK);
        });
        w.world.answer = c.answer;
        cvNewAliasDlg dialog(nullptr, owner, name);
        EXPECT_EQ(dialog.Execute(), c.result) << c.typed;
        // GtTextPtr may be null when no name was set, and a std::string must not be built from
        // null.
        EXPECT_EQ(std::string(name.GtTextPtr() != nullptr ? name.GtTextPtr() : ""), c.name) << c.typed;
        // TakeBoxes also empties the record, so each case is compared with its own boxes only.
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.typed;
        EXPECT_EQ(owners, (std::vector<std::string>{"BOB", "CLERK"}));
    }
}

TEST_F(AliasDialogs, OpenOffersListsAndRefusesStrangers)
{
    // The numbers are the create, modify and delete rights. CLERK has just the first one here,
    // which is enough to open the list; in CLOSED.ALS CLERK is neither owner nor manager.
    WriteList("TEAM.ALS", "OWNER", {cvManagerDetail("CLERK", 1, 0, 0)}, {});
    WriteList("CLOSED.ALS", "OWNER", {cvManagerDetail("BOB", 1, 1, 1)}, {});
    cvText name;
    std::vector<std::string> offered;
    // Two steps serve a single Execute: the first picks the list that gets refused, the second
    // picks the permitted one and ends the dialog.
    driver.Then([&](HWND d) {
        offered = Entries(d, IDC_OPENALIASLIST, false);
        DialogDriver::SelectInList(d, IDC_OPENALIASLIST, IndexOf(d, IDC_OPENALIASLIST, "closed.als", false), false);
        DialogDriver::Click(d, IDOK);
    }).Then([&](HWND d) {
        DialogDriver::SelectInList(d, IDC_OPENALIASLIST, IndexOf(d, IDC_OPENALIASLIST, "team.als", false), false);
        DialogDriver::Click(d, IDOK);
    });
    cvOpenAliasDlg dialog(nullptr, name, "CLERK", false);
    EXPECT_EQ(dialog.Execute(), IDOK);
    // The closed list is offered too, so the rights are checked when a list is chosen and not when
    // the box is filled.
    EXPECT_EQ(offered, (std::vector<std::string>{"closed.als", "team.als"}));
    // The stranger's refusal answered OK goes back to the dialog.
    EXPECT_EQ(TakeBoxes(), (Boxes{{"1575", "1576"}}));
    EXPECT_STREQ(name.GtTextPtr(), "team.als");
}

TEST_F(AliasDialogs, ManagersAddedRemovedAndTheirRightsSet)
{
    cvManagerDetailArray managers;
    managers.add(*new cvManagerDetail("CLERK", 1, 1, 0));
    bool boxesOff = false;
    std::vector<std::string> users;
    driver.Then([&](HWND d) {
        // Read before anything is changed: CLERK is a manager at this point, and BOB is the one
        // user left to offer.
        users = Entries(d, IDC_USERSLIST, false);
        DialogDriver::SelectInList(d, IDC_MANAGERSLIST, 0, false);
        DialogDriver::Click(d, IDC_REMOVEMANAGER);
        // This has to be read between the removal and the adding, while there is no manager the
        // rights could belong to.
        boxesOff = !IsWindowEnabled(GetDlgItem(d, IDC_MAYCREATE));
        DialogDriver::SelectInList(d, IDC_USERSLIST, IndexOf(d, IDC_USERSLIST, "BOB", false), false);
        DialogDriver::Click(d, IDC_ADDMANAGER);
        // CheckDlgButton only sets the mark and sends the dialog no notification; the Click that
        // follows is what lets the dialog take over the new state.
        CheckDlgButton(d, IDC_MAYDELETE, BST_CHECKED);
        DialogDriver::Click(d, IDC_MAYDELETE);
        DialogDriver::Click(d, IDOK);
    });
    cvAliasManagers dialog(nullptr, managers);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(users, (std::vector<std::string>{"BOB"}));
    EXPECT_TRUE(boxesOff);
    ASSERT_EQ(managers.cvGetTotal(), 1);
    const cvManagerDetail* bob = managers.FindManager("BOB");
    ASSERT_NE(bob, nullptr);
    // The step never touched the create or modify box, so these two values are what a newly added
    // manager starts with. Only the delete right comes from the click.
    EXPECT_TRUE(bob->CanCreate());
    EXPECT_FALSE(bob->CanModify());
    EXPECT_TRUE(bob->CanDelete());
}

TEST_F(AliasDialogs, AliasPropertiesShowTheListAndKeepTheDescription)
{
    cvDocumentIcon alias(nullptr, 50, "DOCICON", "Memo", numbers[0], "TEXT", "MAIN");
    alias.StAliasListName("TEAM.ALS");
    alias.StAliasId(7);
    std::vector<std::string> shown;
    driver.Then([&](HWND d) {
        // The order of the ids fixes the order of the expected texts: "320" belongs to
        // IDC_ALIASTYPE and "525" is what Text returns for 0.
        for (int id : {IDC_ALIASLISTNAME, IDC_ALIASID, IDC_ALIASTYPE, 0})
            shown.push_back(DialogDriver::Text(d, id));
        DialogDriver::Type(d, IDC_ALIASDESC, "Memo of May");
        DialogDriver::Click(d, IDOK);
    });
    cvAliasPropDlg dialog(nullptr, alias);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"TEAM.ALS", "7", "320", "525"}));
    EXPECT_STREQ(alias.GtIconText(), "Memo of May");
}

TEST_F(AliasDialogs, FolderPropertiesApplyOnlyOnOk)
{
    // The last argument holds indexes into the main folder, so TEAM.ALS gets doc0 and doc1,
    // OTHER.ALS gets doc2 and FREE.ALS stays empty.
    WriteList("TEAM.ALS", "CLERK", {}, {0, 1});
    WriteList("OTHER.ALS", "CLERK", {}, {2});
    WriteList("FREE.ALS", "CLERK", {}, {});
    auto* shared = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "Shared",
                                    cvFolderIcon::GtNextFolderNum(), POINT{77, 69}, cvDefaultFolderColor);
    main->AddWindowDtl(shared, 0, -1, -1, 0, 0);
    shared->StAliasName("TEAM.ALS");
    shared->cvAddAliasIcons("TEAM.ALS", nullptr, 0);
    auto* other = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "Other",
                                   cvFolderIcon::GtNextFolderNum(), POINT{77, 69}, cvDefaultFolderColor);
    main->AddWindowDtl(other, 0, -1, -1, 0, 0);
    // The name alone is enough to mark the list as taken by this folder; its entries are not
    // needed for the test.
    other->StAliasName("OTHER.ALS");
    // Without this check the empty folder expected at the end would prove nothing, as it might
    // have been empty from the start.
    ASSERT_EQ(Captions(*shared), (std::vector<std::string>{"doc0", "doc1"}));

    // Cancel after changes leaves the folder as it was.
    driver.Then([](HWND d) {
        DialogDriver::Type(d, IDC_FLDRDESC, "Renamed");
        DialogDriver::TypeAndLeave(d, IDC_FLDRHOR, "30");
        DialogDriver::Click(d, IDC_FLDRDEFCOLOR);
        DialogDriver::Click(d, IDCANCEL);
    });
    // A colour other than the default gives the default colour button something to change. It is
    // set in time, since the queued step does not run until IconProperties opens the dialog.
    shared->StFolderColor(0x00FF0000);
    EXPECT_EQ(shared->IconProperties(), -1);
    EXPECT_STREQ(shared->GtIconText(), "Shared");
    EXPECT_EQ(shared->GtFolderColor(), 0x00FF0000u);
    EXPECT_EQ(shared->GtFolderSpace().x, 77);

    // The lists offered: not the one another folder shows, its own and the
    // blank entry; the fields are cleaned on leaving them.
    std::vector<std::string> offered, spacing;
    // The spacing is read after leaving each field: an empty one becomes "5", "12a" loses its
    // letter and becomes "12", and "700" is cut to "512".
    driver.Then([&](HWND d) {
        offered = Entries(d, IDC_FLDRSHARE, true);
        DialogDriver::TypeAndLeave(d, IDC_FLDRHOR, "");
        // Read at once, because the next line types into the same field again.
        spacing = {DialogDriver::Text(d, IDC_FLDRHOR)};
        DialogDriver::TypeAndLeave(d, IDC_FLDRHOR, "12a");
        DialogDriver::TypeAndLeave(d, IDC_FLDRVER, "700");
        spacing.push_back(DialogDriver::Text(d, IDC_FLDRHOR));
        spacing.push_back(DialogDriver::Text(d, IDC_FLDRVER));
        DialogDriver::Type(d, IDC_FLDRDESC, "Renamed");
        DialogDriver::Click(d, IDC_FLDRDEFCOLOR);
        // The blank entry is a text of eight spaces, and the exact search needs all of them.
        DialogDriver::SelectInList(d, IDC_FLDRSHARE, IndexOf(d, IDC_FLDRSHARE, "        ", true), true);
        DialogDriver::Click(d, IDOK);
    });
    EXPECT_EQ(shared->IconProperties(), 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"        ", "FREE.ALS", "TEAM.ALS"}));
    EXPECT_EQ(spacing, (std::vector<std::string>{"5", "12", "512"}));
    EXPECT_STREQ(shared->GtIconText(), "Renamed");
    EXPECT_EQ(shared->GtFolderColor(), cvDefaultFolderColor);
    EXPECT_EQ(shared->GtFolderSpace().x, 12);
    EXPECT_EQ(shared->GtFolderSpace().y, 512);
    // The blank entry takes the list away.
    EXPECT_EQ(shared->GtAliasName(), nullptr);
    EXPECT_TRUE(Captions(*shared).empty());

    // The main folder offers neither its name nor its picture.
    std::vector<bool> visible;
    // IsWindowVisible is true only while the parent windows are visible as well, so it is asked
    // from within the running dialog. The colour button expected as visible shows that the other
    // three are hidden themselves.
    driver.Then([&](HWND d) {
        for (int id : {IDC_FLDRDESC, IDC_FLDRIMAGE, IDC_FLDRCHANGEICON, IDC_FLDRCOLOR})
            visible.push_back(IsWindowVisible(GetDlgItem(d, id)) != FALSE);
        DialogDriver::Click(d, IDCANCEL);
    });
    EXPECT_EQ(cvGlobal::MainFolder->IconProperties(), -1);
    EXPECT_EQ(visible, (std::vector<bool>{false, false, false, true}));
}

} // namespace
