/*
 * Exercises cvBitmap from loading to drawing, saving and cursor making, and then the control that
 * shows one. The fixture sets the resource module and icon directory that cvBitmap shares between
 * its objects, and gives each test temporary drives. A name may lead to a resource, a file or the
 * fallback picture; since the fallback also counts as a valid picture, tests compare drawn pixels
 * to learn which one was loaded. The record tests write and read the saved form byte by byte,
 * including older and truncated records.
 */
#include "look/cvbitmap.h"

#include "core/dtmsgs.h"
#include "platform/win/cursor.h"
#include "platform/win/files.h"
#include "platform/win/gdi_internal.h"
#include "tests/look/bmp_bytes.h"
#include "tests/look/look_canvas.h"
#include "tests/look/picture_resources.h"
#include "tests/support/temp_drives.h"

#include "platform/owl/window.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

namespace {

// Any non-null handle serves as the program's resource module.
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)); }

std::string AsString(const iconbytes::Bytes& b) { return std::string(b.begin(), b.end()); }

// Both settings are static in cvBitmap and would outlast a test, so TearDown clears them again.
class Pictures : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.ok());
        cvBitmap::StBitmapInstance(Module());
        cvBitmap::StIconDirectory("C:\\DATA\\CVICONS\\");
        // Writing a file here makes the icon directory exist even for tests that put no picture in
        // it.
        drives.writeFile("DATA/CVICONS/placeholder", "");
    }
    void TearDown() override
    {
        cvBitmap::StBitmapInstance(nullptr);
        cvBitmap::StIconDirectory("");
    }
    // The pixels drawn by a picture, to tell pictures apart.
    static std::vector<COLORREF> Drawn(const cvBitmap& b)
    {
        // The same background colour is used for each picture, so see-through pixels compare equal
        // and a difference comes from the pictures themselves.
        TestCanvas c(32, 32, 0x00FF00FF);
        b.DisplayBmap(0, 0, 1, c.dc(), 32, 32);
        std::vector<COLORREF> px;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                px.push_back(c.at(x, y));
        return px;
    }
    static std::vector<COLORREF> DrawnFallback()
    {
        cvBitmap fallback(cvFallbackPicture, 0);
        return Drawn(fallback);
    }

    TempDrives drives;
    PictureResources resources;
};

} // namespace

TEST_F(Pictures, ResourceNameGivesTheResource)
{
    // The icon number 5 is asked for on purpose: a picture from a resource reports number 0.
    cvBitmap folder("FOLDICON", 5);
    EXPECT_TRUE(folder.GtIsValidBmap());
    EXPECT_TRUE(folder.GtIcon());
    EXPECT_EQ(folder.GtFromDisk(), 0);
    EXPECT_EQ(folder.GetIconNumber(), 0);
    EXPECT_NE(Drawn(folder), DrawnFallback());
    cvBitmap bitmap("REPORTBMP", 0);
    EXPECT_TRUE(bitmap.GtBitmap());
    EXPECT_EQ(bitmap.GtFromDisk(), 0);
}

TEST_F(Pictures, UnknownNamesFallBack)
{
    for (const char* name : {"", "NOSUCH", "C:\\NOWHERE\\X.ICO"}) {
        SCOPED_TRACE(name);
        // A fallback reports itself as from disk although no file was read, so GtFromDisk cannot
        // tell a found file from a missing one.
        cvBitmap b(name, 0);
        EXPECT_TRUE(b.GtIsValidBmap());
        EXPECT_EQ(b.GtFromDisk(), 1);
        EXPECT_EQ(Drawn(b), DrawnFallback());
    }
    cvBitmap none(nullptr, 0);
    EXPECT_TRUE(none.GtIsValidBmap());
    // without the resource module nothing can be loaded: the name stays
    cvBitmap::StBitmapInstance(nullptr);
    cvBitmap keep("FOLDICON", 0);
    EXPECT_FALSE(keep.GtIsValidBmap());
    // A failed change returns non-zero and leaves the earlier name in place.
    EXPECT_NE(keep.StBmapDisk("NOSUCH", 0), 0);
    EXPECT_STREQ(keep.GtBmapDisk(), "FOLDICON");
}

