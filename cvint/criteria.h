// The criteria and scope blocks of the interface (layouts in cvint/cvint.h):
// decoding with every field bounded, encoding for the search forms, and the
// full-text query language read into the index's query.
#pragma once

#include "cvint/cvint.h"
#include "cvint/fulltext_index.h"
#include "cvint/document_store.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace cvcrit {

using QbeBlock = std::array<char, CV_QBE_SIZE>;
using CommentBlock = std::array<char, CV_QBECOMMENT_SIZE>;
using FullTextBlock = std::array<char, CV_FULLTEXT_SIZE>;

// The text of a field of width bytes: up to its first zero, never past width.
std::string fieldText(const char* block, int offset, int width);
// Writes text into a field, cut to width - 1 and zero-filled.
void setField(char* block, int offset, int width, const std::string& text);

// nullopt when a field is malformed (a date that is not YYYY-MM-DD, an
// inverted number range, unknown flags).
std::optional<cvstore::ProfileQuery> decodeQbe(const QbeBlock& block, const CommentBlock& comment);
void encodeQbe(const cvstore::ProfileQuery& query, QbeBlock& block, CommentBlock& comment);

// A full-text query (the syntax in cvint/cvint.h) as the index's query:
// words, quoted phrases, "OR" between two terms, "-" before an excluded one
// and "*" after a prefix; nothing else in the input has a meaning. nullopt
// for a query without a positive term or with an unclosed quote.
std::optional<cvft::Query> parseFullText(const std::string& query);

// The profile criteria that a full-text query can express (name, keyword,
// additional information and comment words) as such a query; nullopt when
// none are set or the result does not fit the block.
std::optional<std::string> qbeToFullText(const cvstore::ProfileQuery& query);

// The datasets a scope names (empty: every dataset); nullopt when malformed.
std::optional<std::vector<std::string>> scopeDatasets(const cvscope_t& scope, const std::string& current);

}  // namespace cvcrit
