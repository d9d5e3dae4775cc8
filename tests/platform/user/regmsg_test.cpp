/*
 * Registered names get numbers from 0xC000 up, the same for any case and different for different
 * names; a null name gets 0.
 */
#include "platform/win/messages.h"

#include <gtest/gtest.h>

TEST(RegisterWindowMessage, OneNumberPerNameWithoutCase)
{
    const UINT help = RegisterWindowMessage("commdlg_help");
    EXPECT_GE(help, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("COMMDLG_HELP"), help);
    const UINT other = RegisterWindowMessage("commdlg_other");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, help);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}
