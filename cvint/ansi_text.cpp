/*
 * Converts and measures UTF-8 texts by way of QString, whose UTF-16 units match code page 1252
 * bytes one to one, so lengths and cuts can be counted in units.
 */
#include "cvint/ansi_text.h"

#include "platform/win/gdi_internal.h"

#include <QString>

namespace cvansi {

std::string toAnsi(std::string_view utf8)
{
    return PdQStringToAnsi(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::size_t ansiLength(std::string_view utf8)
{
    return toAnsi(utf8).size();
}

std::string cutToAnsi(std::string_view utf8, std::size_t n)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Code page 1252 has one byte for each UTF-16 unit (a pair becomes "??").
    if (static_cast<std::size_t>(text.size()) <= n)
        return text.toStdString();
    qsizetype end = static_cast<qsizetype>(n);
    // A cut between the halves of a surrogate pair drops the first half too: "a" plus an emoji is
    // 3 units, and n = 2 gives "a".
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).toStdString();
}

}  // namespace cvansi
