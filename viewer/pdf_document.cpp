// A PDF, each page rendered by poppler at the printer's resolution.
#include "viewer/document.h"

#include <poppler-qt6.h>

namespace viewer {

namespace {

class PdfDocument : public Document {
public:
    explicit PdfDocument(std::unique_ptr<Poppler::Document> doc) : doc_(std::move(doc)) {}
    int Paginate(QPainter&, const QRect&) override { return doc_->numPages(); }
    void DrawPage(QPainter& painter, const QRect& page, int index) override
    {
        std::unique_ptr<Poppler::Page> p = doc_->page(index);
        if (!p)
            return;
        // Rendered at the resolution that makes it fill the printable area in
        // device pixels: the printer's resolution, scaled to fit.
        const QSizeF points = p->pageSizeF();
        if (points.isEmpty())
            return;
        const QRect target = FitInto(points.toSize() * 100, page);
        const double res = target.width() * 72.0 / points.width();
        QImage image = p->renderToImage(res, res);
        if (!image.isNull())
            painter.drawImage(target, image);
    }

private:
    std::unique_ptr<Poppler::Document> doc_;
};

} // namespace

std::unique_ptr<Document> OpenPdf(const std::string& hostPath)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(hostPath));
    if (!doc || doc->isLocked() || doc->numPages() <= 0)
        return nullptr;
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::make_unique<PdfDocument>(std::move(doc));
}

} // namespace viewer
