// The searchable text of a document file: PDF text through poppler, plain
// text as it stands; anything else gives no text (only its profile is found).
#pragma once

#include <string>

namespace cvstore {

// At most maxBytes of text (UTF-8); empty for unreadable or binary files.
std::string extractText(const std::string& path, std::size_t maxBytes = 8u << 20);

}  // namespace cvstore
