// The full-text index's words and stored form, shared by its writer and its
// search. The index lives in the store's database, in the writer's
// transaction, and keeps no copy of the text:
//   ft_terms    the words;
//   ft_blocks   a word's documents in blocks of up to BlockSize, in document
//               order (with each document's count of the word, and its
//               length in a block that keeps them, see keepsLengths),
//               each with its number of documents and its bounds: the
//               counts and lengths no other document of the block beats
//               with both a higher count and a shorter length, from which a
//               search reckons the block's best score without reading it;
//               A block's id is its word's id times 2^32 plus its number
//               among the word's blocks, so that a word's blocks share
//               pages and a search reads few of them;
//   ft_positions each block's positions, apart so that the documents of
//               many blocks share a page;
//   ft_docs     each document's words (to remove them), name length and
//               length;
//   ft_doc_lengths  the documents' lengths, LengthChunk documents a row (a
//               row fills a page), for the larger blocks;
//   ft_stats    the number of documents and of words in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cvft {

using DocId = std::uint32_t;
constexpr DocId NoDoc = UINT32_MAX;
constexpr std::size_t BlockSize = 128;
// A small block keeps its documents' lengths, and so does a sparse one: a
// rare word's documents would each cost a look-up of a row of ft_doc_lengths,
// where a frequent word's blocks share its rows. Decided when a block is
// written, and again when it grows to InlineLengths documents.
constexpr std::size_t InlineLengths = 32;
constexpr DocId SparseSpan = 64;
inline bool keepsLengths(std::size_t count, DocId first, DocId last)
{
    return count < InlineLengths || last - first >= SparseSpan * count;
}
constexpr DocId LengthChunk = 2000;
// The first block id of a word, and the word of a block.
constexpr int BlocksOfTermShift = 32;
constexpr std::int64_t MaxTermId = (std::int64_t{1} << 31) - 1;
inline std::int64_t firstBlockOf(std::int64_t term)
{
    return term << BlocksOfTermShift;
}
// Longer words are not indexed; they still take a position.
constexpr std::size_t MaxWordBytes = 64;

