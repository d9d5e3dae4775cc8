/*
 * Draws a cvCommonIcon into a bitmap in memory and reads single pixels back to see which box
 * colour and focus mark its display mode gives. SetUp makes the bitmap and an object without
 * picture or caption, and Draw paints one mode on it.
 */
#include "objects_world.h"

#include "platform/win/gdi.h"

namespace {

class FaceTest : public ObjectsWorld {
protected:
    void SetUp() override
    {
        ObjectsWorld::SetUp();
        // a colour bitmap: one compatible with a fresh memory DC is monochrome
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 100, 80);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        object = std::make_unique<cvCommonIcon>(nullptr, 400, "", "");
        auto* look = LookOfSize(72, 64);
        look->StIconTextPos('O');  // no picture; the caption is empty
        look->StBoxColors(kActive, 1);
        look->StBoxColors(kInactive, 0);
        object->StIconLookStatus(cvOwnLook, look);
    }
    void TearDown() override
    {
        SelectObject(dc, old);
        // The old bitmap has to be selected back first, because GDI does not delete a bitmap that
        // is still selected into a DC.
        DeleteObject(bitmap);
        DeleteDC(dc);
        object.reset();
        ObjectsWorld::TearDown();
    }

    void Draw(int mode)
    {
        RECT all{0, 0, 100, 80};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // Starts from white so that pixels of an earlier mode cannot pass for this one.
        FillRect(dc, &all, white);
        DeleteObject(white);
        object->StIconDisplayMode(mode);
        object->DisplayTheIcon(dc, nullptr);
    }

    bool TopEdgeHasFocusDots()
    {
        // The mark is dotted, so one pixel could fall into a gap; ten are tried.
        for (int x = 0; x < 10; ++x)
            if (GetPixel(dc, x, 0) == RGB(0x80, 0x80, 0x80))
                return true;
        return false;
    }

    static constexpr COLORREF kActive = RGB(200, 0, 0);
    static constexpr COLORREF kInactive = RGB(0, 150, 0);
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP old = nullptr;
    std::unique_ptr<cvCommonIcon> object;
};

TEST_F(FaceTest, BoxFollowsSelectionAndHiddenObjectsDrawNothing)
{
    Draw(0x0100);
    // The middle of the 72 by 64 box.
    EXPECT_EQ(GetPixel(dc, 36, 32), kActive);
    Draw(0x0200);
    EXPECT_EQ(GetPixel(dc, 36, 32), kInactive);
    Draw(0x0102);
    EXPECT_EQ(GetPixel(dc, 36, 32), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 80, 70), RGB(255, 255, 255)) << "nothing outside the box";
}

TEST_F(FaceTest, FocusMarkOnlyWhenSelectedAndFocusedAlone)
{
    Draw(0x1100);
    EXPECT_TRUE(TopEdgeHasFocusDots());
    // Unselected, unfocused, then 0x1100 with 0x0400 or 0x0800 added.
    for (int mode : {0x1200, 0x0100, 0x1500, 0x1900}) {
        Draw(mode);
        EXPECT_FALSE(TopEdgeHasFocusDots()) << std::hex << mode;
    }
}

} // namespace