TEST_F(Pictures, ProgramFileIconByNumber)
{
    using iconbytes::GroupIcon;
    using iconbytes::IconImage;
    // A program file with three icon images (type 3) and three icon groups (type 14), each group
    // pointing to its own image of a different depth, so that a number has several icons to choose
    // from.
    const iconbytes::Bytes pe = iconbytes::PeFile({
        {3, 1, IconImage(32, 4)}, {3, 2, IconImage(32, 8)}, {3, 3, IconImage(32, 24)},
        {14, 1, GroupIcon({{32, 1}})}, {14, 2, GroupIcon({{32, 2}})}, {14, 3, GroupIcon({{32, 3}})},
    });
    drives.writeFile("APPS/TOOL.EXE", AsString(pe));
    cvBitmap b("C:\\APPS\\TOOL.EXE", 2);
    EXPECT_TRUE(b.GtIcon());
    EXPECT_EQ(b.GetIconNumber(), 2);
    EXPECT_EQ(b.GtFromDisk(), 1);
    EXPECT_NE(Drawn(b), DrawnFallback());
    // the file gone, the same last component in the icon directory serves
    drives.writeFile("DATA/CVICONS/TOOL.EXE", AsString(pe));
    // The copy in the icon directory is already in place, so once the original is removed the full
    // path no longer resolves and just TOOL.EXE can be found there.
    std::remove(drives.hostPath("APPS/TOOL.EXE").c_str());
    cvBitmap again("C:\\APPS\\TOOL.EXE", 1);
    EXPECT_TRUE(again.GtIcon());
    EXPECT_EQ(again.GetIconNumber(), 1);
    EXPECT_NE(Drawn(again), DrawnFallback());
}

TEST_F(Pictures, BmpFilesInTheIconDirectory)
{
    drives.writeFile("DATA/CVICONS/PICTURE.BMP", AsString(bmpbytes::Bmp({32, 32, 4, true, false, 0})));
    // The number 3 is dropped to 0, since a BMP file holds a single picture.
    cvBitmap b("PICTURE.BMP", 3);
    EXPECT_TRUE(b.GtBitmap());
    EXPECT_EQ(b.GetIconNumber(), 0);
    EXPECT_EQ(b.GtFromDisk(), 1);
    TestCanvas c(32, 32);
    // Drawn with zero width and height the picture keeps its own size, so canvas pixel (3, 1) is
    // picture pixel (3, 1): index 3 + 2 = 5, red 250, green 100, blue 50.
    b.DisplayBmap(0, 0, 0, c.dc(), 0, 0);
    EXPECT_EQ(c.at(3, 1), bmpbytes::Expected(3, 1, 16));
    // a hostile BMP is no picture: the fallback shows
    iconbytes::Bytes bad = bmpbytes::Bmp({32, 32, 4, true, false, 0});
    // Byte 22 is the height field; this value is INT32_MIN, which has no positive counterpart in
    // 32 bits.
    iconbytes::Put32(bad, 22, 0x80000000u);
    drives.writeFile("DATA/CVICONS/BAD.BMP", AsString(bad));
    cvBitmap f("BAD.BMP", 0);
    // The fallback is an icon, so GtIcon rather than GtBitmap holds after a BMP name fails.
    EXPECT_TRUE(f.GtIcon());
    EXPECT_EQ(Drawn(f), DrawnFallback());
}

TEST_F(Pictures, IconsKeepTheirTransparencyWhenStretched)
{
    drives.writeFile("DATA/CVICONS/MASKED.ICO", AsString(iconbytes::IconFile({iconbytes::IconImage(32)})));
    cvBitmap b("MASKED.ICO", 0);
    ASSERT_TRUE(b.GtIcon());
    TestCanvas c(60, 60);
    // 32 pixels stretched to 48 cover canvas columns 6 to 53. Offset 20 maps to source column 13,
    // in the masked half, and offset 30 to column 20, in the opaque half.
    b.DisplayBmap(6, 6, 1, c.dc(), 48, 48);
    // top row, left half is masked: the marker shows through (1.5 x scale)
    EXPECT_EQ(c.at(6, 6), kMarker);
    EXPECT_EQ(c.at(6 + 20, 6), kMarker);
    EXPECT_NE(c.at(6 + 30, 6), kMarker);
    EXPECT_NE(c.at(6 + 10, 6 + 10), kMarker);
    EXPECT_EQ(c.at(5, 30), kMarker);     // nothing outside
    EXPECT_EQ(c.at(54, 30), kMarker);
}

