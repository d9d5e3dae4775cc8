// Plain text in a monospaced font, paged, each page under a header with the
// file name and its page number. Long lines wrap at a blank where they have
// one (a word longer than a line is cut); tabs stop every eight
// columns; a form feed starts a new page.
#include "viewer/document.h"

#include <QFile>
#include <QFontMetrics>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace viewer {

namespace {

// Windows' 8-bit characters 0x80-0x9F; the rest of the set is Latin-1.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// UTF-8 when the bytes are that, else the Windows character set.
QString Decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kAnsiHigh[b - 0x80]) : QChar(b));
    }
    return text;
}

QString ExpandTabs(const QString& line)
{
    QString out;
    for (QChar c : line) {
        if (c == u'\t')
            out.append(QString(8 - out.size() % 8, u' '));
        else if (c.isPrint() || c == u' ')
            out.append(c);
    }
    return out;
}

// The rows of one line at most columns wide; the blank a row ends at is dropped.
QStringList Wrap(QString line, int columns)
{
    QStringList rows;
    while (line.size() > columns) {
        const qsizetype blank = line.lastIndexOf(u' ', columns);
        const qsizetype cut = blank > 0 ? blank : columns;
        rows.append(line.left(cut));
        line.remove(0, blank > 0 ? cut + 1 : cut);
    }
    rows.append(line);
    return rows;
}

class TextDocument : public Document {
public:
    TextDocument(QString text, QString title) : text_(std::move(text)), title_(std::move(title)) {}

    int Paginate(QPainter& painter, const QRect& page) override
    {
        font_ = QFont(QStringLiteral("DejaVu Sans Mono"));
        font_.setStyleHint(QFont::TypeWriter);
        font_.setPointSizeF(10);
        painter.setFont(font_);
        const QFontMetrics fm(painter.font(), painter.device());
        lineHeight_ = std::max(1, fm.lineSpacing());
        headerHeight_ = lineHeight_ * 2;
        const int columns = std::max(1, page.width() / std::max(1, fm.horizontalAdvance(u'M')));
        const int rows = std::max(1, (page.height() - headerHeight_) / lineHeight_);
        pages_.assign(1, {});
        const QStringList lines = text_.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString raw = lines[i];
            if (raw.endsWith(u'\r'))
                raw.chop(1);
            if (i + 1 == lines.size() && raw.isEmpty())
                break;
            // A form feed ends the page at its place in the line.
            const QStringList parts = raw.split(u'\f');
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p > 0)
                    pages_.emplace_back();
                const QString line = ExpandTabs(parts[p]);
                if (line.isEmpty() && p > 0)
                    continue;
                for (const QString& row : Wrap(line, columns)) {
                    if (static_cast<int>(pages_.back().size()) == rows)
                        pages_.emplace_back();
                    pages_.back().push_back(row);
                }
            }
        }
        return static_cast<int>(pages_.size());
    }

    void DrawPage(QPainter& painter, const QRect& page, int index) override
    {
        if (index < 0 || index >= static_cast<int>(pages_.size()))
            return;
        painter.setFont(font_);
        painter.setPen(Qt::black);
        const QFontMetrics fm(painter.font(), painter.device());
        const QRect header(page.left(), page.top(), page.width(), lineHeight_);
        const QString number = QStringLiteral("Page %1 of %2").arg(index + 1).arg(pages_.size());
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, number);
        const QRect name = header.adjusted(0, 0, -fm.horizontalAdvance(number) - lineHeight_, 0);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(title_, Qt::ElideMiddle, name.width()));
        const int rule = page.top() + lineHeight_ + lineHeight_ / 3;
        painter.drawLine(page.left(), rule, page.right(), rule);
        int y = page.top() + headerHeight_ + fm.ascent();
        for (const QString& line : pages_[static_cast<std::size_t>(index)]) {
            painter.drawText(page.left(), y, line);
            y += lineHeight_;
        }
    }

private:
    QString text_, title_;
    QFont font_;
    int lineHeight_ = 1, headerHeight_ = 2;
    std::vector<std::vector<QString>> pages_;
};

} // namespace

std::unique_ptr<Document> OpenText(const std::string& hostPath, const QString& title)
{
    QFile file(QString::fromStdString(hostPath));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    return std::make_unique<TextDocument>(Decode(bytes), title);
}

} // namespace viewer
