// A document the viewer can print: plain text, PDF, or an image Qt reads.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>

#include <memory>
#include <string>

namespace viewer {

class Document {
public:
    virtual ~Document() = default;

    // Opens the host file: a PDF by its signature, an image Qt can read, or
    // text (no zero byte in its first 8 KB). Null when it is not a readable
    // regular file or none of these. `title` names it in page headers.
    static std::unique_ptr<Document> Open(const std::string& hostPath, const QString& title);

    // Lays the document out for pages of this size in the painter's device
    // pixels; the number of pages.
    virtual int Paginate(QPainter& painter, const QRect& page) = 0;
    // Draws page `index` (from 0) of the last layout, at the device's
    // resolution.
    virtual void DrawPage(QPainter& painter, const QRect& page, int index) = 0;
};

std::unique_ptr<Document> OpenText(const std::string& hostPath, const QString& title);
std::unique_ptr<Document> OpenPdf(const std::string& hostPath);
std::unique_ptr<Document> OpenImage(const std::string& hostPath);

// `image` scaled to fit `area`, keeping its proportions, centred.
QRect FitInto(const QSize& image, const QRect& area);

} // namespace viewer
