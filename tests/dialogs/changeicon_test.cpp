// The change icon dialog over a directory of pictures and other files.
#include "look/cvchgico.h"

#include "dialogs/filebrws.h"
#include "platform/win/dosruntime.h"
#include "tests/dialogs/dialog_world.h"
#include "tests/look/bmp_bytes.h"

#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

// Runs the change icon dialog over a prepared directory, C:\PICS, and judges the outcome by the
// bytes the bitmap saves. A test builds a cvBitmap, queues its steps on the world's driver and
// then calls Run, which blocks while the steps work the lists and buttons. After OK the saved
// record must match one built by BitmapRecord; after Cancel it must equal the record taken before
// the run. The steps share the test's locals by reference, which works because Run returns before
// those go out of scope.
constexpr int kFiles = 558, kIcons = 560, kDir = 554;

int Count(HWND d, int id) { return static_cast<int>(SendDlgItemMessage(d, id, LB_GETCOUNT, 0, 0)); }
int Selected(HWND d, int id) { return static_cast<int>(SendDlgItemMessage(d, id, LB_GETCURSEL, 0, 0)); }
std::string Entry(HWND d, int id, int i)
{
    char text[128] = {};
    SendDlgItemMessage(d, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
}
// Selects a file by name and sends the selection change, which makes the dialog refill its icon
// list. A failed ASSERT_GE leaves just this helper, so the calling step goes on.
void Pick(HWND d, const char* name)
{
    const auto at = SendDlgItemMessage(d, kFiles, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(at, 0) << name;
    D::SelectInList(d, kFiles, static_cast<int>(at), false);
}

// The bitmap record: name, from-disk flag, icon number.
std::string BitmapRecord(const std::string& name, int fromDisk, int icon)
{
    // Numbers are stored as 16 bits, low byte first, so icon 2 becomes the bytes 02 00. For
    // c:\pics\photo.bmp, 17 characters long, StoredText puts a maximum of 0 and a length of 18 in
    // front of the text.
    std::string out = StoredText(name);
    for (int v : {fromDisk, icon}) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    return out;
}

class ChangeIcon : public testing::Test {
protected:
    ChangeIcon()
    {
        world.drives.writeFile("PICS/Tool.EXE", DialogWorld::ProgramWithIcons(4));
        world.drives.writeFile("PICS/letter.ico", DialogWorld::Str(iconbytes::IconFile({iconbytes::IconImage(32)})));
        world.drives.writeFile("PICS/photo.bmp", DialogWorld::Str(bmpbytes::Bmp({16, 16, 4, true, false, 0})));
        // Has the extension and first two letters of a bitmap but no picture. It still appears in
        // the file list and is refused when OK tries to take it.
        world.drives.writeFile("PICS/broken.bmp", "BM and nothing more");
        // An icon file header that announces seven images and then ends; the file list leaves it
        // out. The length 6 must be given, because the text starts with a zero byte and would
        // otherwise make an empty string.
        world.drives.writeFile("PICS/damaged.ico", std::string("\0\0\1\0\7\0", 6));
        world.drives.writeFile("PICS/notes.txt", "words");
        // Resource type 3 is an icon image and type 14 an icon group. Each of the two groups
        // refers to one image by its number, and the dialog shows two icons.
        world.drives.writeFile("PICS/old.exe", DialogWorld::Str(iconbytes::NeFile({
            {3, 1, iconbytes::IconImage(32)}, {3, 2, iconbytes::IconImage(32, 8)},
            {14, 1, iconbytes::GroupIcon({{32, 1}})}, {14, 2, iconbytes::GroupIcon({{32, 2}})},
        })));
        world.drives.writeFile("PICS/Sub/inner.ico", DialogWorld::Str(iconbytes::IconFile({iconbytes::IconImage(32)})));
        // A known current directory, so that a test can check that the dialog returns to it.
        // EXPECT is used because a fatal assertion can't be used in a constructor.
        EXPECT_EQ(_chdir("C:\\DESK"), 0);
    }

    int Run(cvBitmap& bitmap) { return cvRunChangeIcon(nullptr, bitmap) ? IDOK : IDCANCEL; }

    DialogWorld world;
};

TEST_F(ChangeIcon, OpensOnTheProgramsIconAndStoresTheChosenPicture)
{
    // Icon numbers count from 0, so 3 is the last of the four icons in Tool.EXE and row 3 of the
    // icon list.
    cvBitmap bitmap("C:\\PICS\\TOOL.EXE", 3);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, 0), "400");
        EXPECT_EQ(D::Text(d, 553), "401");
        EXPECT_EQ(D::Text(d, 551), "404");
        EXPECT_EQ(D::Text(d, 552), "253");
        EXPECT_EQ(D::Text(d, kDir), "c:\\pics");
        // Only files holding pictures, lower-cased, sorted.
        ASSERT_EQ(Count(d, kFiles), 5);
        EXPECT_EQ(Entry(d, kFiles, 0), "broken.bmp");
        EXPECT_EQ(Entry(d, kFiles, 1), "letter.ico");
        EXPECT_EQ(Entry(d, kFiles, 2), "old.exe");
        EXPECT_EQ(Entry(d, kFiles, 3), "photo.bmp");
        EXPECT_EQ(Entry(d, kFiles, 4), "tool.exe");
        EXPECT_EQ(Selected(d, kFiles), 4);
        EXPECT_EQ(Count(d, kIcons), 4);
        EXPECT_EQ(Selected(d, kIcons), 3);
        // Another file starts at its first icon; a BMP file has one entry.
        Pick(d, "old.exe");
        EXPECT_EQ(Count(d, kIcons), 2);
        EXPECT_EQ(Selected(d, kIcons), 0);
        Pick(d, "letter.ico");
        EXPECT_EQ(Count(d, kIcons), 1);
        EXPECT_EQ(Selected(d, kIcons), 0);
        Pick(d, "photo.bmp");
        EXPECT_EQ(Count(d, kIcons), 1);
        D::Click(d, IDOK);
    });
    EXPECT_EQ(Run(bitmap), IDOK);
    EXPECT_EQ(world.Record(bitmap), BitmapRecord("c:\\pics\\photo.bmp", 1, 0));
    // The process is back where it was.
    char cwd[_MAX_PATH] = {};
    EXPECT_STREQ(_getcwd(cwd, sizeof cwd), "C:\\DESK");
}

