// A small JSON writer: objects, arrays and scalars, written as they come,
// with two-space indentation. Texts are written byte for byte as ASCII with
// every other byte escaped, so a damaged text still gives valid JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void BeginObject(std::string_view key = {});
    void EndObject();
    void BeginArray(std::string_view key = {});
    void EndArray();
    void Number(std::string_view key, long long value);
    // A text; null is written as null.
    void Text(std::string_view key, const char* value);
    void Text(std::string_view key, const std::string& value);
    // Bytes as a hexadecimal text.
    void Bytes(std::string_view key, const void* data, std::size_t size);
    // A colour value as "0xAARRGGBB"-style text of the 32 bits.
    void Hex(std::string_view key, std::uint32_t value);
    // Ends the output with a line break.
    void Finish();

private:
    void Key(std::string_view key);
    void Open(std::string_view key, char bracket);
    void Close(char bracket);
    static std::string Quoted(std::string_view text);

    std::ostream& out_;
    std::vector<bool> first_;  // per open level: nothing written in it yet
};
