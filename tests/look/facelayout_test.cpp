/*
 * Checks the arithmetic that places the image and the caption inside a face. Each case builds a
 * look from box size, border, image size and caption position, then compares the image start, the
 * caption area and the caption start with values worked out by hand. For turned text the area is
 * given along the line first, and the start moves to the corner where the first line begins.
 */
#include "look/facelayout.h"

#include "look/cvicoinf.h"

#include <gtest/gtest.h>

namespace {

cvIconInfo Look(char pos, int W, int H, int b, int w, int h, int orient = 0)
{
    cvIconInfo look;
    look.StIconTextPos(static_cast<unsigned char>(pos));
    look.StIconBoxDim(POINT{W, H});
    look.StIconBorderWidth(b);
    look.StIconImageSize(POINT{w, h});
    look.StTextOrient(orient);
    return look;
}

} // namespace

TEST(FaceLayout, EveryCaptionPosition)
{
    struct Case {
        char pos;
        POINT image, area, start;
    };
    // box 72 x 64, border 2, image 32 x 30
    const Case cases[] = {
        {'B', {20, 2}, {68, 30}, {2, 32}},   {'C', {20, 17}, {68, 60}, {2, 2}},
        {'L', {38, 17}, {36, 60}, {2, 2}},   {'N', {20, 17}, {68, 60}, {-1, -1}},
        {'O', {0, 0}, {68, 60}, {2, 2}},     {'R', {2, 17}, {36, 60}, {34, 2}},
        {'T', {20, 32}, {68, 30}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        const cvIconInfo look = Look(c.pos, 72, 64, 2, 32, 30);
        const POINT image = cvFaceImageStart(look);
        const POINT area = cvFaceTextArea(look, 0);
        const POINT start = cvFaceTextStart(look, 0);
        EXPECT_EQ(image.x, c.image.x);
        EXPECT_EQ(image.y, c.image.y);
        EXPECT_EQ(area.x, c.area.x);
        EXPECT_EQ(area.y, c.area.y);
        EXPECT_EQ(start.x, c.start.x);
        EXPECT_EQ(start.y, c.start.y);
    }
}

TEST(FaceLayout, ImageThatDoesNotFitIsCentred)
{
    // 'T' with an inner height that cannot hold the image
    POINT at = cvFaceImageStart(Look('T', 72, 40, 5, 32, 32));
    // The inner height is 40 - 10 = 30, less than the image's 32, so the border is ignored and (40
    // - 32) / 2 = 4 is used.
    EXPECT_EQ(at.y, 4);
    at = cvFaceImageStart(Look('L', 40, 64, 5, 32, 32));
    EXPECT_EQ(at.x, 4);
    // odd differences truncate toward zero, also when negative
    at = cvFaceImageStart(Look('C', 31, 31, 0, 32, 32));
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

TEST(FaceLayout, RotatedAreasAndStarts)
{
    struct Case {
        int orient;
        POINT area, start;
    };
    const Case cases[] = {
        {0, {68, 30}, {2, 32}}, {900, {30, 68}, {2, 62}}, {1800, {68, 30}, {70, 62}}, {2700, {30, 68}, {70, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orient);
        const cvIconInfo look = Look('B', 72, 64, 2, 32, 30, c.orient);
        const POINT area = cvFaceTextArea(look, c.orient);
        const POINT start = cvFaceTextStart(look, 1);
        EXPECT_EQ(area.x, c.area.x);
        EXPECT_EQ(area.y, c.area.y);
        EXPECT_EQ(start.x, c.start.x);
        EXPECT_EQ(start.y, c.start.y);
        // With 0 as the second argument the start is not moved for the orientation.
        EXPECT_EQ(cvFaceTextStart(look, 0).y, 32);
    }
}

TEST(FaceLayout, NoRoomForACaption)
{
    const cvIconInfo look = Look('B', 10, 10, 5, 32, 32);
    EXPECT_EQ(cvFaceTextArea(look, 0).x, 0);
    EXPECT_EQ(cvFaceTextStart(look, 1).x, -1);
    // The inner size would be 4 - 6 = -2; it is held at 0.
    const cvIconInfo tiny = Look('O', 4, 4, 3, 32, 32);
    EXPECT_EQ(cvFaceTextArea(tiny, 0).x, 0);
    EXPECT_EQ(cvFaceTextArea(tiny, 0).y, 0);
}
