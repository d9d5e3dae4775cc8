// The PostgreSQL store's full text in PostgreSQL's own types: the words are
// those of the SQLite store's index (cvft::forEachWord: case and accents
// folded), written as a tsvector literal and queried by a tsquery literal
// that this code builds from the parsed query alone, every word quoted as a
// lexeme, so no input becomes query syntax.
#pragma once

#include "cvint/fulltext_index.h"

#include <string>
#include <string_view>

namespace cvpgft {

// Positions PostgreSQL can hold (larger ones it sets to the largest), and
// what this code puts in one tsvector (PostgreSQL takes at most 1 MiB): a
// document whose words would need more keeps one position a word (no
// phrases), and its words beyond the budget are not indexed.
inline constexpr std::uint32_t MaxPosition = 16383;
inline constexpr std::size_t MaxPositionsPerWord = 255;
inline constexpr std::size_t VectorBudget = 900 * 1024;

// The tsvector literal of a document: the name's words (weight A) first,
// then the body's.
std::string documentVector(std::string_view name, std::string_view body);

// The tsquery literal of a query; empty when it has no word to look for.
std::string queryText(const cvft::Query& query);

}  // namespace cvpgft
