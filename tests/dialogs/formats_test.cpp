// The icon format dialog on the default formats and on a single object.
#include "look/iconfrmt.h"

#include "core/resetstate.h"
#include "core/dtmsgs.h"
#include "objects/cvdocum.h"
#include "tests/dialogs/dialog_world.h"
#include "tests/objects_kinds/recording_window.h"

#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

// Runs the icon format dialog through its own loop and checks which edits reach the formats. A
// step queued with world.driver.Then must come before the call that opens the dialog; it then gets
// the window handle and works the controls by id. Message boxes land in world.boxes and are
// answered from world.answer, so the answer has to be set before the click that raises the
// question. Once the dialog has returned, the object's record is compared with one built by hand.
cvIconFormatDlg* Dialog(HWND d) { return dynamic_cast<cvIconFormatDlg*>(TWindow::FromHandle(d)); }

// A scroll bar control notifies its parent and passes its own handle in lParam, so the message
// goes to the dialog and not to the bar.
void UpperArrow(HWND d, int bar)
{
    SendMessage(d, WM_VSCROLL, MAKELONG(SB_LINEUP, 0), reinterpret_cast<LPARAM>(GetDlgItem(d, bar)));
}

class Formats : public testing::Test {
protected:
    // Gives the shared format itself, not a copy, so a save in the dialog shows here. The pointer
    // is not checked: kind must have a format.
    cvCommonIcon& Format(int kind) { return *cvGlobal::GetGlobalFormat(kind); }
    DialogWorld world;
    DefaultDesktop desktop;
};

TEST_F(Formats, SizesAreCleanedClampedAndSavedIntoTheKindsFormat)
{
    RecordingWindow folder;
    cvFolderIcon::OpenFolderAs(cvMainFolderNumber, folder.hwnd, 0);
    // Copied before the dialog runs, then given the values the edits should leave: 20 for the
    // typed 5, 65 from the arrow, 12 from "12a".
    cvIconInfo expected(*Format(0).GtFormatPtr());
    expected.StIconBoxDim(POINT{20, 65});
    expected.StIconBorderWidth(12);
    const std::string folderBefore = world.Record(Format(1), 0);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "650");
        EXPECT_EQ(D::Text(d, 176), "254");
        EXPECT_EQ(D::Text(d, 142), "252");
        EXPECT_EQ(D::Text(d, 102), "320");
        EXPECT_EQ(D::Text(d, 106), "690");  // 'B'
        EXPECT_EQ(D::Text(d, 156), "72");
        EXPECT_EQ(IsDlgButtonChecked(d, 132), 1u);  // inactive at start
        D::TypeAndLeave(d, 156, "5");
        EXPECT_EQ(D::Text(d, 156), "20");
        D::TypeAndLeave(d, 161, "12a");
        EXPECT_EQ(D::Text(d, 161), "12");
        UpperArrow(d, 152);
        EXPECT_EQ(D::Text(d, 151), "65");
        D::Click(d, 177);  // saved without asking
        EXPECT_EQ(Dialog(d)->GtModified(), 0);
        // A change, then another kind: asked, and No discards it.
        D::TypeAndLeave(d, 151, "300");
        // Set before the selection, because the question comes up while the list is still handling
        // it.
        world.answer = IDNO;
        D::SelectInList(d, 102, 1, true);
        EXPECT_EQ(D::Text(d, 151), "64");
        D::Click(d, 176);
    });
    // Still 1 although the last change was discarded: the earlier save by button 177 counts.
    int saved = cvRunDefaultFormats(nullptr);
    EXPECT_EQ(saved, 1);
    cvDocumentIcon plain(nullptr, 9, "DOCICON", "Letter", 1, "APP", "MAIN");
    // Takes the local window off the main folder before the first ASSERT, which may leave the
    // function and destroy it.
    cvFolderIcon::OpenFolderAs(cvMainFolderNumber, nullptr, 0);
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.boxes[0].caption, "681");
    EXPECT_EQ(world.boxes[0].text, "682");
    EXPECT_EQ(world.boxes[1].caption, "320");
    EXPECT_EQ(world.boxes[1].text, "680");
    // Flat records compared by length, so zero bytes inside them count too.
    std::uint8_t got[cvIconInfoRecordSize], want[cvIconInfoRecordSize];
    Format(0).GtFormatPtr()->ToRecord(got);
    expected.ToRecord(want);
    EXPECT_EQ(std::string(got, got + sizeof got), std::string(want, want + sizeof want));
    EXPECT_EQ(plain.GtFormatPtr()->GtIconBoxDim().x, 20);  // documents share the default
    EXPECT_EQ(world.Record(Format(1), 0), folderBefore);
    ASSERT_FALSE(folder.received.empty());
    EXPECT_EQ(folder.received.back().msg, static_cast<UINT>(DM_REDRAWALLICONS));
}