TEST_F(Pictures, RecordRoundTripAndVersions)
{
    drives.writeFile("DATA/CVICONS/MASKED.ICO", AsString(iconbytes::IconFile({iconbytes::IconImage(32)})));
    {
        cvBitmap b("C:\\DATA\\CVICONS\\MASKED.ICO", 0);
        HFILE out = _lcreat("C:\\PIC.BIN", 0);
        ASSERT_EQ(b.cvSave(out), 0);
        _lclose(out);
    }
    const std::string bytes = drives.readFile("PIC.BIN");
    const std::string name = "C:\\DATA\\CVICONS\\MASKED.ICO";
    // Two 16-bit words, the name with its closing zero, then two more words: 4 + 26 + 1 + 4 = 35
    // bytes.
    ASSERT_EQ(bytes.size(), 4 + name.size() + 1 + 4);
    HFILE in = _lopen("C:\\PIC.BIN", READ);
    cvBitmap back(in, CV_FILEVERSION);
    _lclose(in);
    EXPECT_STREQ(back.GtBmapDisk(), name.c_str());
    EXPECT_EQ(back.GtFromDisk(), 1);
    EXPECT_TRUE(back.GtIcon());

    // a version-100 record has no icon number: two bytes stay unread
    in = _lopen("C:\\PIC.BIN", READ);
    cvBitmap old(in, 100);
    // The file position shows how much was consumed: 33 of the 35 bytes. Reading further would eat
    // into whatever follows an old record in a larger file.
    EXPECT_EQ(_llseek(in, 0, FILE_CURRENT), static_cast<LONG>(bytes.size() - 2));
    _lclose(in);
    EXPECT_EQ(old.GetIconNumber(), 0);

    // a record cut anywhere is damaged: the object says so
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        drives.writeFile("CUT.BIN", bytes.substr(0, length));
        in = _lopen("C:\\CUT.BIN", READ);
        cvBitmap cut(in, CV_FILEVERSION);
        _lclose(in);
        EXPECT_FALSE(cut.AmIValid()) << "cut at " << length;
    }
}

