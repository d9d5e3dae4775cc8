#include "cvint/text_extract.h"

#include <poppler-qt6.h>

#include <QFile>

#include <memory>

namespace cvstore {

namespace {

std::string pdfText(const QString& path, std::size_t maxBytes)
{
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked())
        return {};
    std::string out;
    for (int i = 0; i < doc->numPages() && out.size() < maxBytes; ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page)
            continue;
        out += page->text(QRectF()).toStdString();
        out += '\n';
    }
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    return out;
}

}  // namespace

std::string extractText(const std::string& path, std::size_t maxBytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.peek(5);
    if (head == "%PDF-") {
        file.close();
        return pdfText(QString::fromStdString(path), maxBytes);
    }
    const QByteArray bytes = file.read(static_cast<qint64>(maxBytes));
    // A NUL among the first bytes marks a binary file.
    if (bytes.left(4096).contains('\0'))
        return {};
    return QString::fromUtf8(bytes).toStdString();
}

}  // namespace cvstore
