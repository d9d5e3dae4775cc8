/*
 * Parses the string source line by line into texts, names and errors. ParseStringSource cuts the
 * source at line feeds and hands each line, in order, to one Parser, which keeps the open entry
 * between lines so that continuation lines can extend it. An error drops the entry it concerns and
 * parsing goes on, so one run can report several bad lines; a caller must look at errors before
 * using the texts.
 */
#include "tools/strc/stringsource.h"

#include <charconv>

namespace strc {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsIdentifier(std::string_view s)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (s.empty() || !letter(s.front()))
        return false;
    for (char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

std::string HexByte(unsigned char c)
{
    const char* digits = "0123456789ABCDEF";
    return std::string{digits[c >> 4], digits[c & 0xF]};
}

class Parser {
public:
    Parser(const std::string& name, SourceResult& result) : name_(name), result_(result) {}

    void Line(std::string_view line, int number)
    {
        number_ = number;
        // Takes off the CR of a CRLF line end, which Decode would otherwise reject as a control
        // byte.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view body = TrimBlanks(line);
        // A blank line closes the entry: an indented line after it is an error, not a
        // continuation.
        if (body.empty()) {
            current_ = nullptr;
            skipping_ = false;
            return;
        }
        // Tested before the indent and without touching the state, so a comment may stand between
        // an entry and its continuation lines. A continuation that must begin with '#' has to
        // write it as \x23.
        if (body.front() == '#')
            return;
        if (IsBlank(line.front())) {
            Continuation(body);
            return;
        }
        Entry(body);
    }

private:
    void Error(const std::string& message)
    {
        result_.errors.push_back(name_ + ":" + std::to_string(number_) + ": " + message);
    }

    void Entry(std::string_view body)
    {
        current_ = nullptr;
        // Failure is assumed first: each early return below leaves the entry's continuation lines
        // skipped, so they add no errors of their own.
        skipping_ = true;
        std::size_t digits = 0;
        while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9')
            ++digits;
        std::size_t nameEnd = digits;
        if (digits > 0 && nameEnd < body.size() && body[nameEnd] == ':') {
            ++nameEnd;
            while (nameEnd < body.size() && !IsBlank(body[nameEnd]))
                ++nameEnd;
        }
        // For "1905:Abc text" digits is 4 and nameEnd is 8; "12abc" stops at 'a', which is no
        // blank, and fails here.
        if (digits == 0 || (nameEnd < body.size() && !IsBlank(body[nameEnd]))) {
            Error("expected a string id (a number) at the start of the line");
            return;
        }
        const bool named = nameEnd > digits;
        const std::string_view name = named ? body.substr(digits + 1, nameEnd - digits - 1) : std::string_view();
        if (named && !IsIdentifier(name)) {
            Error("the name of a string id must be a C identifier, not '" + std::string(name) + "'");
            return;
        }
        long id = 0;
        auto [end, ec] = std::from_chars(body.data(), body.data() + digits, id);
        (void)end;
        if (ec != std::errc() || id > highestId) {
            Error("string id " + std::string(body.substr(0, digits)) + " is outside 0.." + std::to_string(highestId));
            return;
        }
        // Noted before the text is decoded, so an id whose text turns out bad still counts as
        // given.
        auto [seen, fresh] = firstLine_.try_emplace(static_cast<int>(id), number_);
        if (!fresh) {
            Error("duplicate string id " + std::to_string(id) + " (first given on line " +
                  std::to_string(seen->second) + ")");
            return;
        }
        if (named) {
            auto [given, first] = result_.names.try_emplace(std::string(name), static_cast<int>(id));
            if (!first) {
                Error("duplicate name " + std::string(name) + " (first given to string id " +
                      std::to_string(given->second) + ")");
                return;
            }
        }
        std::string text;
        if (!Decode(TrimBlanks(body.substr(nameEnd)), text))
            return;
        // std::map keeps its elements in place, so this pointer stays valid until the entry is
        // erased.
        current_ = &result_.texts[static_cast<int>(id)];
        *current_ = std::move(text);
        entryId_ = static_cast<int>(id);
        skipping_ = false;
        CheckLength();
    }

    void Continuation(std::string_view body)
    {
        if (skipping_)
            return;
        if (current_ == nullptr) {
            Error("continuation line without a string id before it");
            skipping_ = true;
            return;
        }
        std::string text;
        if (!Decode(body, text)) {
            result_.texts.erase(entryId_);
            current_ = nullptr;
            skipping_ = true;
            return;
        }
        // "ab" and "cd" join as "ab cd", but "ab\n" and "cd" join without a blank, as does
        // anything added to an empty text.
        if (!current_->empty() && current_->back() != '\n' && !text.empty() && text.front() != '\n')
            current_->push_back(' ');
        *current_ += text;
        CheckLength();
    }

    void CheckLength()
    {
        // Checked after each addition, since continuation lines can push a text over the limit.
        // 65535 bytes is the most that the string file's 16-bit length can hold.
        if (current_->size() > longestText) {
            Error("the text of string id " + std::to_string(entryId_) + " is longer than " +
                  std::to_string(longestText) + " bytes");
            result_.texts.erase(entryId_);
            current_ = nullptr;
            skipping_ = true;
        }
    }

    // Appends the decoded form of s to out. On false the error is already recorded and out may
    // hold part of the text. Callers trim before decoding, so a blank written as \x20 survives at
    // either end of a line.
    bool Decode(std::string_view s, std::string& out)
    {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c != '\\') {
                if ((c < 0x20 && c != '\t') || c > 0x7E) {
                    Error("byte 0x" + HexByte(c) + " is not printable ASCII; write it as \\x" + HexByte(c));
                    return false;
                }
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (++i == s.size()) {
                Error("a backslash ends the line; write \\\\ for a backslash");
                return false;
            }
            switch (s[i]) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case '\\': out.push_back('\\'); break;
            case 'x': {
                // A digit past the end of the line counts as -1, like a bad one. \x41 gives 4 * 16
                // + 1 = 65, the letter 'A'.
                int high = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
                int low = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    Error("\\x needs two hex digits");
                    return false;
                }
                if (high == 0 && low == 0) {
                    Error("\\x00 cannot be part of a text");
                    return false;
                }
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                break;
            }
            default:
                Error(std::string("unknown escape \\") + s[i] + " (use \\n, \\t, \\\\ or \\xNN)");
                return false;
            }
        }
        return true;
    }

    const std::string& name_;
    SourceResult& result_;
    std::map<int, int> firstLine_;
    // The text that continuation lines extend, owned by result_.texts; null when no entry is open.
    std::string* current_ = nullptr;
    int entryId_ = -1;
    // Set after an error: tells the continuation lines of a bad entry, which are passed over, from
    // those with no entry before them, which are reported.
    bool skipping_ = false;
    int number_ = 0;
};

} // namespace

SourceResult ParseStringSource(std::string_view source, const std::string& name)
{
    SourceResult result;
    Parser parser(name, result);
    int number = 0;
    while (!source.empty()) {
        std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        parser.Line(line, ++number);
        // The last line may lack a line feed; substr has then taken all the rest.
        if (end == std::string_view::npos)
            break;
        source.remove_prefix(end + 1);
    }
    return result;
}

} // namespace strc