TEST_F(Formats, SingleObjectLookAndPictureOnlyWhenSaved)
{
    cvDocumentIcon doc(nullptr, 9, "DOCICON", "Letter", 1, "APP", "MAIN");
    doc.StIconLookStatus(cvOwnLook, new cvIconInfo(*doc.GtFormatPtr()));
    const std::string before = world.Record(doc, 0);

    // Close and No: nothing changes.
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 102), "1547");
        D::Click(d, 122);
        world.answer = IDNO;
        D::Click(d, 176);
    });
    EXPECT_EQ(cvRunIconFormat(nullptr, doc, nullptr), 0);
    EXPECT_EQ(world.Record(doc, 0), before);

    cvDocumentIcon expected(nullptr, 9, "DOCICON", "Letter", 1, "APP", "MAIN");
    auto* look = new cvIconInfo(*doc.GtFormatPtr());
    look->StAlignText(0x0044);
    look->StIconTextPos('T');
    look->StTextOrient(900);
    expected.StIconLookStatus(cvOwnLook, look);
    // Restore Def keeps the picture; Close and Yes saves.
    world.driver.Then([&](HWND d) {
        // Has to come first: restoring the defaults later would wipe out the choices made below.
        D::Click(d, 143);
        D::Click(d, 122);  // bottom, keeping the left
        D::Click(d, 117);  // right, keeping the bottom
        D::SelectInList(d, 106, 6, true);
        // The mark is set before the click is reported, so a handler that reads the group finds
        // 112 checked.
        CheckRadioButton(d, 111, 113, 112);
        D::Click(d, 112);
        EXPECT_STREQ(Dialog(d)->GtSample().GtBmapDisk(), "DOCICON");
        world.answer = IDYES;
        D::Click(d, 176);
    });
    EXPECT_EQ(cvRunIconFormat(nullptr, doc, "Letter"), 1);
    cvIconInfo restored;
    restored.StAlignText(0x0044);
    restored.StIconTextPos('T');
    restored.StTextOrient(900);
    // Replaces the look set above by the defaults plus the same three changes, as Restore Def was
    // clicked before them.
    expected.GtFormatPtr()->StIconData(restored);
    EXPECT_EQ(world.Record(doc, 0), world.Record(expected, 0));
}

TEST_F(Formats, WithoutFormatsTheDialogReportsAndCloses)
{
    PdResetDesktopState();
    EXPECT_EQ(cvRunDefaultFormats(nullptr), 0);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].caption, "1615");
    EXPECT_EQ(world.boxes[0].text, "1616");
}

TEST(FormatRules, FontHeightFromPointSize)
{
    // Tenths of a point times dots per inch over 720, negated: 100 * 96 / 720 = 13.3 gives -13.
    // Windows takes a negative height as character height.
    EXPECT_EQ(cvIconFormatDlg::FontHeight(100, 96), -13);
    EXPECT_EQ(cvIconFormatDlg::FontHeight(120, 72), -12);
    EXPECT_EQ(cvIconFormatDlg::FontHeight(85, 96), -11);
}

} // namespace
