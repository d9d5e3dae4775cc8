/*
 * Parses a string file into a map from id to text and serves the texts with their placeholders
 * filled in. load() replaces the shared map only after the whole file has parsed, so a failed load
 * keeps the earlier texts.
 */
#include "cvint/dms_strings.h"

#include <QFile>

#include <cstdint>

namespace cvtext {

namespace {

std::map<int, std::string>& texts()
{
    static std::map<int, std::string> t;
    return t;
}

std::uint32_t read32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

}  // namespace

std::optional<std::map<int, std::string>> parseStringFile(const std::string& bytes)
{
    constexpr std::uint32_t noText = 0xFFFFFFFFu;
    std::map<int, std::string> out;
    // The index ends where the first text begins.
    std::size_t indexEnd = bytes.size();
    for (std::size_t at = 0, id = 0; at + 4 <= indexEnd; at += 4, ++id) {
        const std::uint32_t offset = read32(bytes, at);
        if (offset == noText)
            continue;
        // 2ull makes the sum 64 bits wide, so an offset near the 32-bit maximum cannot wrap and
        // pass.
        if (offset < at + 4 || offset + 2ull > bytes.size())
            return std::nullopt;
        // A first entry of 8 sets the end to 8, and the loop stops after ids 0 and 1.
        indexEnd = std::min<std::size_t>(indexEnd, offset);
        const std::size_t length = static_cast<unsigned char>(bytes[offset]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8;
        if (offset + 2ull + length > bytes.size())
            return std::nullopt;
        out[static_cast<int>(id)] = bytes.substr(offset + 2, length);
    }
    // Entries are 4 bytes each, so an index that ends between multiples of 4 is malformed.
    if (indexEnd % 4)
        return std::nullopt;
    return out;
}

bool load(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > (16 << 20))
        return false;
    const QByteArray bytes = file.readAll();
    auto parsed = parseStringFile(bytes.toStdString());
    if (!parsed)
        return false;
    texts() = std::move(*parsed);
    return true;
}

std::string text(Id id, const std::string& a1, const std::string& a2, const std::string& a3)
{
    const auto it = texts().find(id);
    if (it == texts().end())
        return "#" + std::to_string(id);
    std::string out;
    const std::string& t = it->second;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Inserted arguments are not scanned again: a "%2" inside a1 stays as it is, as does a "%"
        // before other characters.
        if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '3') {
            out += t[i + 1] == '1' ? a1 : t[i + 1] == '2' ? a2 : a3;
            ++i;
        } else
            out += t[i];
    }
    return out;
}

}  // namespace cvtext
