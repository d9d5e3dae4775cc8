// The progress bar: the share filled in the highlight colour, the rest in
// the window colour, the label only where it fits.
#include "platform/win/gdi.h"
#include "platform/win/metrics.h"
#include "setup/progcntl.h"
#include "setup/setup_ids.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/setup/setup_world.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupBar, FillsItsShareAndDrawsTheLabelOnlyWhereItFits)
{
    SetupWorld w;
    ASSERT_EQ(cvFindSetupStrings(), 0);
    cvSetupPause = 60000;  // no copy starts while the bar is looked at
    struct Seen {
        COLORREF inside, outside, centre;
        int percentage;
    };
    std::vector<Seen> seen;
    int width = 0;
    DialogDriver driver;
    driver.Then([&](HWND d) {
        HWND bar = GetDlgItem(d, IDC_PROGRESSBAR);
        RECT r;
        GetClientRect(bar, &r);
        width = r.right;
        for (int p : {0, 9, 50, 100, 1}) {
            SendMessage(bar, PC_SETPROGRESS, static_cast<WPARAM>(p), 0);
            HDC dc = GetDC(bar);
            const int filled = p * r.right / 100;
            seen.push_back({GetPixel(dc, filled > 1 ? 1 : 0, 1), GetPixel(dc, r.right - 2, 1), 0, p});
            // Any pixel of the label's row in the filled part that is not
            // the fill.
            COLORREF other = 0;
            for (int x = 0; x < filled; ++x)
                if (GetPixel(dc, x, r.bottom / 2) != GetSysColor(COLOR_HIGHLIGHT))
                    other = 1;
            seen.back().centre = other;
            ReleaseDC(bar, dc);
        }
        DialogDriver::Click(d, IDCANCEL);
    });
    EXPECT_EQ(cvProgressDlg(nullptr).Execute(), IDCANCEL);
    ASSERT_EQ(seen.size(), 5u);
    ASSERT_GT(width, 100);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(seen[0].inside, window);
    EXPECT_EQ(seen[0].centre, 0u);
    EXPECT_EQ(seen[1].inside, highlight);
    EXPECT_EQ(seen[1].outside, window);
    EXPECT_EQ(seen[1].centre, 1u);
    EXPECT_EQ(seen[2].inside, highlight);
    EXPECT_EQ(seen[2].outside, window);
    EXPECT_EQ(seen[2].centre, 1u);
    EXPECT_EQ(seen[3].outside, highlight);
    // A fill narrower than "1%" has no label.
    EXPECT_EQ(seen[4].inside, highlight);
    EXPECT_EQ(seen[4].centre, 0u);
}

}  // namespace
