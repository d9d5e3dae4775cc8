// Help files: topics keyed by context numbers, each with a title and
// paragraphs that may link to other topics. The file is text:
//
//   PDHELP 1                       first line: the format and its version
//   TITLE Corvane Paperdesk Help   the help window's caption
//   CONTENTS 1                     the topic HELP_CONTENTS shows (else the first)
//   TOPIC 1 Contents               a topic: its context number and title
//   Text of a paragraph, which may run over several lines;
//   a blank line ends it. {Icon format|2012} links to topic 2012.
//   # a line starting with # is a comment
//
// The reader checks everything: the size of the file, the length of every
// line, the numbers, that each link names a topic of the file, and that the
// text holds no control bytes. A damaged file gives an error with its line,
// never a partial help file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdwin {

inline constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxLineBytes = 4096;

// A run of a paragraph: plain text, or a link with its target topic.
struct Span {
    std::string text;
    std::optional<std::uint32_t> link;
};

struct Topic {
    std::uint32_t context = 0;
    std::string title;
    std::vector<std::vector<Span>> paragraphs;
};

struct HelpFile {
    std::string title;
    std::uint32_t contents = 0;
    std::vector<Topic> topics;

    const Topic* Find(std::uint32_t context) const;
};

struct ParseResult {
    std::optional<HelpFile> file;
    std::string error;  // "line N: what", when file is empty
};

ParseResult ParseHelpFile(std::string_view bytes);

} // namespace pdwin
