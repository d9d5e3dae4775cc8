// The settings record, the format slots, the dataset list and the menu that
// the global state owns.
#include "core/resetstate.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "platform/win/kernel.h"
#include "platform/win/user.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Settings, InitialValues)
{
    // The flags are shared and not per object, so values set by an earlier test in the same
    // process would show here without the reset.
    PdResetDesktopState();
    cvDesktopSettingFlags s;
    EXPECT_EQ(s.GtConfirmToExit(), 1);
    EXPECT_EQ(s.GtConfirmRemove(), 1);
    EXPECT_EQ(s.GtFolderMaxButton(), 1);
    EXPECT_EQ(s.GtFolderMinButton(), 1);
    EXPECT_EQ(s.GtDeselFocusLost(), 0);
    EXPECT_EQ(s.GtCloseAllOnExit(), 0);
}

TEST(Settings, RecordRoundTripAndShortRead)
{
    TempDrives drives;
    PdResetDesktopState();
    {
        cvDesktopSettingFlags s;
        s.StConfirmToExit(0);
        s.StFolderMinButton(0);
        s.StDeselFocusLost(1);
        // A value other than 0 or 1 shows that a flag is kept as a signed number and not reduced
        // to a truth value.
        s.StCloseAllOnExit(-2);
        HFILE f = _lcreat("C:\\SETTINGS.BIN", 0);
        ASSERT_NE(f, HFILE_ERROR);
        EXPECT_EQ(s.cvSave(f), 0);
        _lclose(f);
    }
    const std::string bytes = drives.readFile("SETTINGS.BIN");
    // Six 16-bit words, low byte first: 0 for exit confirmation, 1 and 1 for the two flags left
    // alone, 0 for the min button, 1 for deselecting, and -2 as FE FF. The length is passed
    // because the text contains zero bytes.
    EXPECT_EQ(bytes, std::string("\0\0\1\0\1\0\0\0\1\0\xFE\xFF", 12));

    // Back to the initial values, so that what is checked below can only come from the file.
    cvDesktopSettingFlags::PdResetSettings();
    HFILE f = _lopen("C:\\SETTINGS.BIN", READ);
    ASSERT_NE(f, HFILE_ERROR);
    cvDesktopSettingFlags read(f);
    _lclose(f);
    EXPECT_TRUE(read.AmIValid());
    EXPECT_EQ(read.GtConfirmToExit(), 0);
    EXPECT_EQ(read.GtConfirmRemove(), 1);
    EXPECT_EQ(read.GtFolderMinButton(), 0);
    EXPECT_EQ(read.GtDeselFocusLost(), 1);
    EXPECT_EQ(read.GtCloseAllOnExit(), -2);

    // A record cut short changes nothing.
    cvDesktopSettingFlags::PdResetSettings();
    // Ten bytes hold five of the six words. All are zero, so applying even the first would turn
    // the exit confirmation to 0; it stays 1.
    drives.writeFile("SHORT.BIN", std::string(10, '\0'));
    f = _lopen("C:\\SHORT.BIN", READ);
    ASSERT_NE(f, HFILE_ERROR);
    cvDesktopSettingFlags shortRead(f);
    _lclose(f);
    EXPECT_FALSE(shortRead.AmIValid());
    EXPECT_EQ(shortRead.GtConfirmToExit(), 1);
    EXPECT_EQ(shortRead.GtDeselFocusLost(), 0);
}

TEST(Formats, IndexOutsideOneToFourIsTheDocumentSlot)
{
    // The slots only hold pointers; these are never followed.
    alignas(8) static char storage[5][8];
    auto icon = [](int k) { return reinterpret_cast<cvCommonIcon*>(storage[k]); };

    cvGlobalVars formats;
    for (int k = 0; k < cvGlobalVars::formatCount; ++k)
        formats.SetFormats(k, icon(k));
    for (int k = 0; k < cvGlobalVars::formatCount; ++k)
        EXPECT_EQ(formats.GetFormats(k), icon(k));
    EXPECT_EQ(formats.GetFormats(7), icon(0));
    EXPECT_EQ(formats.GetFormats(-1), icon(0));
    EXPECT_EQ(formats.GetFormats(5), icon(0));

    // Setting follows the same rule as getting: index 9 lands in slot 0 and replaces icon(0)
    // there.
    formats.SetFormats(9, icon(3));
    EXPECT_EQ(formats.GetFormats(0), icon(3));
    // Clearing only empties the slots. Deleting what they point to would fail here, as the storage
    // holds no real icons.
    formats.ClearFormats();
    EXPECT_EQ(formats.GetFormats(2), nullptr);
}

TEST(Datasets, SortedByNameAndFound)
{
    cvDatasetArray list;
    EXPECT_EQ(list.Find("MAIN"), -1);
    for (const char* name : {"ZED", "ABC", "MAIN", "LAW"})
        list.add(*new cvDatasetItem(name));
    ASSERT_EQ(list.getItemsInContainer(), 4);
    const char* expected[] = {"ABC", "LAW", "MAIN", "ZED"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(list.GtDataset(i)->GtDatasetName().GtTextPtr(), expected[i]);
    // Find gives the position in sorted order, not the order of adding: MAIN was added third and
    // is third by name, while ZED was added first and is found at 3.
    EXPECT_EQ(list.Find("MAIN"), 2);
    EXPECT_EQ(list.Find("ZED"), 3);
    // Only a whole name matches. A prefix, a name sorting after the last entry and an empty name
    // all give -1.
    EXPECT_EQ(list.Find("MAI"), -1);
    EXPECT_EQ(list.Find("ZZZ"), -1);
    EXPECT_EQ(list.Find(""), -1);
    EXPECT_EQ(list.GtDataset(4), nullptr);
}

TEST(GlobalState, DeleteGlobalVarsFreesListsAndMenu)
{
    PdResetDesktopState();
    // Three levels, bar over file over sub, so that the checks after the deletion show whether
    // nested popups are destroyed along with the bar.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 1200, "Inner");
    AppendMenu(file, MF_STRING, 1130, "Open");
    AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
    AppendMenu(bar, MF_STRING, 1137, "Exit");
    cvGlobal::desktopmenu = bar;
    cvGlobal::globvariable = new cvGlobalVars;
    cvGlobal::dsetarray.add(*new cvDatasetItem("MAIN"));

    // With 0 the handle is given only while the menu is switched on; with 1 it is given either
    // way. Toggling hides the menu but does not destroy it.
    EXPECT_EQ(cvGlobal::cvGetMenuHandle(0), bar);
    cvGlobal::cvToggleMenu();
    EXPECT_EQ(cvGlobal::cvGetMenuIsOn(), 0);
    EXPECT_EQ(cvGlobal::cvGetMenuHandle(0), nullptr);
    EXPECT_EQ(cvGlobal::cvGetMenuHandle(1), bar);

    cvGlobal::DeleteGlobalVars();
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(cvGlobal::desktopmenu, nullptr);
    EXPECT_EQ(cvGlobal::globvariable, nullptr);
    // With the global variables gone, asking for a format gives null instead of following the null
    // pointer.
    EXPECT_EQ(cvGlobal::GetGlobalFormat(0), nullptr);
    EXPECT_TRUE(cvGlobal::GtDatasetList().isEmpty());
    // The toggle left the menu switched off, which would otherwise carry over into later tests.
    PdResetDesktopState();
}

}  // namespace
