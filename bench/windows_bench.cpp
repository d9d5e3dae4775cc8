// Folder windows of 2,000 and 10,000 document icons, each icon a light
// child window, against a baseline that paints the same faces in one
// window: opening until the first complete paint, selecting everything,
// a page of scrolling, the start of a drag of everything and each drag
// move, and the resident memory with 10,000 icons shown.
#include "bench/process_memory.h"
#include "core/dtmsgs.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/kindfactory.h"
#include "platform/owl/scroller.h"
#include "platform/win/user.h"
#include "windows/cvwindow.h"
#include "windows/visicon.h"
#include "bench/offscreen_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Positions are 16-bit: 10,000 icons in rows of 40 stay well inside.
constexpr int kPerRow = 40;
// The step from one icon to the next. With 40 to a row, 10,000 icons fill 250 rows, and the last
// icon stands at x 3005, y 17183, below the 16-bit limit of 32767.
constexpr POINT kSpace{77, 69};
constexpr POINT kWindowSize{1100, 800};

// Serves the window messages and Qt's events until the pending painting is done. It goes round
// twice because serving Qt's events can post new window messages. The benchmarks call it inside
// the timed part, so that painting counts towards the result.
void Settle()
{
    for (int round = 0; round < 2; ++round) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        QApplication::processEvents();
    }
}

// The default looks, the program's pictures and a main window to own the
// folder windows, once.
cvWindow* MainWindow()
{
    // The lambda runs once, on the first call, and its order matters: the global variables and
    // formats are in place before the main folder and its window are made. The window is kept
    // until the process ends.
    static cvWindow* window = [] {
        cvDiskIO::cvFileVersion = CV_FILEVERSION;
        cvBitmap::StBitmapInstance(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)));
        cvGlobal::globvariable = new cvGlobalVars;
        for (int kind = 0; kind < cvGlobalVars::formatCount; ++kind) {
            auto* format = new cvCommonIcon(nullptr, kind + 1, "", "format");
            format->StIconLookStatus(cvOwnLook, new cvIconInfo);
            cvGlobal::globvariable->SetFormats(kind, format);
        }
        cvGlobal::issysmgr = 1;
        auto* main = new cvFolderIcon(nullptr, 6, "FOLDICON", "main", cvMainFolderNumber, kSpace, cvDefaultFolderColor);
        main->StLastOpenPos(POINT{0, 0});
        main->StLastOpenSize(POINT{200, 150});
        cvGlobal::MainFolder = main;
        auto* w = new cvWindow(nullptr, const_cast<LPSTR>("main"), main);
        if (!w->Create())
            std::abort();
        Settle();
        return w;
    }();
    return window;
}

// A folder of count documents in rows, as arranging leaves them.
std::unique_ptr<cvFolderIcon> Folder(int count)
{
    // Called for its side effect: the globals must be set up before the first icon is made.
    MainWindow();
    auto folder = std::make_unique<cvFolderIcon>(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "documents",
                                                 cvFolderIcon::GtNextFolderNum(), kSpace, 0x00C0E0E0);
    folder->StLastOpenPos(POINT{20, 20});
    folder->StLastOpenSize(kWindowSize);
    // Document 41 falls in column 1 of row 1, so it goes to x 79, y 71.
    for (int i = 0; i < count; ++i)
        folder->AddFolderDetail(2 + kSpace.x * (i % kPerRow), 2 + kSpace.y * (i / kPerRow),
                                new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON",
                                                   ("document " + std::to_string(i)).c_str(), i, "TEXT", "MAIN"));
    return folder;
}

// Changes only the icon objects and redraws nothing; a sheet shows the new modes at its next
// Repaint.
void SetAllModes(cvFolderIcon& folder, int mode)
{
    for (int i = 0; i < folder.GtNumFldrDtls(); ++i)
        folder.GtDetailIcon(i)->StIconDisplayMode(mode);
}

// ---- the baseline: every face painted by one window ----

