/*
 * Turns words, posting lists, document lengths and score bounds of a full-text index into compact
 * bytes and back, and wraps the SQLite statements and their errors. encodeBlock writes a run of
 * entries as two streams, documents and positions; decodeDocs has to come first in reading,
 * because the counts it yields tell decodePositions where one document's positions end. Numbers
 * are mostly stored as varints of the difference to the one before, so input must be in ascending
 * order. The decode functions answer false for malformed bytes, while SQL failures are thrown as
 * StoreError.
 */
#include "cvint/fulltext_format.h"

#include "cvint/sqlite_db.h"

#include <QChar>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>

namespace cvft {


namespace {

// The code point of a UTF-8 sequence at p, or -1 with length 1 when malformed.
char32_t decodeUtf8(const char* p, const char* end, std::size_t& length)
{
    const auto c = static_cast<unsigned char>(*p);
    std::size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    // Set before any check, so that a caller steps over one byte of a malformed sequence and tries
    // again at the next.
    length = 1;
    if (n == 0 || static_cast<std::size_t>(end - p) < n)
        return static_cast<char32_t>(-1);
    // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for 2, 3 or 4 bytes. For C3 A9
    // that is 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto t = static_cast<unsigned char>(p[i]);
        if ((t & 0xc0) != 0x80)
            return static_cast<char32_t>(-1);
        cp = (cp << 6) | (t & 0x3f);
    }
    // Rejects overlong forms, surrogates and values past the last code point. Overlong two-byte
    // forms never get here, since their lead bytes lie below 0xc2.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
        return static_cast<char32_t>(-1);
    length = n;
    return cp;
}

}  // namespace

// Needs p < end, and is meant for bytes outside ASCII: decodeUtf8 gives an ASCII byte back as
// malformed. Combining marks count here together with letters, though foldedWord drops them later.
CharClass classifyWide(const char* p, const char* end)
{
    std::size_t length = 1;
    const char32_t cp = decodeUtf8(p, end, length);
    if (cp == static_cast<char32_t>(-1))
        return {1, false, false};
    return {length, QChar::isLetterOrNumber(cp) || QChar::isMark(cp), false};
}

// Compatibility decomposition splits an accented letter into letter and mark, and the filter then
// drops the mark: "É" becomes "E" and, case-folded, "e". Text without a letter or number gives an
// empty string.
std::string foldedWord(std::string_view text)
{
    const QString decomposed =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const char32_t cp : decomposed.toUcs4())
        if (QChar::isLetterOrNumber(cp))
            out += QString::fromUcs4(&cp, 1);
    return out.toCaseFolded().toStdString();
}

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes AC 02.
void putVarint(std::string& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}


// A document's step and whether it counts the word more than once share a
// number: most count it once.
void putDocument(std::string& out, DocId step, std::uint32_t count, std::uint32_t length, bool withLength)
{
    // Widened to 64 bits so that the shift loses nothing. Step 5 with count 3 gives 11, then 1 for
    // the count less 2. A count of 0 would be written like 1, so an entry needs at least one
    // position.
    putVarint(out, (std::uint64_t{step} << 1) | (count > 1 ? 1 : 0));
    if (count > 1)
        putVarint(out, count - 2);
    if (withLength)
        putVarint(out, length);
}

// Entries must ascend by document, beyond after, and positions must ascend within each entry; the
// unsigned differences would wrap otherwise. Positions start again from 0 for each document.
EncodedBlock encodeBlock(const Entry* begin, const Entry* end, bool lengths, DocId after)
{
    EncodedBlock out;
    DocId previous = after;
    for (const Entry* e = begin; e != end; ++e) {
        putDocument(out.docs, e->doc - previous, static_cast<std::uint32_t>(e->positions.size()), e->length, lengths);
        previous = e->doc;
        std::uint32_t last = 0;
        for (const auto p : e->positions) {
            putVarint(out.positions, p - last);
            last = p;
        }
    }
    return out;
}

