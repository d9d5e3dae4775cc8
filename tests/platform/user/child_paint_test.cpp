// Child windows out of their parent's sight are not painted until they come
// into it (by scrolling, moving or a larger parent), with their contents
// drawn then; those in sight are painted once each, parents first.
#include "tests/platform/user/recorder.h"

#include "platform/win/gdi.h"
#include "platform/win/window_internal.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ChildPaint : public testing::Test {
protected:
    void SetUp() override
    {
        // The children paint themselves red, so a shown one can be told from
        // a blank one.
        icons.hook = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& result) {
            if (msg != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            RECT all{0, 0, 40, 30};
            FillRect(dc, &all, red);
            DeleteObject(red);
            EndPaint(h, &ps);
            result = 0;
            return true;
        };
        parent = CreateWindow(folders.name(), "Folder", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // Three rows of children down to y = 1000, most of them below the
        // client area.
        for (int i = 0; i < 60; ++i)
            kids.push_back(CreateWindow(icons.name(), "", WS_CHILD | WS_VISIBLE, (i % 3) * 50, (i / 3) * 50, 40, 30,
                                        parent, nullptr, nullptr, nullptr));
        ShowWindow(parent, SW_SHOW);
        Drain();
    }
    void TearDown() override { DestroyWindow(parent); }

    int Painted(HWND h) const { return icons.count(WM_PAINT, h); }
    std::vector<HWND> InSight() const
    {
        RECT c;
        GetClientRect(parent, &c);
        std::vector<HWND> out;
        for (HWND k : kids) {
            RECT r;
            GetWindowRect(k, &r);
            POINT p{r.left, r.top};
            ScreenToClient(parent, &p);
            if (p.y < c.bottom && p.x < c.right && p.y + 30 > 0)
                out.push_back(k);
        }
        return out;
    }

    Recorder folders{"SightFolder"};
    Recorder icons{"SightIcon"};
    HWND parent = nullptr;
    std::vector<HWND> kids;
};

TEST_F(ChildPaint, OnlyChildrenInSightArePaintedEachOnce)
{
    const std::vector<HWND> seen = InSight();
    ASSERT_GT(seen.size(), 3u);
    ASSERT_LT(seen.size(), kids.size());
    for (HWND k : kids)
        EXPECT_EQ(Painted(k), std::count(seen.begin(), seen.end(), k) ? 1 : 0);
    EXPECT_LT(folders.indexOf(WM_PAINT, parent), icons.indexOf(WM_PAINT, kids.front()));

    icons.clear();
    for (HWND k : kids)
        InvalidateRect(k, nullptr, TRUE);
    Drain();
    for (HWND k : kids)
        EXPECT_EQ(Painted(k), std::count(seen.begin(), seen.end(), k) ? 1 : 0);
}

TEST_F(ChildPaint, ChildrenComingIntoSightArePaintedThen)
{
    HWND last = kids.back();
    ASSERT_EQ(Painted(last), 0);
    // Scrolled into sight.
    ScrollWindow(parent, 0, -900, nullptr, nullptr);
    Drain();
    EXPECT_EQ(Painted(last), 1);
    QImage shown = PdWidgetFromHwnd(parent)->grab().toImage();
    POINT at{5, 5};
    MapWindowPoints(last, parent, &at, 1);
    EXPECT_EQ(QColor(shown.pixel(at.x, at.y)), QColor(255, 0, 0));

    // Moved into sight, and a larger parent showing more.
    HWND low = kids[kids.size() - 10];
    icons.clear();
    ScrollWindow(parent, 0, 900, nullptr, nullptr);
    Drain();
    EXPECT_EQ(Painted(kids.front()), 1) << "its image went when it left sight";
    MoveWindow(low, 200, 10, 40, 30, TRUE);
    Drain();
    EXPECT_EQ(Painted(low), 1);
    const int before = Painted(kids[30]);
    MoveWindow(parent, 0, 0, 300, 900, TRUE);
    Drain();
    EXPECT_EQ(Painted(kids[30]), before + 1);
}

} // namespace