TEST_F(ChangeIcon, ResourcePictureOpensOnTheIconDirectoryAndCancelKeepsIt)
{
    cvBitmap bitmap("DOCICON", 0);
    const std::string before = world.Record(bitmap);
    world.driver.Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, kDir), "c:\\desk\\cvicons");
        EXPECT_EQ(Count(d, kFiles), 1);
        // A resource has no file to select, so the list has no current row, and the icon list
        // stays empty until a file is picked.
        EXPECT_EQ(Selected(d, kFiles), -1);
        EXPECT_EQ(Count(d, kIcons), 0);
        // Picks another picture first, so that Cancel has a choice to discard.
        Pick(d, "letter.ico");
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run(bitmap), IDCANCEL);
    EXPECT_EQ(world.Record(bitmap), before);
}

TEST_F(ChangeIcon, ProgramIconByNumberFromTheIconList)
{
    cvBitmap bitmap("DOCICON", 0);
    world.driver.Then([&](HWND d) {
        // This click doesn't return until the browser closes. The driver runs the second step on
        // the browser meanwhile, and the third on this dialog once the first step has finished.
        D::Click(d, 551);  // the browser opens on top
    }).Then([&](HWND browser) {
        D::Type(browser, IDC_BROWSENAME, "c:\\pics");
        D::Click(browser, IDOK);  // moves there
        D::Click(browser, IDOK);  // takes it
    }).Then([&](HWND d) {
        EXPECT_EQ(D::Text(d, kDir), "c:\\pics");
        Pick(d, "tool.exe");
        D::SelectInList(d, kIcons, 2, false);
        D::Click(d, IDOK);
    });
    EXPECT_EQ(Run(bitmap), IDOK);
    EXPECT_EQ(world.Record(bitmap), BitmapRecord("c:\\pics\\tool.exe", 1, 2));
    EXPECT_TRUE(bitmap.GtIcon());
}

TEST_F(ChangeIcon, UnreadablePictureIsRefusedWithAMessage)
{
    cvBitmap bitmap("C:\\PICS\\LETTER.ICO", 0);
    const std::string before = world.Record(bitmap);
    world.driver.Then([&](HWND d) {
        Pick(d, "broken.bmp");
        D::Click(d, IDOK);
        // The refusal leaves the dialog open, so the user can choose another picture. Cancel then
        // ends it without a second message, as the count of one box below shows.
        EXPECT_TRUE(IsWindow(d));
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run(bitmap), IDCANCEL);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].caption, "400");
    EXPECT_EQ(world.boxes[0].text, "405");
    EXPECT_EQ(world.Record(bitmap), before);
}

TEST_F(ChangeIcon, PathLongerThanTheRecordCanNameIsRefused)
{
    std::string deep = "PICS";
    // Adds nine characters a round until the directory alone is longer than the limit, whatever
    // value maxPicturePath has.
    while (deep.size() <= static_cast<std::size_t>(cvChangeIcon::maxPicturePath))
        deep += "/DEEPNAME";
    world.drives.writeFile(deep + "/far.ico", DialogWorld::Str(iconbytes::IconFile({iconbytes::IconImage(32)})));
    std::string dos = "C:\\" + deep + "\\FAR.ICO";
    for (char& c : dos)
        if (c == '/')
            c = '\\';
    cvBitmap bitmap("DOCICON", 0);
    const std::string before = world.Record(bitmap);
    world.driver.Then([&](HWND d) {
        // Goes straight to the dialog's own method to show the deep directory. The 8 characters
        // cut off are \FAR.ICO.
        dynamic_cast<cvChangeIcon*>(TWindow::FromHandle(d))->cvFillFileList(dos.substr(0, dos.size() - 8).c_str());
        Pick(d, "far.ico");
        D::Click(d, IDOK);
        EXPECT_TRUE(IsWindow(d));
        D::Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run(bitmap), IDCANCEL);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].text, "406");
    EXPECT_EQ(world.Record(bitmap), before);
}

} // namespace
