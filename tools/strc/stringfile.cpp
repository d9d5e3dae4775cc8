/*
 * Lays out the string file in one pass over the ids, growing the index and the texts side by side
 * and joining them at the end.
 */
#include "tools/strc/stringfile.h"

namespace strc {

namespace {

void PutLittleEndian(std::string& out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string BuildStringFile(const std::map<int, std::string>& texts)
{
    if (texts.empty())
        return {};
    const std::size_t entries = static_cast<std::size_t>(texts.rbegin()->first) + 1;
    std::string index;
    std::string body;
    // Texts start after the index: with ids 0 ("a") and 2 ("bc") the index takes 12 bytes and its
    // entries are 12, 0xFFFFFFFF and 15.
    std::size_t offset = 4 * entries;
    auto next = texts.begin();
    for (std::size_t id = 0; id < entries; ++id) {
        if (next == texts.end() || static_cast<std::size_t>(next->first) != id) {
            PutLittleEndian(index, noTextOffset, 4);
            continue;
        }
        PutLittleEndian(index, offset + body.size(), 4);
        PutLittleEndian(body, next->second.size(), 2);
        body += next->second;
        ++next;
    }
    return index + body;
}

} // namespace strc