inline constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS ft_terms(
  id INTEGER PRIMARY KEY,
  term TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS ft_blocks(
  id INTEGER PRIMARY KEY,
  term INTEGER NOT NULL,
  last_doc INTEGER NOT NULL,
  count INTEGER NOT NULL,
  bounds BLOB NOT NULL,
  docs BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS ft_positions(
  block INTEGER PRIMARY KEY,
  positions BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS ft_blocks_by_term ON ft_blocks(term, last_doc, count, bounds);
CREATE TABLE IF NOT EXISTS ft_docs(
  id INTEGER PRIMARY KEY,
  name_length INTEGER NOT NULL,
  length INTEGER NOT NULL,
  terms BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS ft_doc_lengths(
  chunk INTEGER PRIMARY KEY,
  lengths BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS ft_stats(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  docs INTEGER NOT NULL,
  words INTEGER NOT NULL);
INSERT OR IGNORE INTO ft_stats VALUES(1, 0, 0);
)";


// Calls emit(word, position) for each word of text, numbering from first;
// returns the position after the last word. A word is a run of letters,
// digits and combining marks, folded to lower case without diacritics.
template <class Emit>
std::uint32_t forEachWord(std::string_view text, std::uint32_t first, Emit&& emit);

// One word as it is indexed (empty when it has none of those characters).
std::string foldedWord(std::string_view text);

// A document's occurrences of one word.
// A document's positions of a word. Most words stand once in a document:
// one position is held in place, so that indexing a document does not ask
// for memory for each of its words.
class Positions {
public:
    Positions() = default;
    Positions(std::vector<std::uint32_t>&& all) : size_(all.size())
    {
        if (size_ == 1)
            first_ = all.front();
        else
            more_ = std::move(all);
    }
    void push_back(std::uint32_t p)
    {
        if (size_ == 0)
            first_ = p;
        else if (size_ == 1)
            more_ = {first_, p};
        else
            more_.push_back(p);
        ++size_;
    }
    std::size_t size() const { return size_; }
    const std::uint32_t* begin() const { return size_ == 1 ? &first_ : more_.data(); }
    const std::uint32_t* end() const { return begin() + size_; }

private:
    std::size_t size_ = 0;
    std::uint32_t first_ = 0;
    std::vector<std::uint32_t> more_;  // all of them, when more than one
};

struct Entry {
    DocId doc = 0;
    Positions positions;      // ascending; the count is their number
    std::uint32_t length = 0;  // of the document, in words
};

// A block's two stored parts: documents with counts (and lengths), and
// positions apart, so that a search without phrases never reads positions.
// Both are sequences (of document number steps, counts and lengths; of
// position steps) that a later block of documents extends by appending its
// own bytes.
struct EncodedBlock {
    std::string docs, positions;
};
// after: the last document of the block these entries are appended to (0:
// none); lengths: whether the documents' lengths go with them.
EncodedBlock encodeBlock(const Entry* begin, const Entry* end, bool lengths, DocId after = 0);
// One document's part of the documents' bytes.
void putDocument(std::string& out, DocId step, std::uint32_t count, std::uint32_t length, bool withLength);

// A document's count of a word and its length: a block's bounds are those
// of its documents that no other has a higher count and a shorter length
// than, so that the best score in the block, for any average length, is
// one of theirs. Highest count first.
struct BoundPoint {
    std::uint32_t count, length;
};
using Bounds = std::vector<BoundPoint>;
// The bounds of previous and the entries together.
Bounds boundsOf(const Entry* begin, const Entry* end, const Bounds& previous = {});
// A block's bounds and whether it keeps its documents' lengths.
std::string encodeBounds(const Bounds& bounds, bool lengths);
// False when the bytes are malformed.
bool decodeBounds(std::string_view bytes, Bounds& out, bool& lengths);
// The points alone, as the bounds hold them after that flag.
bool decodePoints(std::string_view bytes, Bounds& out);
// Decodes the documents, counts and (withLengths) lengths, else leaves
// lengths empty; false when the bytes are malformed.
bool decodeDocs(std::string_view bytes, bool withLengths, std::vector<DocId>& docs,
                std::vector<std::uint32_t>& counts, std::vector<std::uint32_t>& lengths);

// An ft_doc_lengths row: the lengths of the chunk's documents from its
// first (0: none), read in place: a count n, n two-byte lengths (0xffff:
// longer) and for each longer one its place and four-byte length, all
// lowest byte first. decodeLengths: false when malformed.
bool decodeLengths(std::string_view row, std::vector<std::uint32_t>& out);
std::string encodeLengths(const std::vector<std::uint32_t>& lengths);
// Whether the row's parts fit its size, so that lengthAt stays within it.
bool lengthsFit(std::string_view row);
// A document's length in a row that fits (0: none).
std::uint32_t lengthAt(std::string_view row, DocId doc);
// A document's length in a decoded row (0: none).
inline std::uint32_t lengthIn(const std::vector<std::uint32_t>& row, DocId doc)
{
    const std::size_t at = doc % LengthChunk;
    return at < row.size() ? row[at] : 0;
}
// Splits the positions part into each document's ascending positions.
bool decodePositions(std::string_view bytes, const std::vector<std::uint32_t>& counts,
                     std::vector<std::vector<std::uint32_t>>& out);

void putVarint(std::string& out, std::uint64_t v);
// Reads one number at p, advancing it; false at the end or on a malformed one.
inline bool getVarint(const char*& p, const char* end, std::uint64_t& v)
{
    if (p < end && !(*p & 0x80)) {
        v = static_cast<unsigned char>(*p++);
        return true;
    }
    v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const auto c = static_cast<unsigned char>(*p++);
        v |= static_cast<std::uint64_t>(c & 0x7f) << shift;
        if (!(c & 0x80))
            return true;
    }
    return false;
}

// A prepared statement of the index, kept for reuse: binding a parameter
// again starts it afresh.
class Sql {
public:
    Sql(sqlite3* db, const char* sql);
    ~Sql();
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    Sql& bind(int index, std::int64_t value);
    Sql& bind(int index, std::string_view text);
    Sql& bindBlob(int index, std::string_view bytes);
    bool step();   // true while a row is there; throws on failure
    void run();    // steps to the end and resets
    void reset();

    std::int64_t integer(int column) const;
    std::string_view text(int column) const;  // valid until the next step
    std::string_view blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    bool stepped_ = false;
    void ready();
};

// Runs sql without parameters; throws on failure.
void execute(sqlite3* db, const char* sql);

// ---- implementation of the template

// The character at p: its length in bytes (at least 1), whether it belongs
// to a word and whether it is ASCII.
struct CharClass {
    std::size_t length;
    bool word, ascii;
};
CharClass classifyWide(const char* p, const char* end);
inline CharClass classify(const char* p, const char* end)
{
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80)
        return classifyWide(p, end);
    const bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return {1, word, true};
}

template <class Emit>
std::uint32_t forEachWord(std::string_view text, std::uint32_t first, Emit&& emit)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    std::string word;
    std::uint32_t position = first;
    while (p < end) {
        const char* start = nullptr;
        bool ascii = true;
        while (p < end) {
            const CharClass c = classify(p, end);
            if (c.word) {
                if (!start)
                    start = p;
                ascii = ascii && c.ascii;
            } else if (start)
                break;
            p += c.length;
        }
        if (!start)
            break;
        const std::string_view raw(start, static_cast<std::size_t>(p - start));
        if (ascii) {
            word.assign(raw);
            for (char& ch : word)
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');
        } else
            word = foldedWord(raw);
        if (word.empty())
            continue;
        if (word.size() <= MaxWordBytes)
            emit(std::string_view(word), position);
        ++position;
    }
    return position;
}

}  // namespace cvft
