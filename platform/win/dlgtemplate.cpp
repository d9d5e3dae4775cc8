/*
 * Turns a dialog template held in memory as packed bytes into a DialogTemplate with its items.
 * ParseDialogTemplate drives a TemplateReader, a cursor whose reads advance past what they return,
 * so the calls must follow the byte layout exactly: header, optional font, then the items. Each
 * read reports running out of data, and the first failure gives up the whole template rather than
 * returning part of it.
 */
#include "platform/win/dlgtemplate.h"

#include "platform/win/le_bytes.h"
#include "platform/win/resource_format.h"

#include <span>

namespace pdwin {

namespace {

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT

const char* BuiltinClassName(std::uint8_t code)
{
    switch (code) {
    case kClassButton: return "BUTTON";
    case kClassEdit: return "EDIT";
    case kClassStatic: return "STATIC";
    case kClassListBox: return "LISTBOX";
    case kClassScrollBar: return "SCROLLBAR";
    case kClassComboBox: return "COMBOBOX";
    default: return nullptr;
    }
}

// Holds only a view of the bytes, so the caller's buffer must outlive it. After a failed read the
// position may lie inside a field.
class TemplateReader {
public:
    explicit TemplateReader(std::span<const std::uint8_t> b) : bytes(b) {}

    bool U8(std::uint8_t& v) { return Read(ReadU8(bytes, at), v, 1); }
    bool U16(std::uint16_t& v) { return Read(ReadU16(bytes, at), v, 2); }
    bool U32(std::uint32_t& v) { return Read(ReadU32(bytes, at), v, 4); }
    bool Coordinate(int& v)
    {
        std::uint16_t w;
        if (!U16(w))
            return false;
        // Going through int16_t keeps the sign: 0xFFFF becomes -1, not 65535.
        v = static_cast<std::int16_t>(w);
        return true;
    }
    bool Text(std::string& out)
    {
        out.clear();
        while (true) {
            auto c = ReadU8(bytes, at);
            if (!c)
                return false;
            ++at;
            if (*c == 0)
                return true;
            out += static_cast<char>(*c);
        }
    }
    bool Skip(std::size_t n)
    {
        if (!RangeFits(bytes.size(), at, n))
            return false;
        at += n;
        return true;
    }
    // A text, or 0xFF and a number.
    bool TextOrNumber(std::string& text, bool& isNumber, std::uint16_t& number)
    {
        // Only looks at the byte without moving, since anything but 0xFF already belongs to the
        // text. For a text, number keeps its old value.
        auto first = ReadU8(bytes, at);
        if (!first)
            return false;
        isNumber = *first == 0xFF;
        if (isNumber) {
            ++at;
            return U16(number);
        }
        return Text(text);
    }

    // A built-in class as one byte of 0x80 or more, else a text.
    bool ClassName(std::string& out)
    {
        auto first = ReadU8(bytes, at);
        if (!first)
            return false;
        // An empty class name counts as damage, as does a byte of 0x80 or more that
        // BuiltinClassName does not know.
        if (*first < 0x80)
            return Text(out) && !out.empty();
        const char* name = BuiltinClassName(*first);
        if (!name)
            return false;
        ++at;
        out = name;
        return true;
    }

private:
    template <typename T>
    bool Read(std::optional<T> got, T& v, int width)
    {
        if (!got)
            return false;
        v = *got;
        at += width;
        return true;
    }
    std::span<const std::uint8_t> bytes;
    std::uint64_t at = 0;
};

} // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    TemplateReader r({static_cast<const std::uint8_t*>(data), size});
    DialogTemplate t;
    std::uint8_t count = 0;
    bool menuIsNumber = false;
    if (!r.U32(t.style) || !r.U8(count) || !r.Coordinate(t.x) || !r.Coordinate(t.y) || !r.Coordinate(t.cx)
        || !r.Coordinate(t.cy) || !r.TextOrNumber(t.menuName, menuIsNumber, t.menuNumber) || !r.Text(t.className)
        || !r.Text(t.caption))
        return std::nullopt;
    if (!menuIsNumber)
        t.menuNumber = 0;
    // The font fields are in the data only when this bit is set; reading them without it would
    // consume the start of the first item.
    if (t.style & kSetFont) {
        std::uint16_t points = 0;
        if (!r.U16(points) || !r.Text(t.faceName))
            return std::nullopt;
        t.hasFont = true;
        t.pointSize = points;
    }
    for (int i = 0; i < count; ++i) {
        DialogItemTemplate item;
        std::uint16_t id = 0;
        std::uint8_t extra = 0;
        if (!r.Coordinate(item.x) || !r.Coordinate(item.y) || !r.Coordinate(item.cx) || !r.Coordinate(item.cy)
            || !r.U16(id) || !r.U32(item.style))
            return std::nullopt;
        item.id = id;
        if (!r.ClassName(item.className))
            return std::nullopt;
        // extra counts the bytes that follow the item's text; they are stepped over unread so that
        // the next item starts at the right place.
        if (!r.TextOrNumber(item.text, item.textIsNumber, item.textNumber) || !r.U8(extra) || !r.Skip(extra))
            return std::nullopt;
        t.items.push_back(std::move(item));
    }
    return t;
}

} // namespace pdwin
