// Objects showing the same picture hold one copy of its pixels, and a
// picture lives as long as any object shows it.
#include "look/cvbitmap.h"

#include "platform/win/gdi_internal.h"
#include "tests/look/bmp_bytes.h"
#include "tests/look/picture_resources.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)); }

std::string AsString(const iconbytes::Bytes& b) { return std::string(b.begin(), b.end()); }

// The pixel buffer behind a picture, whichever kind it is; null for none.
const void* PixelsOf(const cvBitmap& b)
{
    if (const PdIconImages* images = PdGetIconImages(b.GtIcon()))
        return images->image.constBits();
    if (const QImage* image = PdBitmapImage(b.GtBitmap()))
        return image->constBits();
    return nullptr;
}

class SharedPictures : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.ok());
        cvBitmap::StBitmapInstance(Module());
        cvBitmap::StIconDirectory("C:\\ICONS\\");
        drives.writeFile("ICONS/MASKED.ICO", AsString(iconbytes::IconFile({iconbytes::IconImage(32)})));
        drives.writeFile("ICONS/PICTURE.BMP", AsString(bmpbytes::Bmp({32, 32, 4, true, false, 0})));
    }
    void TearDown() override
    {
        cvBitmap::StBitmapInstance(nullptr);
        cvBitmap::StIconDirectory("");
    }

    TempDrives drives;
    PictureResources resources;
};

} // namespace

TEST_F(SharedPictures, TheSamePictureIsHeldOnce)
{
    // a resource, an icon file named two ways, a BMP file, the fallback
    const std::pair<const char*, const char*> same[] = {
        {"DOCICON", "DOCICON"},
        {"C:\\ICONS\\MASKED.ICO", "MASKED.ICO"},
        {"PICTURE.BMP", "C:\\ICONS\\PICTURE.BMP"},
        {"C:\\ICONS\\GONE.ICO", "NOSUCH"},
    };
    for (auto [first, second] : same) {
        SCOPED_TRACE(first);
        cvBitmap a(first, 0);
        cvBitmap b(second, 0);
        ASSERT_NE(PixelsOf(a), nullptr);
        EXPECT_EQ(PixelsOf(a), PixelsOf(b));
    }
    cvBitmap document("DOCICON", 0);
    cvBitmap folder("FOLDICON", 0);
    cvBitmap file("MASKED.ICO", 0);
    EXPECT_NE(PixelsOf(document), PixelsOf(folder));
    EXPECT_NE(PixelsOf(document), PixelsOf(file));
}

TEST_F(SharedPictures, APictureLivesWhileAnyObjectShowsIt)
{
    auto first = std::make_unique<cvBitmap>("MASKED.ICO", 0);
    auto second = std::make_unique<cvBitmap>("MASKED.ICO", 0);
    const HICON icon = second->GtIcon();
    first.reset();
    ASSERT_NE(PdGetIconImages(icon), nullptr);
    // a new picture for the last user frees the old one
    ASSERT_EQ(second->StBmapDisk("PICTURE.BMP", 0), 0);
    EXPECT_EQ(PdGetIconImages(icon), nullptr);
    const HBITMAP bitmap = second->GtBitmap();
    ASSERT_NE(PdBitmapImage(bitmap), nullptr);
    second.reset();
    EXPECT_EQ(PdBitmapImage(bitmap), nullptr);
    // loaded again after all users went: a fresh, working picture
    cvBitmap again("PICTURE.BMP", 0);
    EXPECT_NE(PixelsOf(again), nullptr);
}

TEST_F(SharedPictures, AFileChangedOnDiskIsANewPicture)
{
    cvBitmap before("C:\\ICONS\\MASKED.ICO", 0);
    ASSERT_TRUE(before.GtIcon());
    // the same name now holds a BMP picture
    drives.writeFile("ICONS/MASKED.ICO", AsString(bmpbytes::Bmp({32, 32, 4, true, false, 0})));
    cvBitmap after("C:\\ICONS\\MASKED.ICO", 0);
    EXPECT_FALSE(after.GtIcon());
    EXPECT_TRUE(after.GtBitmap());
    // the object loaded before keeps what it showed
    EXPECT_NE(PdGetIconImages(before.GtIcon()), nullptr);
    // one file's icons by number are different pictures
    const iconbytes::Bytes pe = iconbytes::PeFile({
        {3, 1, iconbytes::IconImage(32, 4)}, {3, 2, iconbytes::IconImage(32, 8)},
        {14, 1, iconbytes::GroupIcon({{32, 1}})}, {14, 2, iconbytes::GroupIcon({{32, 2}})},
    });
    drives.writeFile("ICONS/TOOL.EXE", AsString(pe));
    cvBitmap one("TOOL.EXE", 0);
    cvBitmap two("TOOL.EXE", 1);
    ASSERT_TRUE(one.GtIcon() && two.GtIcon());
    EXPECT_NE(PixelsOf(one), PixelsOf(two));
}
