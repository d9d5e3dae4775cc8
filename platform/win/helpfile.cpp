/*
 * Reads the text help format in one pass over the lines, building topics in a local HelpFile that
 * reaches the result only once all checks have passed. Lines before the first TOPIC set the title
 * and contents; later ones feed AddText, which cuts paragraph text into plain and link spans. Link
 * targets and the contents topic are checked after the pass, since they may name topics further
 * down.
 */
#include "platform/win/helpfile.h"

#include <charconv>
#include <set>

namespace pdwin {

// Linear search; the pointer leads into topics, so it is good only while that vector is unchanged.
// Null when no topic has the number.
const Topic* HelpFile::Find(std::uint32_t context) const
{
    for (const Topic& t : topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

namespace {

constexpr char kMagic[] = "PDHELP 1";

struct Failure {
    std::size_t line;
    std::string what;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Takes decimal digits only, and the whole of s: "12x", "-1", an empty string and 4294967296,
// which is one past the range, all give nullopt.
std::optional<std::uint32_t> Number(std::string_view s)
{
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

// Splits "text {label|123} more" into spans; fails on unclosed or bad links.
std::optional<std::string> AddText(std::vector<Span>& spans, std::string_view line)
{
    // Each round takes the plain text up to the next '{' and then one link. "See {Icon
    // format|2012} now" gives "See ", the link "Icon format" to 2012, and in a second round "
    // now".
    while (!line.empty()) {
        std::size_t open = line.find('{');
        std::string_view before = line.substr(0, open);
        if (before.find('}') != std::string_view::npos)
            return std::string("'}' without '{'");
        if (!before.empty()) {
            // Text after plain text extends that span, so a paragraph run over several lines does
            // not break into one span per line.
            if (!spans.empty() && !spans.back().link)
                spans.back().text += before;
            else
                spans.push_back({std::string(before), std::nullopt});
        }
        if (open == std::string_view::npos)
            break;
        std::size_t close = line.find('}', open);
        if (close == std::string_view::npos)
            return std::string("link not closed");
        std::string_view inner = line.substr(open + 1, close - open - 1);
        // The last bar divides label from number, so a label may contain bars: "{a|b|7}" shows
        // "a|b" and leads to 7.
        std::size_t bar = inner.rfind('|');
        if (bar == std::string_view::npos || Trim(inner.substr(0, bar)).empty())
            return std::string("link needs {text|context}");
        auto target = Number(Trim(inner.substr(bar + 1)));
        if (!target)
            return std::string("link context is not a number");
        if (inner.substr(0, bar).find('{') != std::string_view::npos)
            return std::string("'{' inside a link");
        spans.push_back({std::string(Trim(inner.substr(0, bar))), target});
        line.remove_prefix(close + 1);
    }
    return std::nullopt;
}

} // namespace

ParseResult ParseHelpFile(std::string_view bytes)
{
    ParseResult result;
    auto fail = [&](std::size_t line, const std::string& what) {
        result.file.reset();
        result.error = "line " + std::to_string(line) + ": " + what;
        return result;
    };
    if (bytes.size() > kMaxFileBytes)
        return fail(0, "the file is too large");
    HelpFile file;
    bool sawContents = false;
    std::size_t contentsLine = 0;
    std::set<std::uint32_t> contexts;
    std::vector<std::pair<std::uint32_t, std::size_t>> links;  // target, line
    Topic* topic = nullptr;
    bool paragraphOpen = false;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    // The second condition lets empty input through once, so that it fails the first-line check
    // like any other file that is not help.
    while (pos < bytes.size() || lineNumber == 0) {
        std::size_t end = bytes.find('\n', pos);
        std::string_view raw = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        ++lineNumber;
        if (raw.size() > kMaxLineBytes)
            return fail(lineNumber, "line too long");
        // A carriage return may only end a line, as in CRLF files.
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (static_cast<unsigned char>(raw[i]) < 0x20 && raw[i] != '\t' && !(raw[i] == '\r' && i + 1 == raw.size()))
                return fail(lineNumber, "control byte in the text");
        // Trimming follows the checks on the raw line, so the length limit also counts the blanks
        // dropped here. It also removes the carriage return of a CRLF ending, which the
        // comparisons below rely on.
        std::string_view line = Trim(raw);
        if (lineNumber == 1) {
            if (line != kMagic)
                return fail(1, "not a help file (no \"PDHELP 1\" line)");
            if (pos >= bytes.size())
                break;
            continue;
        }
        // Skipped before the blank-line test, so a comment inside a paragraph does not end it.
        if (!line.empty() && line.front() == '#')
            continue;
        if (line.rfind("TOPIC ", 0) == 0) {
            std::string_view rest = Trim(line.substr(6));
            // For "TOPIC 12 Printing a page", rest is "12 Printing a page" and space is 2, giving
            // number 12 and title "Printing a page".
            std::size_t space = rest.find(' ');
            auto number = Number(rest.substr(0, space));
            std::string_view title = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
            if (!number)
                return fail(lineNumber, "topic without a context number");
            if (title.empty() || title.size() > 255)
                return fail(lineNumber, "topic title missing or too long");
            if (!contexts.insert(*number).second)
                return fail(lineNumber, "context " + std::to_string(*number) + " used twice");
            file.topics.push_back({*number, std::string(title), {}});
            // Growing topics may move its elements, so this pointer is set anew after each push
            // and not kept across one.
            topic = &file.topics.back();
            paragraphOpen = false;
            continue;
        }
        // TITLE and CONTENTS count only before the first topic; after it such lines are ordinary
        // paragraph text. If one is repeated, the last wins.
        if (!topic) {
            if (line.empty())
                continue;
            if (line.rfind("TITLE ", 0) == 0) {
                file.title = std::string(Trim(line.substr(6)));
                continue;
            }
            if (line.rfind("CONTENTS ", 0) == 0) {
                auto number = Number(Trim(line.substr(9)));
                if (!number)
                    return fail(lineNumber, "CONTENTS needs a context number");
                file.contents = *number;
                sawContents = true;
                contentsLine = lineNumber;
                continue;
            }
            return fail(lineNumber, "text before the first TOPIC");
        }
        if (line.empty()) {
            paragraphOpen = false;
            continue;
        }
        if (!paragraphOpen) {
            topic->paragraphs.emplace_back();
            paragraphOpen = true;
        } else {
            // The line break inside a paragraph becomes one space. A lone space holds no braces,
            // so the call cannot fail.
            AddText(topic->paragraphs.back(), " ");
        }
        // Taken after the joining space, so the loop below sees only spans added by this line and
        // records each link once, with its own line number.
        std::size_t before = topic->paragraphs.back().size();
        if (auto error = AddText(topic->paragraphs.back(), line))
            return fail(lineNumber, *error);
        for (std::size_t i = before; i < topic->paragraphs.back().size(); ++i)
            if (topic->paragraphs.back()[i].link)
                links.push_back({*topic->paragraphs.back()[i].link, lineNumber});
    }
    if (file.topics.empty())
        return fail(lineNumber, "no topics");
    for (auto [target, line] : links)
        if (!contexts.count(target))
            return fail(line, "link to a missing topic " + std::to_string(target));
    // A separate flag is needed because 0 is a valid context number and cannot mean "not given".
    if (sawContents && !contexts.count(file.contents))
        return fail(contentsLine, "CONTENTS names a missing topic");
    if (!sawContents)
        file.contents = file.topics.front().context;
    result.file = std::move(file);
    return result;
}

} // namespace pdwin
