#include "viewer/print_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdlib>

namespace viewer {

namespace {

// PDF files are drawn at this resolution; printers at theirs, up to the
// highest, which bounds the pages' images.
constexpr int kPdfResolution = 300;
constexpr int kHighestResolution = 600;

QString PrintFolder()
{
    const char* set = std::getenv("PAPERDESK_PRINT_DIR");
    if (set && set[0] == '/')
        return QString::fromLocal8Bit(set);
    return QDir::homePath() + QStringLiteral("/PDF");
}

// A name safe as a file name: no directories, no control characters.
QString FileName(QString name)
{
    name = QFileInfo(name.replace(u'\\', u'/')).fileName();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c == u'/')
            c = u'_';
    if (name.startsWith(u'.'))
        name.prepend(u'_');
    return name.isEmpty() ? QStringLiteral("document") : name;
}

// `name` in the print folder, with " (2)", " (3)" ... before ".pdf" when it
// is taken.
QString FreePdfName(const QString& name)
{
    QString base = FileName(name);
    if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        base.chop(4);
    const QString folder = PrintFolder();
    QString path = folder + u'/' + base + QStringLiteral(".pdf");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + u'/' + base + QStringLiteral(" (%1).pdf").arg(n);
    return path;
}

bool ToPdfFile(const Destination& where)
{
    if (!where.defaultPrinter && where.device.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return true;
    if (QPrinterInfo::availablePrinters().isEmpty())
        return true;
    return where.defaultPrinter && QPrinterInfo::defaultPrinter().isNull();
}

bool DrawPages(Document& document, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(QPoint(0, 0), page.size());
    const int pages = document.Paginate(painter, area);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        document.DrawPage(painter, area, i);
    }
    return painter.end();
}

// The PDF file a print to `where` makes, empty when it goes to a printer.
QString PdfFileFor(const Destination& where, const QString& title)
{
    if (!ToPdfFile(where))
        return {};
    if (!where.defaultPrinter && where.device.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return FreePdfName(where.device);
    // The document's name without its extension.
    const qsizetype dot = title.lastIndexOf(u'.');
    return FreePdfName(dot > 0 ? title.left(dot) : title);
}

} // namespace

bool Print(Document& document, const Destination& where, const QString& title)
{
    const QString pdf = PdfFileFor(where, title);
    if (pdf.isEmpty()) {
        const QPrinterInfo info = where.defaultPrinter ? QPrinterInfo::defaultPrinter()
                                                       : QPrinterInfo::printerInfo(where.device);
        if (info.isNull())
            return false;
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setResolution(std::min(printer.resolution(), kHighestResolution));
        printer.setDocName(title);
        return DrawPages(document, printer);
    }
    if (!QDir().mkpath(QFileInfo(pdf).absolutePath()))
        return false;
    // Written under a name of its own and renamed when complete, so that no
    // half-written file carries the final name.
    const QString part = pdf + QStringLiteral(".part");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(part);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(kPdfResolution);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Paperdesk viewer"));
    if (!DrawPages(document, printer) || !QFile::rename(part, pdf)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace viewer
