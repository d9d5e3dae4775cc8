#include "cvint/text_extract.h"

#include "cvint/file_copy.h"

#include "platform/win/gdi_internal.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace cvstore {

namespace {

// Cuts at most to limit bytes, never inside a UTF-8 character.
void cut(ExtractedText& out, std::size_t limit)
{
    if (!limit || out.text.size() <= limit)
        return;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(out.text[end]) & 0xC0) == 0x80)
        --end;
    out.text.resize(end);
    out.cut = true;
}

ExtractedText pdfText(const QByteArray& bytes, std::size_t limit)
{
    // Poppler's global state is not safe to share between threads, and the
    // DMS reads texts on more than one.
    static std::mutex poppler;
    const std::lock_guard lock(poppler);
    ExtractedText out;
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
    if (!doc || doc->isLocked())
        return out;
    for (int i = 0; i < doc->numPages(); ++i) {
        if (limit && out.text.size() > limit)
            break;
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page)
            continue;
        out.text += page->text(QRectF()).toStdString();
        out.text += '\n';
    }
    cut(out, limit);
    return out;
}

std::string plainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Older documents are often in the ANSI code page rather than UTF-8.
    if (utf8.hasError())
        text = PdAnsiToQString(bytes.constData(), static_cast<int>(bytes.size()));
    return text.toStdString();
}

// bytes: the whole file, or for a text at least one more than the limit.
ExtractedText textOf(const QByteArray& bytes, std::size_t limit)
{
    if (bytes.startsWith("%PDF-"))
        return pdfText(bytes, limit);
    // A NUL among the first bytes marks a binary file.
    if (bytes.left(4096).contains('\0'))
        return {};
    const QByteArray read = limit ? bytes.left(static_cast<qsizetype>(limit) + 1) : bytes;
    ExtractedText out{plainText(read)};
    cut(out, limit);
    // A 1252 text grows in UTF-8; what was cut is what did not fit the read.
    out.cut = out.cut || (limit && static_cast<std::size_t>(read.size()) > limit);
    return out;
}

}  // namespace

ExtractedText extractText(const std::string& path, std::size_t limit)
{
    QFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    // One byte more than the limit tells whether there was more.
    const bool whole = !limit || file.peek(5) == "%PDF-";
    if (whole)
        return textOf(file.readAll(), limit);
    // A read asks for memory of the size it is given: as much as the file
    // holds, not the limit's, or each file would cost a mapping of the
    // limit. A file that grew meanwhile is read on.
    const qint64 most = static_cast<qint64>(limit) + 1, size = file.size();
    QByteArray bytes = file.read(std::min(most, size + 1));
    if (bytes.size() == size + 1 && bytes.size() < most)
        bytes += file.read(most - bytes.size());
    return textOf(bytes, limit);
}

ExtractedText extractStoredText(const std::string& path, bool deflated, std::size_t limit)
{
    if (!deflated)
        return extractText(path, limit);
    const auto bytes = readStoredFile(path, true);
    return bytes ? textOf(QByteArray::fromStdString(*bytes), limit) : ExtractedText{};
}

}  // namespace cvstore
