// Printing to a PDF file through the desktop's print path (the viewer library
// loaded by DesktopPrint, its window and messages): a 100-page PDF and a 1 MB
// text file, in pages per second, beside baselines that draw the same pages
// straight into a PDF (poppler's pages at the same resolution, the same text
// in the same font) in the same run.
#include "dialogs/dtprint.h"
#include "core/dtstring.h"
#include "platform/win/dosdrives.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "platform/win/user.h"
#include "bench/offscreen_main.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kPdfPages = 100;
constexpr int kResolution = 300;

// The scratch world the print benchmarks share: a temporary root holding drive C:, the two
// documents to print and the folder the output lands in. The constructor's order matters, since
// the drives must be mapped before a C: or V: path is used, and c/docs must exist before files are
// written below c.
struct Desk {
    std::string root, prints;
    HWND parent = nullptr;

    Desk()
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char dir[] = "/tmp/print_bench_XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        root = dir;
        prints = root + "/prints";
        // Drives are numbered from A as 1, so 3 is C: and 22 is V:. C:\DOCS\REPORT.PDF therefore
        // stands for c/docs/report.pdf under the root.
        PdMapDrive(3, (root + "/c").c_str());
        PdMapDrive(22, PD_BIN_DIR);
        setenv("PAPERDESK_PRINT_DIR", prints.c_str(), 1);
        char windows[144];
        GetWindowsDirectory(windows, sizeof windows);
        // LoadDir points at V:, the drive just mapped to PD_BIN_DIR.
        WritePrivateProfileString("SCCVIEWER59", "LoadDir", "V:\\", "SCC.INI");
        QDir().mkpath(QString::fromStdString(root + "/c/docs"));
        // The string file is copied onto the mapped drive so that the next call can open it by a
        // DOS path.
        std::ifstream ctx(PD_BIN_DIR "/CVDSKTOP.CTX", std::ios::binary);
        std::ofstream(root + "/c/CVDSKTOP.CTX", std::ios::binary) << ctx.rdbuf();
        cvStrings().cvInitStrings("C:\\CVDSKTOP.CTX", nullptr);
        parent = CreateWindow("STATIC", "Desk", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        MakePdf(root + "/c/docs/report.pdf");
        MakeText(root + "/c/docs/ledger.txt");
        // This name must stay in step with PrintThroughDesktop, which counts the pages of
        // bench.pdf in the prints folder.
        DesktopPrint::cvSetPrinter(cvText("bench.pdf"));
    }

