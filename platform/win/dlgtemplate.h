// Reading a dialog template (the RT_DIALOG layout, see resource_format.h)
// into a value. Every length is checked against the bytes given; a damaged
// template yields nothing.
#pragma once

#include "platform/win/windef.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdwin {

struct DialogItemTemplate {
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    WORD id = 0;
    DWORD style = 0;
    std::string className;  // the built-in ones as "BUTTON", "EDIT", ...
    std::string text;
    bool textIsNumber = false;  // text names a resource by number
    WORD textNumber = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string menuName;
    WORD menuNumber = 0;  // when the menu is named by number
    std::string className;
    std::string caption;
    bool hasFont = false;
    int pointSize = 0;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

std::optional<DialogTemplate> ParseDialogTemplate(const void* bytes, std::size_t size);

} // namespace pdwin
