// Program Manager command texts come from the program's strings; whatever
// they hold, the values written into a desktop entry stay on one line.
#include "platform/win/progman.h"

#include <cstddef>
#include <string>

namespace {

void CheckOneLine(const std::string& value)
{
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto commands = pdwin::ParseCommands(text))
        for (const auto& c : *commands)
            for (const std::string& arg : c.args) {
                CheckOneLine(pdwin::EscapeEntryValue(arg));
                CheckOneLine(pdwin::ExecArgument(arg));
            }
    CheckOneLine(pdwin::EscapeEntryValue(text));
    CheckOneLine(pdwin::ExecArgument(text));
    return 0;
}