    static void MakePdf(const std::string& path)
    {
        QPdfWriter writer(QString::fromStdString(path));
        QPainter p(&writer);
        for (int i = 0; i < kPdfPages; ++i) {
            // A new writer already stands on its first page, so a break is needed only between
            // pages: 99 breaks give 100 pages.
            if (i)
                writer.newPage();
            p.fillRect(QRect(500, 500, writer.width() / 2, writer.height() / 8), QColor(40, 80, 160));
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
            for (int line = 0; line < 45; ++line)
                p.drawText(500, 2500 + line * 280, QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog").arg(i + 1).arg(line));
        }
    }

    static void MakeText(const std::string& path)
    {
        std::ofstream out(path);
        std::size_t size = 0;
        // The size is tested before a line is added, so the file ends with the whole line that
        // reaches 1,048,576 bytes.
        for (int n = 0; size < (1u << 20); ++n) {
            std::string line = "Entry " + std::to_string(n) + "\tdebit 1234.56\tcredit 789.01\tbalance carried forward\n";
            out << line;
            size += line.size();
        }
    }

    // Removes the prints folder itself with all it holds, so the pages have to be counted first.
    void Clean() const { QDir(QString::fromStdString(prints)).removeRecursively(); }
};

Desk& TheDesk()
{
    // Built on the first call, which the benchmarks make while the QApplication of
    // RunOffscreenBenchmarks is alive. A global object would be built before main, when Qt could
    // not yet draw the text of the PDF.
    static Desk desk;
    return desk;
}

int PagesOf(const std::string& path)
{
    auto doc = Poppler::Document::load(QString::fromStdString(path));
    // A file that will not load counts as 0 pages, so it lowers the reported rate and does not
    // stop the run.
    return doc ? doc->numPages() : 0;
}

void PrintThroughDesktop(benchmark::State& state, const char* dosPath)
{
    // Fetched ahead of the loop, so that making the documents is not timed.
    Desk& desk = TheDesk();
    long pages = 0;
    for (auto _ : state) {
        DesktopPrint print(desk.parent, nullptr);
        if (print.cvPrintDoc(dosPath) != 0) {
            state.SkipWithError("not printed");
            break;
        }
        // Only the printing is measured; counting the pages and deleting the output happen with
        // the clock stopped.
        state.PauseTiming();
        pages += PagesOf(desk.prints + "/bench.pdf");
        desk.Clean();
        state.ResumeTiming();
    }
    // kIsRate divides the total by the elapsed time, which is wall time under UseRealTime: 300
    // pages in 6 seconds show as 50.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

void BM_DesktopPrintPdf(benchmark::State& state) { PrintThroughDesktop(state, "C:\\DOCS\\REPORT.PDF"); }
BENCHMARK(BM_DesktopPrintPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DesktopPrintText(benchmark::State& state) { PrintThroughDesktop(state, "C:\\DOCS\\LEDGER.TXT"); }
BENCHMARK(BM_DesktopPrintText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QPrinter* PdfPrinter(const std::string& path)
{
    // The caller owns the printer. The resolution has to be set before a painter opens on it,
    // because the painter takes its coordinates from it.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(kResolution);
    return printer;
}

// Poppler's pages rendered to fill the page at the same resolution, drawn
// into a PDF: what printing a PDF cannot avoid.
void BM_BaselinePopplerToPdf(benchmark::State& state)
{
    Desk& desk = TheDesk();
    long pages = 0;
    for (auto _ : state) {
        // Loading is inside the loop and so part of the measured time.
        auto doc = Poppler::Document::load(QString::fromStdString(desk.root + "/c/docs/report.pdf"));
        std::unique_ptr<QPrinter> printer(PdfPrinter(desk.root + "/baseline.pdf"));
        QPainter painter(printer.get());
        const QRect page = printer->pageLayout().paintRectPixels(kResolution);
        for (int i = 0; i < doc->numPages(); ++i) {
            if (i)
                printer->newPage();
            auto p = doc->page(i);
            const QSizeF pts = p->pageSizeF();
            // The page is fitted into the printable area with its shape kept, and the resolution
            // is worked back from the fitted width at 72 points to the inch. A page of 595 by 842
            // points in an area of 2400 by 3300 pixels becomes 2331 by 3300, rendered at about 282
            // dpi.
            const QSize fitted = pts.toSize().scaled(page.size(), Qt::KeepAspectRatio);
            const double res = fitted.width() * 72.0 / pts.width();
            painter.drawImage(QRect(QPoint(0, 0), fitted), p->renderToImage(res, res));
            ++pages;
        }
        painter.end();
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BaselinePopplerToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same text in the same font and page size drawn line by line into a PDF.
void BM_BaselineTextToPdf(benchmark::State& state)
{
    Desk& desk = TheDesk();
    std::ifstream in(desk.root + "/c/docs/ledger.txt");
    std::stringstream all;
    all << in.rdbuf();
    // Reading and splitting stay outside the loop. The text ends in a newline, so the list ends in
    // an empty string that takes up a row too.
    const QStringList lines = QString::fromStdString(all.str()).split(u'\n');
    long pages = 0;
    for (auto _ : state) {
        std::unique_ptr<QPrinter> printer(PdfPrinter(desk.root + "/baseline.pdf"));
        QPainter painter(printer.get());
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSizeF(10);
        painter.setFont(font);
        // Measured against the printer, so that line heights come out in its pixels and not in
        // those of the screen.
        const QFontMetrics fm(painter.font(), painter.device());
        const QRect page = printer->pageLayout().paintRectPixels(kResolution);
        // Two line heights are left free at the top, which is why drawing starts at y + 2. With a
        // height of 3300 and a spacing of 50 there are 64 rows, the last from 3250 to 3300.
        const int rows = (page.height() - 2 * fm.lineSpacing()) / fm.lineSpacing();
        int y = 0;
        for (const QString& line : lines) {
            // A page is counted when it is left and the last one after the loop: 130 lines at 64
            // rows make 3 pages.
            if (y == rows) {
                printer->newPage();
                ++pages;
                y = 0;
            }
            painter.drawText(0, (y + 2) * fm.lineSpacing() + fm.ascent(), QString(line).replace(u'\t', QStringLiteral("        ")));
            ++y;
        }
        ++pages;
        painter.end();
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BaselineTextToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int result = RunOffscreenBenchmarks(argc, argv);
    TheDesk().Clean();
    // The documents and baseline.pdf lie in the root, outside the prints folder, so Clean does not
    // reach them.
    QDir(QString::fromStdString(TheDesk().root)).removeRecursively();
    return result;
}
