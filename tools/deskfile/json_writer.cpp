/*
 * Writes JSON straight to the stream as the calls arrive. Values and opening brackets go through
 * Key, which sets the comma, line break, indentation and name, guided by one flag per open level
 * in first_. Begin and End calls must pair up, as Close takes the top level without checking that
 * there is one.
 */
#include "tools/deskfile/json_writer.h"

#include <cstdio>

// The outermost value has no level around it and so gets no line break. The second member of a
// top-level object gets a comma, a new line and two spaces. An empty key writes no name, as array
// elements need.
void JsonWriter::Key(std::string_view key)
{
    if (!first_.empty()) {
        if (!first_.back())
            out_ << ',';
        first_.back() = false;
        out_ << '\n' << std::string(2 * first_.size(), ' ');
    }
    if (!key.empty())
        out_ << Quoted(key) << ": ";
}

void JsonWriter::Open(std::string_view key, char bracket)
{
    Key(key);
    out_ << bracket;
    first_.push_back(true);
}

void JsonWriter::Close(char bracket)
{
    const bool empty = first_.back();
    first_.pop_back();
    // An empty level closes on the same line, as {} or [].
    if (!empty)
        out_ << '\n' << std::string(2 * first_.size(), ' ');
    out_ << bracket;
}

void JsonWriter::BeginObject(std::string_view key) { Open(key, '{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray(std::string_view key) { Open(key, '['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Number(std::string_view key, long long value)
{
    Key(key);
    out_ << value;
}

void JsonWriter::Text(std::string_view key, const char* value)
{
    Key(key);
    if (value == nullptr)
        out_ << "null";
    else
        out_ << Quoted(value);
}

void JsonWriter::Text(std::string_view key, const std::string& value)
{
    Key(key);
    out_ << Quoted(value);
}

void JsonWriter::Bytes(std::string_view key, const void* data, std::size_t size)
{
    Key(key);
    if (data == nullptr) {
        out_ << "null";
        return;
    }
    std::string hex;
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b[i]);
        hex += two;
    }
    out_ << '"' << hex << '"';
}

void JsonWriter::Hex(std::string_view key, std::uint32_t value)
{
    Key(key);
    char text[16];
    std::snprintf(text, sizeof text, "\"0x%08x\"", value);
    out_ << text;
}

void JsonWriter::Finish() { out_ << '\n'; }

std::string JsonWriter::Quoted(std::string_view text)
{
    std::string q = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (u < 0x20 || u >= 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            q += esc;
        } else {
            q += c;
        }
    }
    return q + '"';
}
