// The readable string source that pdstrc compiles.
//
//   # a comment: a line whose first non-blank character is '#'
//   1901 The first line of text 1901
//        a continuation line (it starts with a blank) joins the text with
//        one blank, or with nothing where a line break meets it
//   1902 Line one\nLine two\n\nA new paragraph
//   1903
//
// An entry is a decimal id from 0 to 8191, blanks, then its text; an id with
// nothing after it has an empty text. An id may be given a name for the code
// right after it, with a colon and no blanks, as in "1905:NoWorkDirText ...":
// a C identifier, given once per source, which the id header defines as the
// id. Names change nothing in the string file. Blank lines are ignored. Leading and
// trailing blanks of a line are not part of the text. Escapes: \n a line
// break, \\ a backslash, \t a tab, \xNN the byte NN (two hex digits, not 00).
// Other characters are printable ASCII; write other ANSI characters as \xNN.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace strc {

inline constexpr int highestId = 8191;
inline constexpr std::size_t longestText = 0xFFFF;

struct SourceResult {
    std::map<int, std::string> texts;
    // name -> id, for the entries that name their id.
    std::map<std::string, int> names;
    // "name:line: message", in line order; empty when the source is good.
    std::vector<std::string> errors;
};

// Parses a whole source; name is used in the error messages.
SourceResult ParseStringSource(std::string_view source, const std::string& name);

} // namespace strc
