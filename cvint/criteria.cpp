/*
 * Translates search criteria between the fixed-width blocks of the interface, the store's
 * ProfileQuery and the index's Query. decodeQbe and encodeQbe mirror each other over the same
 * offsets, so a layout change must reach both. qbeToFullText writes text in the syntax that
 * parseFullText reads, which is why the two must agree on OR, quotes and '*'. scopeDatasets turns
 * a scope block into dataset names, where an empty list stands for every dataset. The functions
 * share no state, and the decoding ones answer nullopt instead of a partly read result.
 */
#include "cvint/criteria.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace cvcrit {

namespace {

// Builds the value from the highest byte down, so neither host byte order nor alignment matters:
// bytes 01 02 00 00 give 0x0201, or 513.
std::int32_t readInt32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<std::int32_t>(v);
}

void writeInt32(char* p, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = static_cast<char>(v & 0xff);
}

// An empty date passes, as an open bound. The digit check comes before std::stoi, which would
// otherwise throw on letters.
bool validDate(const std::string& d)
{
    if (d.empty())
        return true;
    if (d.size() != 10 || d[4] != '-' || d[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(d[i])))
            return false;
    const int month = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Whether the index finds a word in text: a term without one (only
// punctuation) would match nothing and empty the whole query.
bool hasWord(const std::string& text)
{
    bool found = false;
    cvft::forEachWord(text, 0, [&](std::string_view, std::uint32_t) { found = true; });
    return found;
}

// Words of a criteria field as full-text terms; a trailing '*' stays a prefix.
// Every criteria word must occur, so a word that reads as the OR operator is
// quoted to stay a term.
void appendWords(std::string& out, const std::string& text)
{
    std::string word;
    // Ends the current word and appends it if the index would find a word in it. Signs that are
    // not word characters end a word too, so "foo-bar* baz" becomes "foo bar* baz" and a '-' or
    // quote in a field cannot act as an operator.
    auto flush = [&] {
        while (!word.empty() && word.front() == '*')
            word.erase(0, 1);
        // A run of signs such as a middle dot is no word to the index.
        if (hasWord(word)) {
            if (!out.empty())
                out += ' ';
            out += word == "OR" ? "\"OR\"" : word;
        }
        word.clear();
    };
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as word characters, so a multi-byte character is not cut apart.
        if (std::isalnum(u) || u >= 0x80 || (c == '*' && !word.empty()))
            word += c;
        else
            flush();
    }
    // The last word has no separator behind it to flush it.
    flush();
}

}  // namespace

// A field without a zero yields all width bytes. The caller must keep offset + width inside the
// block.
std::string fieldText(const char* block, int offset, int width)
{
    const char* start = block + offset;
    return std::string(start, strnlen(start, static_cast<std::size_t>(width)));
}

void setField(char* block, int offset, int width, const std::string& text)
{
    std::memset(block + offset, 0, static_cast<std::size_t>(width));
    // Copying at most width - 1 bytes leaves the last byte zero, so a field of 9 holds 8
    // characters and its terminator. width must be at least 1.
    std::memcpy(block + offset, text.data(), std::min(text.size(), static_cast<std::size_t>(width - 1)));
}

std::optional<cvstore::ProfileQuery> decodeQbe(const QbeBlock& block, const CommentBlock& comment)
{
    using namespace cvqbe;
    const char* b = block.data();
    cvstore::ProfileQuery q;
    q.numberFrom = readInt32(b + NumFrom);
    q.numberTo = readInt32(b + NumTo);
    q.namePattern = fieldText(b, Name, NameSize);
    q.app = fieldText(b, App, CodeSize);
    q.author = fieldText(b, Author, CodeSize);
    q.typist = fieldText(b, Typist, CodeSize);
    q.createdFrom = fieldText(b, CreatedFrom, DateSize);
    q.createdTo = fieldText(b, CreatedTo, DateSize);
    q.changedFrom = fieldText(b, ChangedFrom, DateSize);
    q.changedTo = fieldText(b, ChangedTo, DateSize);
    q.keywords = fieldText(b, Keywords, KeywordsSize);
    q.addinfo = fieldText(b, AddInfo, AddInfoSize);
    q.checkedOutBy = fieldText(b, CheckedOutBy, CodeSize);
    const auto flags = static_cast<std::uint16_t>(static_cast<unsigned char>(b[Flags]) |
                                                  static_cast<unsigned char>(b[Flags + 1]) << 8);
    q.comment = fieldText(comment.data(), 0, CV_QBECOMMENT_SIZE);
    // A numberTo of 0 is an open end: 500 to 0 is accepted, 500 to 400 is refused.
    if (q.numberFrom < 0 || q.numberTo < 0 || (q.numberTo && q.numberFrom > q.numberTo))
        return std::nullopt;
    // Valid values are 0, 1 and 2. Both bits together (3) would ask for documents that are checked
    // out and not checked out at once.
    if ((flags & ~3u) || flags == 3)
        return std::nullopt;
    for (const auto* d : {&q.createdFrom, &q.createdTo, &q.changedFrom, &q.changedTo})
        if (!validDate(*d))
            return std::nullopt;
    q.onlyCheckedOut = flags & OnlyCheckedOut;
    q.onlyNotCheckedOut = flags & OnlyNotCheckedOut;
    return q;
}

