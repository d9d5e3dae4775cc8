// The searchable text of a document file: PDF text through poppler, plain
// text as it stands (UTF-8, else code page 1252); anything else gives no
// text (only its profile is found).
#pragma once

#include <cstddef>
#include <string>

namespace cvstore {

// Texts longer than this are cut unless the caller asks for another limit.
constexpr std::size_t DefaultTextLimit = std::size_t{64} << 20;

struct ExtractedText {
    std::string text;  // UTF-8
    bool cut = false;  // the file held more text than the limit
};

// At most limit bytes of text (0: no limit); empty for unreadable or binary
// files. path is bytes as the file system has them.
ExtractedText extractText(const std::string& path, std::size_t limit);
inline std::string extractText(const std::string& path)
{
    return extractText(path, DefaultTextLimit).text;
}
// The same of a file of the store (see copyStoredFile).
ExtractedText extractStoredText(const std::string& path, bool deflated, std::size_t limit);

}  // namespace cvstore