TEST_F(Pictures, AWholeRecordWhosePictureIsGoneIsKeptAsRead)
{
    // icon number 3 of a file on a drive that is not there now
    const std::string name = "C:\\GONE\\TOOLS.EXE";
    std::string bytes;
    // Words are stored low byte first: the name length 17 + 1 = 18 becomes the bytes 12 00 in hex.
    auto word = [&bytes](int v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    word(0);
    word(static_cast<int>(name.size()) + 1);
    bytes += name;
    bytes += '\0';
    word(1);
    word(3);
    // The record must survive whether or not a fallback can be loaded. AmIValid speaks for the
    // record that was read, GtIsValidBmap for the picture, and without the module the first holds
    // while the second does not.
    for (HINSTANCE module : {Module(), HINSTANCE{}}) {
        SCOPED_TRACE(module ? "with the resource module" : "without it");
        cvBitmap::StBitmapInstance(module);
        drives.writeFile("PIC.BIN", bytes);
        HFILE in = _lopen("C:\\PIC.BIN", READ);
        cvBitmap read(in, CV_FILEVERSION);
        _lclose(in);
        ASSERT_TRUE(read.AmIValid());
        EXPECT_STREQ(read.GtBmapDisk(), name.c_str());
        EXPECT_EQ(read.GetIconNumber(), 3);
        if (module)
            EXPECT_EQ(Drawn(read), DrawnFallback());
        else
            EXPECT_FALSE(read.GtIsValidBmap());
        // a picture made from the name and number, as a copy is, keeps them too
        cvBitmap copy(read.GtBmapDisk(), read.GetIconNumber());
        for (const cvBitmap* b : {&read, &copy}) {
            HFILE out = _lcreat("C:\\OUT.BIN", 0);
            ASSERT_EQ(b->cvSave(out), 0);
            _lclose(out);
            // Saving must give back the same bytes, so a drive that is away for one session does
            // not cost the user the stored name and icon number.
            EXPECT_EQ(drives.readFile("OUT.BIN"), bytes);
        }
    }
}

TEST_F(Pictures, DragCursors)
{
    int owned = 0;
    cvBitmap icon("FOLDICON", 0);
    // The owned argument is set to 1 when the caller must destroy the cursor, as is done below.
    HCURSOR a = icon.GtCursorHandle(nullptr, owned);
    ASSERT_TRUE(a);
    EXPECT_EQ(owned, 1);
    // the icon's mask stays the cursor's: its clear corner lets the screen through
    const PdIconImages* images = PdGetIconImages(a);
    ASSERT_TRUE(images);
    // In the mask white means see-through and black opaque; (0, 0) is the folder's clear corner
    // and (16, 20) lies on the folder.
    EXPECT_EQ(images->mask.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(images->mask.pixel(16, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(images->hotSpot.x(), images->mask.width() / 2);
    DestroyCursor(a);
    // Reset so that the second check cannot pass on the value left by the first call.
    owned = 0;
    cvBitmap bitmap("REPORTBMP", 0);
    HCURSOR b = bitmap.GtCursorHandle(nullptr, owned);
    ASSERT_TRUE(b);
    EXPECT_EQ(owned, 1);
    // a bitmap's cursor is opaque: black and white only, nothing clear
    const PdIconImages* opaque = PdGetIconImages(b);
    ASSERT_TRUE(opaque);
    bool anyClear = false, anyWhite = false, anyBlack = false;
    for (int y = 0; y < opaque->mask.height(); ++y)
        for (int x = 0; x < opaque->mask.width(); ++x) {
            // The top byte is masked off because QRgb carries alpha there, which would make black
            // pixels non-zero.
            anyClear = anyClear || (opaque->mask.pixel(x, y) & 0xFFFFFF) != 0;
            const QRgb p = opaque->image.pixel(x, y) & 0xFFFFFF;
            anyWhite = anyWhite || p == 0xFFFFFF;
            anyBlack = anyBlack || p == 0;
        }
    EXPECT_FALSE(anyClear);
    EXPECT_TRUE(anyWhite);
    EXPECT_TRUE(anyBlack);
    DestroyCursor(b);
}

TEST_F(Pictures, BitmapControlShowsItsPictureStretched)
{
    ASSERT_TRUE(cvBitmapControl::RegisterControlClass(nullptr));
    TWindow parent(nullptr, "parent");
    parent.Attr.W = 100;
    parent.Attr.H = 100;
    ASSERT_TRUE(parent.Create());
    // The window is made first, with id 7, as a dialog would make its controls; it needs the class
    // registered above.
    const HWND child = CreateWindow("cvBitmapControl", "", WS_CHILD | WS_VISIBLE, 4, 4, 48, 40, parent.HWindow,
                                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(7)), nullptr, nullptr);
    ASSERT_TRUE(child);
    auto* control = new cvBitmapControl(&parent, 7, "FOLDICON", 0);
    ASSERT_TRUE(control->Create());
    // Create must attach to the existing child with that id instead of making a second window.
    EXPECT_EQ(control->HWindow, child);
    EXPECT_EQ(control->GtPicture().GtFromDisk(), 0);

    // The canvas has the size of the control, and Paint is called on it directly, so the result
    // can be read without a screen.
    TestCanvas c(48, 40);
    PAINTSTRUCT ps{};
    control->Paint(c.dc(), ps);
    EXPECT_EQ(c.at(0, 0), kMarker);        // the folder's clear corner
    EXPECT_NE(c.at(24, 30), kMarker);      // its front
    // The icon is 32 pixels wide, so column 46 is reached only when stretched by 48 / 32 = 1.5; it
    // shows source column 30.
    EXPECT_NE(c.at(46, 22), kMarker);      // stretched to the whole width
    control->ReDisplay();
    parent.Destroy();
}