// Does not validate: texts too long for their field are cut, and both check-out flags set would
// give 3, which decodeQbe refuses. Clearing the blocks first also zeroes the reserved bytes, which
// no later write touches.
void encodeQbe(const cvstore::ProfileQuery& q, QbeBlock& block, CommentBlock& comment)
{
    using namespace cvqbe;
    block.fill(0);
    comment.fill(0);
    char* b = block.data();
    writeInt32(b + NumFrom, q.numberFrom);
    writeInt32(b + NumTo, q.numberTo);
    setField(b, Name, NameSize, q.namePattern);
    setField(b, App, CodeSize, q.app);
    setField(b, Author, CodeSize, q.author);
    setField(b, Typist, CodeSize, q.typist);
    setField(b, CreatedFrom, DateSize, q.createdFrom);
    setField(b, CreatedTo, DateSize, q.createdTo);
    setField(b, ChangedFrom, DateSize, q.changedFrom);
    setField(b, ChangedTo, DateSize, q.changedTo);
    setField(b, Keywords, KeywordsSize, q.keywords);
    setField(b, AddInfo, AddInfoSize, q.addinfo);
    setField(b, CheckedOutBy, CodeSize, q.checkedOutBy);
    const std::uint16_t flags = (q.onlyCheckedOut ? OnlyCheckedOut : 0) | (q.onlyNotCheckedOut ? OnlyNotCheckedOut : 0);
    b[Flags] = static_cast<char>(flags & 0xff);
    b[Flags + 1] = static_cast<char>(flags >> 8);
    setField(comment.data(), 0, CV_QBECOMMENT_SIZE, q.comment);
}

std::optional<cvft::Query> parseFullText(const std::string& query)
{
    // One condition of the query: alternatives joined by OR, or a single excluded term when
    // negative is set.
    struct Part {
        std::vector<cvft::Term> any;
        bool negative = false;
    };
    std::vector<Part> parts;
    bool pendingOr = false;
    std::size_t i = 0;
    while (i < query.size()) {
        const char c = query[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        bool negative = false;
        // A '-' at the very end is dropped. One followed by a blank leaves an empty word and is
        // dropped as well, so "a - b" asks for both a and b.
        if (c == '-') {
            negative = true;
            ++i;
            if (i >= query.size())
                break;
        }
        cvft::Term term;
        if (query[i] == '"') {
            const auto close = query.find('"', i + 1);
            if (close == std::string::npos)
                return std::nullopt;
            term.text = query.substr(i + 1, close - i - 1);
            i = close + 1;
            if (!hasWord(term.text))
                continue;
        } else {
            std::size_t end = i;
            while (end < query.size() && !std::isspace(static_cast<unsigned char>(query[end])) && query[end] != '"')
                ++end;
            std::string word = query.substr(i, end - i);
            i = end;
            if (word == "OR" && !negative) {
                // An OR before the first term has nothing to join and is ignored. The flag
                // survives terms skipped for having no word, so the next usable term still joins.
                pendingOr = !parts.empty();
                continue;
            }
            // Must be read before the stars are stripped. "rep*" becomes the prefix term "rep"; a
            // lone "*" strips to nothing and is skipped.
            term.prefix = word.size() > 1 && word.back() == '*';
            while (!word.empty() && word.back() == '*')
                word.pop_back();
            if (!hasWord(word))
                continue;
            term.text = std::move(word);
        }
        // "a b OR c OR d" gives two parts, {a} and {b, c, d}. An excluded term neither joins a
        // group nor takes alternatives, so in "a -b OR c" the c becomes a required part of its
        // own.
        if (pendingOr && !negative && !parts.empty() && !parts.back().negative)
            parts.back().any.push_back(std::move(term));
        else
            parts.push_back(Part{{std::move(term)}, negative});
        pendingOr = false;
    }
    cvft::Query out;
    for (auto& p : parts) {
        // A negative part holds exactly one term, so front() is all of it.
        if (p.negative)
            out.none.push_back(std::move(p.any.front()));
        else
            out.all.push_back(std::move(p.any));
    }
    if (out.all.empty())
        return std::nullopt;
    return out;
}

std::optional<std::string> qbeToFullText(const cvstore::ProfileQuery& q)
{
    std::string out;
    for (const auto* field : {&q.namePattern, &q.keywords, &q.addinfo, &q.comment})
        appendWords(out, *field);
    // One byte of the block is kept for the terminating zero. An oversized result is refused,
    // since cutting it would lose or shorten words and change what the query matches.
    if (out.empty() || out.size() > CV_FULLTEXT_SIZE - 1)
        return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> scopeDatasets(const cvscope_t& scope, const std::string& current)
{
    switch (scope.mode) {
    case CV_SCOPE_CURRENT:
        // The all-datasets marker is a view, not a dataset name, so it maps to the empty list.
        if (current == CV_ALL_DATASETS)
            return std::vector<std::string>{};
        return std::vector<std::string>{current};
    case CV_SCOPE_ALL:
        return std::vector<std::string>{};
    case CV_SCOPE_LISTED: {
        std::vector<std::string> names;
        for (const auto& entry : scope.datasets) {
            // A name of eight characters fills its entry and has no terminator, hence the bounded
            // length.
            const std::string name(entry, strnlen(entry, sizeof entry));
            if (name.empty())
                continue;
            if (!cvstore::DocumentStore::validCode(name, CV_DATASET_MAXLEN))
                return std::nullopt;
            names.push_back(name);
        }
        // Returning the empty list here would widen a scope that names nothing to every dataset.
        if (names.empty())
            return std::nullopt;
        return names;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace cvcrit
