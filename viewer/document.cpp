/*
 * Finds out what kind of document a host file is and hands it to the opener for that kind, whose
 * null result is passed on without trying another kind. FitInto is the shared arithmetic for
 * placing a picture on a page.
 */
#include "viewer/document.h"

#include <QImageReader>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace viewer {

namespace {

// The first bytes of a file; false when it cannot be read.
bool Head(const std::string& path, std::string& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.resize(8192);
    const std::size_t n = std::fread(out.data(), 1, out.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    out.resize(n);
    return !failed;
}

} // namespace

QRect FitInto(const QSize& image, const QRect& area)
{
    if (image.isEmpty() || area.isEmpty())
        return {};
    // An image of 200 x 100 in an area of 100 x 100 becomes 100 x 50, placed 25 below the top.
    const QSize fitted = image.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

std::unique_ptr<Document> Document::Open(const std::string& hostPath, const QString& title)
{
    struct stat st;
    std::string head;
    // The file type is checked before Head opens the file, as opening a pipe could block.
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !Head(hostPath, head))
        return nullptr;
    if (head.compare(0, 5, "%PDF-") == 0)
        return OpenPdf(hostPath);
    // Comes before the zero-byte test, since image files commonly contain zero bytes.
    if (!QImageReader::imageFormat(QString::fromStdString(hostPath)).isEmpty())
        return OpenImage(hostPath);
    if (head.find('\0') != std::string::npos)
        return nullptr;
    return OpenText(hostPath, title);
}

} // namespace viewer
