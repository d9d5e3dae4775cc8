// Printing a text file, a PDF and a PNG through the viewer to PDF files,
// read back with poppler; and what the user is told when a document cannot
// be printed.
#include "tests/print/print_fixture.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <poppler-qt6.h>

#include <memory>

namespace {

std::unique_ptr<Poppler::Document> Load(const std::string& path)
{
    return Poppler::Document::load(QString::fromStdString(path));
}

// A page is rendered at 36 dots per inch, so an A4 sheet comes to about 298 by 421 pixels and
// Share can visit them one by one quickly. A missing page gives a null image, which Share turns
// into 0.
QImage PageImage(Poppler::Document& doc, int index)
{
    std::unique_ptr<Poppler::Page> page = doc.page(index);
    return page ? page->renderToImage(36, 36).convertToFormat(QImage::Format_RGB32) : QImage();
}

// The share of a page's pixels near a colour.
double Share(const QImage& image, QColor colour)
{
    long near = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed and the result of the comparison is added
            // as 0 or 1. Against black, (20, 20, 19) sums to 59 and counts, while (20, 20, 20)
            // sums to 60 and does not; the slack takes in blended edges.
            near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                        + std::abs(c.blue() - colour.blue()) < 60;
        }
    // A null image has no width or height, so testing it here also keeps the division away from
    // zero.
    return image.isNull() ? 0 : static_cast<double>(near) / (image.width() * image.height());
}

class PrintToFiles : public PrintDesk {
protected:
    void SetUp() override
    {
        // googletest calls just the most derived SetUp, so the base one has to be run by hand,
        // before the drives are used.
        PrintDesk::SetUp();
        std::string text = "Quarterly report\n";
        // Sixty times "wordy " makes one line of 360 characters, too long for a page's width; the
        // 120 lines after it push the text onto a second page.
        for (int i = 0; i < 60; ++i)
            text += "wordy ";
        text += "\n";
        for (int i = 0; i < 120; ++i)
            text += "line " + std::to_string(i) + "\tof the report\n";
        drives.writeFile("DOCS/NOTE.TXT", text);
        QImage red(300, 150, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QString::fromStdString(drives.hostPath("DOCS/RED.PNG")), "PNG"));
        QPdfWriter writer(QString::fromStdString(drives.hostPath("DOCS/TWO.PDF")));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), Qt::black);
        writer.newPage();
        p.drawText(100, 100, QStringLiteral("second page"));
        // Ending the painter finishes the PDF on disk, which has to happen before a test prints
        // it.
        p.end();
    }
};

TEST_F(PrintToFiles, TextPdfAndImageReachTheirPdfFiles)
{
    DesktopPrint::cvSetPrinter(cvText("Office.pdf on FILE:"));
    DesktopPrint print(parent, nullptr);
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\note.txt"), 0);
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\TWO.PDF"), 0);
    EXPECT_EQ(print.cvPrintDoc("c:\\docs\\red.png"), 0);
    // The three jobs share one output name, so the later ones get a number. The list is in name
    // order, not print order: a space sorts before a dot, which puts "Office (2).pdf" ahead of
    // "Office.pdf".
    ASSERT_EQ(Printed(), (QStringList{"Office (2).pdf", "Office (3).pdf", "Office.pdf"}));

    auto text = Load(PrintedPath("Office.pdf"));
    ASSERT_TRUE(text);
    ASSERT_GE(text->numPages(), 2);
    const QString first = text->page(0)->text(QRectF());
    EXPECT_TRUE(first.contains("Quarterly report")) << first.toStdString();
    EXPECT_TRUE(first.contains("note.txt"));
    // The long line wraps between words.
    const QString wrapped = first.mid(first.indexOf("wordy"), first.lastIndexOf("wordy") + 5 - first.indexOf("wordy"));
    // A word cut in two by the wrapping would split into fragments and bring the count below 60.
    EXPECT_EQ(wrapped.split(QRegularExpression("\\s+")).count("wordy"), 60) << wrapped.toStdString();
    EXPECT_GT(wrapped.count(u'\n'), 0) << "wrapped at all";
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of %1").arg(text->numPages())));
    EXPECT_TRUE(text->page(1)->text(QRectF()).contains("of the report"));

    auto pdf = Load(PrintedPath("Office (2).pdf"));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 2);
    // The upper half of the page was filled with black; 0.3 instead of 0.5 leaves room for margins
    // and scaling.
    EXPECT_GT(Share(PageImage(*pdf, 0), Qt::black), 0.3);
    EXPECT_LT(Share(PageImage(*pdf, 1), Qt::black), 0.05);

    auto png = Load(PrintedPath("Office (3).pdf"));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->numPages(), 1);
    EXPECT_GT(Share(PageImage(*png, 0), Qt::red), 0.2);
    EXPECT_TRUE(boxes.empty());
    DesktopPrint::cvReportUnprinted(parent);
    EXPECT_TRUE(boxes.empty()) << "nothing failed";
}

TEST_F(PrintToFiles, DefaultPrinterWithoutPrintersWritesAFileNamedAfterTheDocument)
{
    // With a real printer present the default would be that printer, and the test would put paper
    // through it.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    DesktopPrint print(parent, nullptr);
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\NOTE.TXT"), 0);
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\NOTE.TXT"), 0);
    EXPECT_EQ(Printed(), (QStringList{"NOTE (2).pdf", "NOTE.pdf"}));
}

TEST_F(PrintToFiles, DocumentsNotPrintedAreNamedInOneMessage)
{
    // The length is given because the bytes contain zeros, at which a plain C string would end: 4
    // bytes and the 7 letters of "garbage" make 11.
    drives.writeFile("DOCS/DATA.BIN", std::string("\x01\x00\x02\x00garbage", 11));
    DesktopPrint::cvSetPrinter(cvText("Office.pdf on FILE:"));
    DesktopPrint print(parent, nullptr);
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\DATA.BIN", "Binary data"), -1);
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\GONE.TXT"), -1);
    // NOTE.TXT exists and prints in the other tests, so the changed load directory is what makes
    // this job fail.
    SetLoadDir("C:\\NOWHERE");
    EXPECT_EQ(print.cvPrintDoc("C:\\DOCS\\NOTE.TXT", "Note"), -1);
    EXPECT_TRUE(Printed().isEmpty());
    EXPECT_TRUE(boxes.empty()) << "the message waits for the end of the run";
    DesktopPrint::cvReportUnprinted(parent);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Print Document");
    // The names stand in the order of failure; a job without a title is listed by its file name,
    // as GONE.TXT is.
    EXPECT_EQ(boxes[0].text, "These documents could not be printed:\n\nBinary data\nGONE.TXT\nNote");
    // Reporting empties the list, so a second call has nothing to show.
    DesktopPrint::cvReportUnprinted(parent);
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
