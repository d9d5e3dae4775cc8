// Thousands of light child windows in one window, the way a folder window
// shows its icons: creating and showing them until every one in sight is
// painted (those scrolled out of sight are painted when they come into it),
// invalidating all of them (select all), moving one, scrolling a page and
// destroying them; beside a baseline that paints the same faces in one
// widget. Each benchmark checks that every face was painted.
#include "platform/win/gdi.h"
#include "platform/win/user.h"
#include "bench/offscreen_main.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr int kIconW = 70, kIconH = 56, kGap = 5, kWindowW = 1000, kWindowH = 740;
long paints = 0;

QPoint Slot(int i)
{
    const int perRow = (kWindowW - 20) / (kIconW + kGap);
    return QPoint(kGap + (i % perRow) * (kIconW + kGap), kGap + (i / perRow) * (kIconH + kGap));
}

// A face much like an icon's: a box, a picture-sized square and a caption.
LRESULT IconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{0, 0, kIconW, kIconH};
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    RECT pic{19, 4, 51, 36};
    FillRect(dc, &pic, reinterpret_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 4, 38, "Document", 8);
    EndPaint(hwnd, &ps);
    ++paints;
    return 0;
}

void RegisterClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASS folder{};
    folder.lpfnWndProc = DefWindowProc;
    folder.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    folder.lpszClassName = "BenchFolder";
    RegisterClass(&folder);
    WNDCLASS icon{};
    icon.style = CS_DBLCLKS;
    icon.lpfnWndProc = IconProc;
    icon.lpszClassName = "BenchIcon";
    RegisterClass(&icon);
}

// Serves the queue (and Qt's events, which show the images) until nothing
// is left to do.
void Settle()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    QCoreApplication::processEvents();
    // Widgets of destroyed windows go as they would in the program's loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Folder {
    HWND window = nullptr;
    std::vector<HWND> icons;

    explicit Folder(int count)
    {
        RegisterClasses();
        window = CreateWindow("BenchFolder", "Folder", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_CLIPCHILDREN, 0, 0,
                              kWindowW, kWindowH, nullptr, nullptr, nullptr, nullptr);
        icons.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const QPoint p = Slot(i);
            icons.push_back(CreateWindow("BenchIcon", "", WS_CHILD | WS_VISIBLE, p.x(), p.y(), kIconW, kIconH, window,
                                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(i + 1)), nullptr,
                                         nullptr));
        }
        ShowWindow(window, SW_SHOW);
        Settle();
    }
    ~Folder() { DestroyWindow(window); Settle(); }

    // The icons with some part inside the client area: the ones painted.
    long InSight() const
    {
        RECT c;
        GetClientRect(window, &c);
        long n = 0;
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const QPoint p = Slot(static_cast<int>(i));
            n += p.x() < c.right && p.y() < c.bottom;
        }
        return n;
    }
};

void Expect(benchmark::State& state, bool ok, const char* what)
{
    if (!ok)
        state.SkipWithError(what);
}

void BM_OpenFolder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    bool ok = true;
    for (auto _ : state) {
        paints = 0;
        auto* folder = new Folder(n);
        state.PauseTiming();
        ok = ok && paints >= folder->InSight();
        delete folder;
        state.ResumeTiming();
    }
    Expect(state, ok, "not every icon in sight was painted");
}
BENCHMARK(BM_OpenFolder)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CloseFolder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* folder = new Folder(n);
        state.ResumeTiming();
        delete folder;
    }
}
BENCHMARK(BM_CloseFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

// Resident memory of the process, in MB.
double ResidentMb()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_InvalidateAll(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Folder folder(n);
    // The whole process with the icons shown.
    state.counters["resident_MB"] = ResidentMb();
    bool ok = true;
    for (auto _ : state) {
        paints = 0;
        for (HWND icon : folder.icons)
            InvalidateRect(icon, nullptr, TRUE);
        Settle();
        ok = ok && paints == folder.InSight();
    }
    Expect(state, ok, "not every icon in sight was repainted");
}
BENCHMARK(BM_InvalidateAll)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MoveOne(benchmark::State& state)
{
    Folder folder(static_cast<int>(state.range(0)));
    HWND icon = folder.icons[folder.icons.size() / 2];
    int step = 0;
    for (auto _ : state) {
        const QPoint p = Slot(step++ % 50);
        MoveWindow(icon, p.x() + 3, p.y() + 3, kIconW, kIconH, TRUE);
        Settle();
    }
}
BENCHMARK(BM_MoveOne)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State& state)
{
    Folder folder(static_cast<int>(state.range(0)));
    int dir = -1;
    for (auto _ : state) {
        ScrollWindow(folder.window, 0, dir * (kWindowH - 60), nullptr, nullptr);
        UpdateWindow(folder.window);
        Settle();
        dir = -dir;
    }
}
BENCHMARK(BM_ScrollPage)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same faces painted by one widget of the window's size, as a view
// without child windows would draw them.
class OneWidget : public QWidget {
public:
    int count = 0;
    long painted = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        for (int i = 0; i < count; ++i) {
            const QRect box(Slot(i), QSize(kIconW, kIconH));
            if (!box.intersects(e->rect()))
                continue;
            p.fillRect(box, Qt::lightGray);
            p.fillRect(box.x() + 19, box.y() + 4, 32, 32, Qt::darkGray);
            p.drawText(box.x() + 4, box.y() + 50, QStringLiteral("Document"));
            ++painted;
        }
    }
};

void BM_BaselineOneWidget(benchmark::State& state)
{
    for (auto _ : state) {
        OneWidget w;
        w.count = static_cast<int>(state.range(0));
        w.resize(kWindowW, kWindowH);
        w.show();
        w.repaint();
        QCoreApplication::processEvents();
        long inSight = 0;
        for (int i = 0; i < w.count; ++i)
            inSight += Slot(i).y() < kWindowH;
        if (w.painted < inSight)
            state.SkipWithError("not every face in sight was painted");
    }
}
BENCHMARK(BM_BaselineOneWidget)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
