// The rights test on a rights bit string.
#include "core/resetstate.h"
#include "core/dtglob.h"
#include "dms/cvserv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Rights : public ::testing::Test {
protected:
    Rights()
    {
        PdResetDesktopState();
        cvServices::CurrentDataset.StTextStr("MAIN");
    }
    ~Rights() override
    {
        PdResetDesktopState();
    }
};

TEST_F(Rights, BitOfEachRight)
{
    std::string bits(20, '\xFF');
    bits[7] = '\x7F';
    struct Case {
        int right;
        BOOL granted;
    };
    const Case cases[] = {{57, FALSE}, {58, TRUE}, {56, TRUE}, {1, TRUE}, {160, TRUE},
                          {161, FALSE}, {0, FALSE}, {-1, FALSE}, {-9, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(cvGlobal::DoIHaveAccess(c.right, bits.data(), 20), c.granted) << c.right;

    // A string of 12 bytes holds rights 1 to 96 only.
    const std::string twelve(12, '\xFF');
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(96, twelve.data(), 12));
    for (int right : {97, 100, 114, 120, 130})
        EXPECT_FALSE(cvGlobal::DoIHaveAccess(right, twelve.data(), 12)) << right;
}

TEST_F(Rights, CurrentUser)
{
    // No rights at all: the empty text.
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(2));
    cvGlobal::groupaccess.StTextStr("\x40");  // right 2 only
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(2));
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(1));
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(9));

    // A system manager has every right, but a given string is still tested.
    cvGlobal::issysmgr = 1;
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(1));
    EXPECT_TRUE(cvGlobal::DoIHaveAccess(-5));
    const char none[2] = {0, 0};
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(1, none, 2));
}

TEST_F(Rights, AllDatasetsViewGrantsAllButOne)
{
    cvServices::CurrentDataset.StTextStr("***");
    for (int right : {-1, 0, 1, 62, 64, 130})
        EXPECT_TRUE(cvGlobal::DoIHaveAccess(right)) << right;
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(63));
    cvServices::CurrentDataset.StTextStr("***X");
    EXPECT_FALSE(cvGlobal::DoIHaveAccess(1));
}

}  // namespace