namespace {

// Marks a two-byte slot whose length, 0xffff or more, stands in a record after the slots.
constexpr std::uint32_t Longer = 0xffff;

// Lowest byte first, as putBytes writes them. The caller makes sure that at + n lies within row.
std::uint32_t bytesAt(std::string_view row, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(row[at + static_cast<std::size_t>(i)]);
    return v;
}

void putBytes(std::string& out, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

// A row is a two-byte slot count n, n two-byte slots, then six-byte records of slot number and
// full length. Three slots and one record take 2 + 6 + 6 = 14 bytes. An empty row is valid and
// holds no lengths.
bool lengthsFit(std::string_view row)
{
    if (row.empty())
        return true;
    if (row.size() < 2)
        return false;
    const std::size_t n = bytesAt(row, 0, 2);
    return n <= LengthChunk && row.size() >= 2 + 2 * n && (row.size() - 2 - 2 * n) % 6 == 0;
}

// Expects a row that lengthsFit accepts, as it checks little itself. A document past the last slot
// has length 0, which is what encodeLengths relies on when it cuts trailing zeros.
std::uint32_t lengthAt(std::string_view row, DocId doc)
{
    const std::size_t at = doc % LengthChunk;
    if (row.empty() || at >= bytesAt(row, 0, 2))
        return 0;
    const std::uint32_t v = bytesAt(row, 2 + 2 * at, 2);
    if (v != Longer)
        return v;
    for (std::size_t p = 2 + 2 * bytesAt(row, 0, 2); p + 6 <= row.size(); p += 6)
        if (bytesAt(row, p, 2) == at)
            return bytesAt(row, p + 2, 4);
    return 0;
}

bool decodeLengths(std::string_view row, std::vector<std::uint32_t>& out)
{
    out.clear();
    if (!lengthsFit(row))
        return false;
    const std::size_t n = row.empty() ? 0 : bytesAt(row, 0, 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(lengthAt(row, static_cast<DocId>(i)));
        // lengthAt answers 0 when a marked slot has no record, and a record below the marker's
        // value would not have needed one; either means a damaged row.
        if (bytesAt(row, 2 + 2 * i, 2) == Longer && out.back() < Longer)
            return false;
    }
    return true;
}

// Lengths beyond LengthChunk are not written. {5, 70000, 0} is cut to two slots: 02 00, 05 00, FF
// FF, then the record 01 00 70 11 01 00.
std::string encodeLengths(const std::vector<std::uint32_t>& lengths)
{
    std::size_t n = std::min<std::size_t>(lengths.size(), LengthChunk);
    while (n > 0 && lengths[n - 1] == 0)
        --n;
    std::string out;
    putBytes(out, static_cast<std::uint32_t>(n), 2);
    for (std::size_t i = 0; i < n; ++i)
        putBytes(out, std::min(lengths[i], Longer), 2);
    for (std::size_t i = 0; i < n; ++i)
        if (lengths[i] >= Longer) {
            putBytes(out, static_cast<std::uint32_t>(i), 2);
            putBytes(out, lengths[i], 4);
        }
    return out;
}

namespace {

// Beyond this many, neighbours are merged into one point that bounds both.
constexpr std::size_t MaxBoundPoints = 8;

}  // namespace

// Keeps the points no other point beats with at least the count and at most the length. Taking
// previous in makes the result cover the earlier entries too.
Bounds boundsOf(const Entry* begin, const Entry* end, const Bounds& previous)
{
    Bounds all = previous;
    for (const Entry* e = begin; e != end; ++e)
        all.push_back(BoundPoint{static_cast<std::uint32_t>(e->positions.size()), e->length});
    std::sort(all.begin(), all.end(), [](const BoundPoint& a, const BoundPoint& b) {
        return a.count > b.count || (a.count == b.count && a.length < b.length);
    });
    Bounds out;
    // Counts fall along the sorted list, so a point adds something only if it is shorter than the
    // last one kept: of (5,100), (3,80), (2,90) the last is dropped.
    for (const auto& p : all)
        if (out.empty() || p.length < out.back().length)
            out.push_back(p);
    while (out.size() > MaxBoundPoints) {
        Bounds merged;
        // A pair becomes the higher count with the shorter length, (5,100) and (3,80) giving
        // (5,80), so the merged point is never weaker than either. An odd last point stays as it
        // is.
        for (std::size_t i = 0; i < out.size(); i += 2)
            merged.push_back(i + 1 < out.size() ? BoundPoint{out[i].count, out[i + 1].length} : out[i]);
        out = std::move(merged);
    }
    return out;
}

std::string encodeBounds(const Bounds& bounds, bool lengths)
{
    std::string out(1, lengths ? '\1' : '\0');
    for (const auto& p : bounds) {
        putVarint(out, p.count);
        putVarint(out, p.length);
    }
    return out;
}

// The first byte is the flag encodeBounds wrote. Bounds without a single point are refused, and
// lengths may already be set when the points turn out malformed.
bool decodeBounds(std::string_view bytes, Bounds& out, bool& lengths)
{
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) > 1)
        return false;
    lengths = bytes[0] == 1;
    return decodePoints(bytes.substr(1), out);
}

