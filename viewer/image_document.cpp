// An image on one page, as large as fits.
#include "viewer/document.h"

#include <QImage>
#include <QImageReader>

namespace viewer {

namespace {

// Prints an image as a single page. OpenImage decodes the whole picture up front, so the document
// holds the pixels and drawing needs no further access to the file.
class ImageDocument : public Document {
public:
    explicit ImageDocument(QImage image) : image_(std::move(image)) {}
    int Paginate(QPainter&, const QRect&) override { return 1; }
    void DrawPage(QPainter& painter, const QRect& page, int) override
    {
        painter.drawImage(FitInto(image_.size(), page), image_);
    }

private:
    QImage image_;
};

} // namespace

std::unique_ptr<Document> OpenImage(const std::string& hostPath)
{
    QImageReader reader(QString::fromStdString(hostPath));
    // Must come before read(), which then applies the orientation stored in the file.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_unique<ImageDocument>(std::move(image));
}

} // namespace viewer