class FaceSheet : public TWindow {
public:
    // The folder is borrowed, not owned. Paint reads it whenever the sheet is drawn, so it has to
    // outlive the sheet.
    FaceSheet(TWindow* parent, cvFolderIcon* folder) : TWindow(parent, "sheet"), folder(folder)
    {
        Attr.Style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL;
        Attr.X = Attr.Y = 20;
        Attr.W = kWindowSize.x;
        Attr.H = kWindowSize.y;
        // The parent is not to create this window by itself; the benchmarks call Create at the
        // moment they want to measure.
        DisableAutoCreate();
        // Scroll units of one pixel, so that Paint can add XPos and YPos to pixel coordinates as
        // they are. The ranges stay 0 until SetupWindow knows the icons.
        Scroller = new TScroller(this, 1, 1, 0, 0);
        Scroller->AutoMode = FALSE;
    }
    LPSTR GetClassName() override
    {
        // Static, because the caller uses the pointer after the return, and an array, because
        // LPSTR points to writable characters.
        static char name[] = "FaceSheet";
        return name;
    }
    void SetupWindow() override
    {
        TWindow::SetupWindow();
        int bottom = 0;
        // The vertical range ends 64 pixels below the top of the lowest icon: 17183 + 64 = 17247
        // for 10,000 documents. An empty folder leaves it at 0.
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
            bottom = std::max<int>(bottom, folder->GtFolderDetail(i)->y + 64);
        Scroller->SetRange(0, bottom);
    }
    void Paint(HDC dc, PAINTSTRUCT& ps) override
    {
        RECT damaged = ps.rcPaint;
        // The damaged area arrives in window coordinates, while the icons have folder coordinates;
        // adding the scroll position makes them comparable. Scrolled down by 690, damage from 0 to
        // 100 covers 690 to 790 in the folder and so meets row 10, which starts at 692.
        OffsetRect(&damaged, static_cast<int>(Scroller->XPos), static_cast<int>(Scroller->YPos));
        HBRUSH brush = CreateSolidBrush(folder->GtFolderColor());
        FillRect(dc, &damaged, brush);
        POINT origin{};
        // The origin the DC comes with is kept, so that icon positions are added to it and do not
        // replace it.
        GetViewportOrgEx(dc, &origin);
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i) {
            cvFolderDetails* d = folder->GtFolderDetail(i);
            const POINT box = cvBoxOf(*d->object);
            // Skips hidden icons and those wholly outside the damage. An icon that just touches
            // its edge is still painted.
            if (d->object->IsIconHidden() || d->x > damaged.right || d->x + box.x < damaged.left ||
                d->y > damaged.bottom || d->y + box.y < damaged.top)
                continue;
            // The cell and the icon are drawn from 0,0, so the origin is moved to the icon's place
            // first.
            SetViewportOrgEx(dc, origin.x + d->x, origin.y + d->y, nullptr);
            RECT cell{0, 0, box.x, box.y};
            FillRect(dc, &cell, brush);
            d->object->DisplayTheIcon(dc, nullptr);
        }
        // The caller gets the DC back with its own origin. The brush is made anew for each paint
        // and must be deleted, or GDI objects would pile up over the run.
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        DeleteObject(brush);
    }
    // Settle makes the paint happen before this returns, so a timed call includes the drawing and
    // not just the request.
    void Repaint()
    {
        InvalidateRect(HWindow, nullptr, TRUE);
        Settle();
    }
    cvFolderIcon* folder;
};

// ---- opening ----

void BM_OpenFolderWindow(benchmark::State& state)
{
    // The documents are made once, before the loop, so that only the window and its painting are
    // timed.
    auto folder = Folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* w = new cvWindow(MainWindow(), const_cast<LPSTR>("documents"), folder.get());
        w->Create();
        Settle();
        state.PauseTiming();
        delete w;
        // The messages the deletion leaves behind are served while the clock is stopped; otherwise
        // the next pass would pay for them.
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFolderWindow)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same steps as BM_OpenFolderWindow with one FaceSheet in place of the folder window, so the
// two times can be set side by side.
void BM_OpenBaseline(benchmark::State& state)
{
    auto folder = Folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* w = new FaceSheet(MainWindow(), folder.get());
        w->Create();
        Settle();
        state.PauseTiming();
        delete w;
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBaseline)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- with 10,000 icons shown ----

