// Help files are installed beside the program and may be damaged or
// replaced: a file parses whole or gives an error with its line, and in a
// file that parses every link and the contents topic can be followed.
#include "platform/win/helpfile.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto result = pdwin::ParseHelpFile(bytes);
    if (!result.file) {
        if (result.error.empty())
            std::abort();
        return 0;
    }
    const auto& file = *result.file;
    if (!file.topics.empty() && !file.Find(file.contents))
        std::abort();
    for (const auto& topic : file.topics) {
        if (file.Find(topic.context) == nullptr)
            std::abort();
        for (const auto& paragraph : topic.paragraphs)
            for (const auto& span : paragraph) {
                if (span.link && !file.Find(*span.link))
                    std::abort();
                for (unsigned char c : span.text)
                    if (c < 0x20 && c != '\t')
                        std::abort();
            }
    }
    return 0;
}