bool decodePoints(std::string_view bytes, Bounds& out)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    out.clear();
    std::uint64_t count = 0, length = 0;
    while (p < end) {
        if (!getVarint(p, end, count) || !getVarint(p, end, length) || count == 0 || count > UINT32_MAX ||
            length > UINT32_MAX || out.size() == BlockSize)
            return false;
        out.push_back(BoundPoint{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(length)});
    }
    return !out.empty();
}

// Sums start from 0, so the numbers come out relative to the after given to encodeBlock.
// withLengths must match how the block was written, or lengths are taken for steps.
bool decodeDocs(std::string_view bytes, bool withLengths, std::vector<DocId>& docs,
                std::vector<std::uint32_t>& counts, std::vector<std::uint32_t>& lengths)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    docs.clear();
    counts.clear();
    lengths.clear();
    std::uint64_t doc = 0, step = 0, count = 1, length = 0;
    while (p < end) {
        if (!getVarint(p, end, step) || ((step & 1) && (!getVarint(p, end, count) || count > UINT32_MAX)))
            return false;
        count = step & 1 ? count + 2 : 1;
        const std::uint64_t delta = step >> 1;
        // A zero step would repeat a document, so the numbers strictly ascend; a first document of
        // 0 is caught by the check on the sum.
        if ((delta == 0 && !docs.empty()) || docs.size() == BlockSize)
            return false;
        if (withLengths) {
            if (!getVarint(p, end, length) || count > length || length > UINT32_MAX)
                return false;
            lengths.push_back(static_cast<std::uint32_t>(length));
        }
        doc += delta;
        if (doc == 0 || doc >= NoDoc)
            return false;
        docs.push_back(static_cast<DocId>(doc));
        counts.push_back(static_cast<std::uint32_t>(count));
    }
    return !docs.empty();
}

bool decodePositions(std::string_view bytes, const std::vector<std::uint32_t>& counts,
                     std::vector<std::vector<std::uint32_t>>& out)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    out.resize(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // A position takes at least one byte, so a larger count is damage; checking first avoids a
        // huge allocation.
        if (counts[i] > bytes.size())
            return false;
        out[i].resize(counts[i]);
        std::uint64_t position = 0, v = 0;
        for (std::uint32_t j = 0; j < counts[i]; ++j) {
            // Only a document's first position may be 0 as stored; a later zero would repeat the
            // one before.
            if (!getVarint(p, end, v) || (j > 0 && v == 0))
                return false;
            position += v;
            if (position > UINT32_MAX)
                return false;
            out[i][j] = static_cast<std::uint32_t>(position);
        }
    }
    // Bytes left over mean that counts and positions do not belong together.
    return p == end;
}

Sql::Sql(sqlite3* db, const char* sql) : db_(db)
{
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
        throw cvstore::StoreError(std::string("full-text index: ") + sqlite3_errmsg(db));
}

Sql::~Sql()
{
    sqlite3_finalize(st_);
}

// A statement is reused by binding it again: one stepped since is reset first.
void Sql::ready()
{
    // SQLite refuses to bind to a statement that is still running. A reset keeps earlier bindings,
    // so parameters not bound again hold their old values.
    if (stepped_) {
        sqlite3_reset(st_);
        stepped_ = false;
    }
}

Sql& Sql::bind(int index, std::int64_t value)
{
    ready();
    sqlite3_bind_int64(st_, index, value);
    return *this;
}

Sql& Sql::bind(int index, std::string_view text)
{
    ready();
    // SQLITE_TRANSIENT has SQLite copy the bytes, so the view need not outlive the call.
    sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Sql& Sql::bindBlob(int index, std::string_view bytes)
{
    ready();
    sqlite3_bind_blob(st_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Sql::step()
{
    stepped_ = true;
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Copied before the reset, as later SQLite calls may overwrite the message.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(st_);
    throw cvstore::StoreError("full-text index: " + message);
}

// Also clears the bindings, so parameters must be bound anew before the next run.
void Sql::run()
{
    while (step()) {
    }
    reset();
}

void Sql::reset()
{
    stepped_ = false;
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

std::int64_t Sql::integer(int column) const
{
    return sqlite3_column_int64(st_, column);
}

// The view points into SQLite's memory and ends with the next step or reset. The text is fetched
// before its size, so that the size is that of the UTF-8 form; NULL reads as empty.
std::string_view Sql::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, column))) : std::string_view();
}

std::string_view Sql::blob(int column) const
{
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, column));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, column))) : std::string_view();
}

void execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and freed before the throw leaves the
        // function.
        const std::string text = message ? message : "failed";
        sqlite3_free(message);
        throw cvstore::StoreError("full-text index: " + text);
    }
}

}  // namespace cvft