struct Shown {
    explicit Shown(int count) : folder(Folder(count))
    {
        window = new cvWindow(MainWindow(), const_cast<LPSTR>("documents"), folder.get());
        window->Create();
        Settle();
    }
    // The window is deleted here, before the members are destroyed, so it is gone by the time its
    // folder is freed.
    ~Shown()
    {
        delete window;
        Settle();
    }
    void SelectAll()
    {
        // The rectangle takes in all the positions Folder hands out, which run up to x 3005 and y
        // 17183.
        window->SelectInRectangle(RECT{-32000, -32000, 32000, 32000}, 1);
        Settle();
    }
    std::unique_ptr<cvFolderIcon> folder;
    cvWindow* window;
};

// The counterpart of Shown for the baseline, with the same order at the end: first the sheet, then
// the folder it reads.
struct ShownBaseline {
    explicit ShownBaseline(int count) : folder(Folder(count))
    {
        sheet = new FaceSheet(MainWindow(), folder.get());
        sheet->Create();
        Settle();
    }
    ~ShownBaseline()
    {
        delete sheet;
        Settle();
    }
    std::unique_ptr<cvFolderIcon> folder;
    FaceSheet* sheet;
};

void BM_SelectAll(benchmark::State& state)
{
    Shown shown(10000);
    for (auto _ : state) {
        shown.SelectAll();
        state.PauseTiming();
        // Guards the figure: a pass that selected fewer than all the icons would look faster than
        // it is.
        if (shown.window->GtNumSelDtls() != 10000) {
            state.SkipWithError("not everything selected");
            break;
        }
        // The selection is undone off the clock, so that the next pass starts afresh.
        shown.window->DeselectAnIcon(nullptr, 1);
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_SelectAllBaseline(benchmark::State& state)
{
    ShownBaseline shown(10000);
    for (auto _ : state) {
        // Selecting everything in the baseline means changing the mode of all the icons and
        // painting the sheet once.
        SetAllModes(*shown.folder, cvModeSelected);
        shown.sheet->Repaint();
        state.PauseTiming();
        SetAllModes(*shown.folder, cvModeNormal);
        shown.sheet->Repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllBaseline)->Unit(benchmark::kMillisecond);

// Needs nothing of W but HWindow, so it serves the folder window and the sheet alike. Directions
// alternate, so a long run swings between two places and does not come to rest at the end of the
// range, where nothing would be left to scroll.
template <typename W>
void PageScrolling(benchmark::State& state, W* window)
{
    bool down = true;
    for (auto _ : state) {
        SendMessage(window->HWindow, WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
        SendMessage(window->HWindow, WM_VSCROLL, SB_ENDSCROLL, 0);
        Settle();
        down = !down;
    }
}

void BM_PageScroll(benchmark::State& state)
{
    Shown shown(10000);
    PageScrolling(state, shown.window);
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

void BM_PageScrollBaseline(benchmark::State& state)
{
    ShownBaseline shown(10000);
    PageScrolling(state, shown.sheet);
}
BENCHMARK(BM_PageScrollBaseline)->Unit(benchmark::kMillisecond);

// The button goes down on the first icon with everything selected.
void PressOnFirstIcon(Shown& shown)
{
    // The press goes to the icon's own child window, so its coordinates count from the icon's
    // corner; the moves that follow go to the folder window.
    cvVisibleIcon* first = shown.window->IconOf(shown.folder->GtDetailIcon(0));
    SendMessage(first->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
}

// Sends no button-up message; the window's own methods take the drag down and the capture is
// released. BM_DragStart relies on the selection being restored here for its next pass.
void EndDrag(Shown& shown)
{
    shown.window->RestoreSelections();
    shown.window->EndTheDrop();
    ReleaseCapture();
    Settle();
}

void BM_DragStart(benchmark::State& state)
{
    Shown shown(10000);
    shown.SelectAll();
    for (auto _ : state) {
        state.PauseTiming();
        PressOnFirstIcon(shown);
        state.ResumeTiming();
        // The first move after the press is what starts the drag, so the clock runs from here
        // until the painting has settled.
        SendMessage(shown.window->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40));
        Settle();
        state.PauseTiming();
        if (!shown.window->GtMovingImage()) {
            state.SkipWithError("no drag started");
            break;
        }
        EndDrag(shown);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragStart)->Unit(benchmark::kMillisecond);

void BM_DragStartBaseline(benchmark::State& state)
{
    ShownBaseline shown(10000);
    SetAllModes(*shown.folder, cvModeSelected);
    for (auto _ : state) {
        // The baseline's drag start hides all the icons and repaints; the way back to selected is
        // not timed.
        SetAllModes(*shown.folder, cvModeDragHidden);
        shown.sheet->Repaint();
        state.PauseTiming();
        SetAllModes(*shown.folder, cvModeSelected);
        shown.sheet->Repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragStartBaseline)->Unit(benchmark::kMillisecond);

void BM_DragMove(benchmark::State& state)
{
    Shown shown(10000);
    // Selecting, pressing and the first move come before the loop, so that only moves within a
    // running drag are measured.
    shown.SelectAll();
    PressOnFirstIcon(shown);
    SendMessage(shown.window->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40));
    Settle();
    int x = 40;
    for (auto _ : state) {
        // One pixel a move: slow enough that the outline is drawn each time.
        x = x == 40 ? 41 : 40;
        // The drag began at x 40, so the first pass goes to 41 and the next back to 40; no move
        // repeats the position before it.
        SendMessage(shown.window->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 40));
        Settle();
    }
    EndDrag(shown);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

void BM_DragMoveBaseline(benchmark::State& state)
{
    ShownBaseline shown(10000);
    RECT outline{10, 10, 1000, 700};
    HWND h = shown.sheet->HWindow;
    HDC dc = GetDC(h);
    // DrawFocusRect inverts pixels, so drawing the same rectangle again erases it. This first
    // outline gives the loop one to erase; each pass then removes the old outline, shifts it
    // between left 10 and 11 and draws it anew.
    DrawFocusRect(dc, &outline);
    ReleaseDC(h, dc);
    for (auto _ : state) {
        dc = GetDC(h);
        DrawFocusRect(dc, &outline);
        OffsetRect(&outline, outline.left == 10 ? 1 : -1, 0);
        DrawFocusRect(dc, &outline);
        ReleaseDC(h, dc);
        Settle();
    }
}
BENCHMARK(BM_DragMoveBaseline)->Unit(benchmark::kMillisecond);

// ---- memory ----

// Resident memory of the whole process with 10,000 icons shown, and what
// the shown window (objects included) added to it, in megabytes.
template <typename Showing>
void ShownMemory(benchmark::State& state)
{
    for (auto _ : state) {
        // Makes the main window and the shared setup before the first reading, so that they do not
        // count as growth.
        MainWindow();
        const long before = StatusKilobytes("VmRSS");
        Showing shown(10000);
        const long after = StatusKilobytes("VmRSS");
        // The readings are in kilobytes: 102400 before and 153600 after give 150 MB in all and 50
        // MB of growth. The second is taken while the window is still shown.
        state.counters["rss_mb"] = static_cast<double>(after) / 1024.0;
        state.counters["growth_mb"] = static_cast<double>(after - before) / 1024.0;
        // Manual timing wants a time for the pass, so a fixed one is given; the counters are the
        // result here.
        state.SetIterationTime(0.001);
    }
}
void BM_MemoryShown(benchmark::State& state) { ShownMemory<Shown>(state); }
void BM_MemoryShownBaseline(benchmark::State& state) { ShownMemory<ShownBaseline>(state); }
// One pass is enough, since the counters are assigned and not added up, and a further pass would
// overwrite them.
BENCHMARK(BM_MemoryShown)->Iterations(1)->UseManualTime();
BENCHMARK(BM_MemoryShownBaseline)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
