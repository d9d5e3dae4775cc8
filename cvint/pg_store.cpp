/*
 * Keeps documents, their versions and file contents, users, groups and applications in a
 * PostgreSQL database, with the full-text index updated in the same transactions. Construction
 * finds or makes the tables and upgrades an older layout before anything else runs. Edits,
 * deletions, check-outs and check-ins lock the profile row, test who holds it, write, and then
 * commit; imports share one batch whose index entries are flushed just before its commit. File
 * bytes go in through FileChunks as rows of at most 1 MiB and come back through fetchVersion().
 * Triggers in the schema fill the change feed that changes() reads.
 */
#include "cvint/pg_store.h"

#include "cvint/pg_fulltext.h"
#include "cvint/text_extract.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_map>

namespace cvstore {

namespace {

// 1: full text as tsvector with a GIN index; 2: the store's own index.
constexpr std::int64_t SchemaVersion = 2;
// Contents go to the database in pieces of this size, so that no document
// is ever whole in memory.
constexpr std::size_t ChunkBytes = 1 << 20;

using cvpg::Param;
using cvpg::Result;

// Being noreturn, it lets callers go on after a test without an else branch: what follows a
// refuse() may rely on the condition having held.
[[noreturn]] void refuse(Refusal why, const std::string& text)
{
    throw RefusedError(why, text);
}

// Tells a lost race for a unique key from other database errors, by PostgreSQL's SQLSTATE for
// unique_violation rather than by the message, whose wording depends on the server's language.
bool isUniqueViolation(const cvpg::QueryError& e)
{
    return e.state() == "23505";
}

// Times as text ("YYYY-MM-DD HH:MM:SS", UTC) and names as the SQLite store
// keeps them (codes and dataset names unique and found whatever their case); numbers from a sequence, so that importers do not wait for
// each other. The change feed's sequence is a counter row instead: its row
// lock orders the writers, so sequence order is commit order and a reader
// never passes a change that commits later.
const char* const schema = R"(
CREATE TABLE store_meta(name text PRIMARY KEY, value bigint NOT NULL);
CREATE TABLE datasets(id bigserial PRIMARY KEY, name text NOT NULL, description text NOT NULL DEFAULT '');
CREATE UNIQUE INDEX datasets_name ON datasets(lower(name));
CREATE TABLE groups(code text PRIMARY KEY, name text NOT NULL);
CREATE UNIQUE INDEX groups_code ON groups(lower(code));
CREATE TABLE users(
  code text PRIMARY KEY, login text NOT NULL UNIQUE, full_name text NOT NULL DEFAULT '',
  group_code text NOT NULL, manager boolean NOT NULL DEFAULT false,
  dataset text NOT NULL DEFAULT '');
CREATE UNIQUE INDEX users_code ON users(lower(code));
CREATE TABLE applications(
  code text PRIMARY KEY, class text NOT NULL, description text NOT NULL DEFAULT '', command text NOT NULL,
  extension text NOT NULL DEFAULT '');
CREATE UNIQUE INDEX applications_code ON applications(lower(code));
CREATE SEQUENCE document_numbers AS integer;
CREATE TABLE profiles(
  id bigserial PRIMARY KEY, dataset_id bigint NOT NULL REFERENCES datasets(id), number integer NOT NULL UNIQUE,
  name text NOT NULL, app text NOT NULL DEFAULT '', author text NOT NULL, typist text NOT NULL DEFAULT '',
  created text NOT NULL, changed text NOT NULL, keywords text NOT NULL DEFAULT '', comment text NOT NULL DEFAULT '',
  addinfo text NOT NULL DEFAULT '', checked_out_by text NOT NULL DEFAULT '', checkout_path text NOT NULL DEFAULT '',
  revision bigint NOT NULL DEFAULT 0, changed_by text NOT NULL DEFAULT '');
CREATE INDEX profiles_dataset ON profiles(dataset_id);
CREATE INDEX profiles_changed ON profiles(changed, number);
CREATE TABLE versions(
  id bigserial PRIMARY KEY, profile_id bigint NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  version integer NOT NULL, original_name text NOT NULL DEFAULT '', created text NOT NULL, author text NOT NULL,
  size bigint NOT NULL DEFAULT 0, source bytea, sha256 text NOT NULL DEFAULT '', UNIQUE(profile_id, version));
CREATE INDEX versions_source ON versions(source);
CREATE TABLE contents(
  version_id bigint NOT NULL REFERENCES versions(id) ON DELETE CASCADE, chunk integer NOT NULL,
  data bytea NOT NULL, PRIMARY KEY(version_id, chunk));
ALTER TABLE contents ALTER COLUMN data SET STORAGE EXTERNAL;
CREATE TABLE counters(name text PRIMARY KEY, value bigint NOT NULL);
INSERT INTO counters VALUES('changes', 0);
CREATE TABLE document_changes(
  number integer PRIMARY KEY, seq bigint NOT NULL UNIQUE, out_since text NOT NULL DEFAULT '',
  edit_seq bigint NOT NULL DEFAULT 0, edit_by text NOT NULL DEFAULT '');
CREATE FUNCTION next_change() RETURNS bigint LANGUAGE sql AS
  $$ UPDATE counters SET value = value + 1 WHERE name = 'changes' RETURNING value $$;
CREATE FUNCTION feed_checkout() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF old.checked_out_by IS DISTINCT FROM new.checked_out_by THEN
    INSERT INTO document_changes(number, seq, out_since)
    VALUES(new.number, next_change(),
           CASE WHEN new.checked_out_by <> '' THEN to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')
           ELSE '' END)
    ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, out_since = excluded.out_since;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER document_changes_checkout AFTER UPDATE OF checked_out_by ON profiles
  FOR EACH ROW EXECUTE FUNCTION feed_checkout();
CREATE FUNCTION feed_profile() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE n bigint := next_change();
BEGIN
  INSERT INTO document_changes(number, seq, edit_seq, edit_by) VALUES(new.number, n, n, new.changed_by)
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, edit_seq = excluded.edit_seq, edit_by = excluded.edit_by;
  RETURN NULL;
END $$;
CREATE TRIGGER document_changes_profile AFTER UPDATE OF name, app, typist, keywords, comment, addinfo ON profiles
  FOR EACH ROW EXECUTE FUNCTION feed_profile();
CREATE FUNCTION feed_version() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE n bigint := next_change();
BEGIN
  INSERT INTO document_changes(number, seq, edit_seq, edit_by)
  SELECT p.number, n, n, new.author FROM profiles p WHERE p.id = new.profile_id
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, edit_seq = excluded.edit_seq, edit_by = excluded.edit_by;
  RETURN NULL;
END $$;
CREATE TRIGGER document_changes_version AFTER INSERT ON versions
  FOR EACH ROW WHEN (new.version > 1) EXECUTE FUNCTION feed_version();
CREATE FUNCTION feed_delete() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO document_changes(number, seq) VALUES(old.number, next_change())
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, out_since = '';
  RETURN NULL;
END $$;
CREATE TRIGGER document_changes_delete AFTER DELETE ON profiles
  FOR EACH ROW EXECUTE FUNCTION feed_delete();
)";

// A new document in one call (see newDocument).
const char* const addDocument = R"(
CREATE FUNCTION add_document(
  p_dataset text, p_name text, p_app text, p_author text, p_typist text, p_now text, p_keywords text,
  p_comment text, p_addinfo text, p_original text, p_size bigint, p_source bytea, p_sha text, p_chunk bytea,
  OUT o_id bigint, OUT o_number integer, OUT o_version bigint, OUT o_failure text)
LANGUAGE plpgsql AS $$
BEGIN
  o_failure := '';
  INSERT INTO profiles(dataset_id, number, name, app, author, typist, created, changed, keywords, comment, addinfo)
  SELECT d.id, nextval('document_numbers'), p_name, p_app, p_author, p_typist, p_now, p_now, p_keywords, p_comment,
         p_addinfo
  FROM datasets d
  WHERE lower(d.name) = lower(p_dataset)
    AND (p_app = '' OR EXISTS (SELECT 1 FROM applications a WHERE lower(a.code) = lower(p_app)))
  RETURNING id, number INTO o_id, o_number;
  IF o_id IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO versions(profile_id, version, original_name, created, author, size, source, sha256)
  VALUES(o_id, 1, p_original, p_now, p_author, p_size, p_source, p_sha) RETURNING id INTO o_version;
  INSERT INTO contents(version_id, chunk, data) VALUES(o_version, 0, p_chunk);
EXCEPTION WHEN OTHERS THEN
  o_id := NULL;
  o_number := NULL;
  o_version := NULL;
  o_failure := SQLERRM;
END $$;
)";

using cvpg::textArray;

// The array goes to the server as one parameter, so its names are folded here, while the column
// side of the comparison is folded by lower() in the SQL. Both foldings have to agree for a name
// to be found.
std::vector<std::string> lowered(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const auto& n : names)
        out.push_back(QString::fromStdString(n).toLower().toStdString());
    return out;
}

// Expects the columns dataset name, number, document name and score in this order. The queries
// that do not rank select a constant 0 as the fourth column.
std::vector<Hit> readHits(const Result& r)
{
    std::vector<Hit> hits;
    for (int i = 0; i < r.rows(); ++i)
        hits.push_back(Hit{r.text(i, 0), static_cast<std::int32_t>(r.integer(i, 1)), r.text(i, 2), r.real(i, 3)});
    return hits;
}

// A bytea column read as text ("\\x" and hex digits).
std::string unescapedBytes(const std::string& hex)
{
    // Without the prefix there is nothing to decode and the result is empty. With it, the text
    // \x2f61 becomes the two bytes "/a".
    if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x')
        return {};
    return QByteArray::fromHex(QByteArray::fromStdString(hex.substr(2))).toStdString();
}

// Reads by position, so the order must stay that of userColumns. The manager column is a boolean,
// which PostgreSQL writes as "t" or "f" in text form.
User readUser(const Result& r, int i)
{
    return User{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4) == "t", r.text(i, 5)};
}

// Reads by position, so the order must stay that of appColumns.
Application readApplication(const Result& r, int i)
{
    return Application{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4)};
}



// ILIKE ignores the case of every letter; lower() does for equality.
const CaseBlindSql kCaseBlind{
    [](const char* column) { return "lower(" + std::string(column) + ") = lower(?)"; },
    [](const char* column) { return std::string(column) + " ILIKE ?"; },
};

// The conditions of a profile query over profiles p and datasets d, with
// PostgreSQL's numbered parameters.
std::string profileConditions(const ProfileQuery& q, const std::vector<std::string>& datasets,
                              std::vector<Param>& values)
{
    // The constant condition lets each fragment begin with AND, whether or not another one came
    // before it.
    std::string sql = " WHERE true";
    // The value is stored before its number is taken, so the number is the value's 1-based place
    // in the list: with two values already there, the third gives "$3". Each fragment passed here
    // must hold a question mark, since the position found is used unchecked.
    auto add = [&](std::string fragment, Param value) {
        values.push_back(std::move(value));
        fragment.replace(fragment.find('?'), 1, "$" + std::to_string(values.size()));
        sql += fragment;
    };
    // The shared function writes the conditions with question marks. Those with a value go through
    // add() to be numbered; one without a value has nothing to bind and is appended as it stands.
    for (auto& c : cvstore::profileConditions(q, kCaseBlind)) {
        if (!c.value)
            sql += c.sql;
        else if (const auto* number = std::get_if<std::int64_t>(&*c.value))
            add(c.sql, *number);
        else
            add(c.sql, std::get<std::string>(*c.value));
    }
    // No datasets means no limit, so the condition is left out; an empty array would match no row
    // at all.
    if (!datasets.empty())
        add(" AND lower(d.name) = ANY(?::text[])", textArray(lowered(datasets)));
    return sql;
}

// A file read a chunk at a time, its size and hash counted on the way.
class FileChunks {
public:
    // Refuses what is not a regular file before opening it, so that a directory is reported at
    // once and a named pipe cannot make open() wait for a writer. The error_code overload turns a
    // failed lookup into the same refusal instead of an exception of another type.
    explicit FileChunks(const std::string& file) : file_(file), buffer_(ChunkBytes, '\0')
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            refuse(Refusal::Invalid, "no file " + file);
        // O_CLOEXEC keeps the descriptor from being inherited by programs started while the file
        // is being read.
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            refuse(Refusal::Invalid, CopyResult{errno, 0, {}}.why(file));
    }
    // Runs only for a fully constructed object, so the descriptor is a valid one here: a refusal
    // in the constructor leaves nothing open.
    ~FileChunks() { ::close(fd_); }
    FileChunks(const FileChunks&) = delete;
    FileChunks& operator=(const FileChunks&) = delete;

    // The next piece; empty at the end.
    std::string_view next()
    {
        // Fills the whole buffer before returning, since read() may deliver less than was asked
        // for. A file of 2.5 MiB gives pieces of 1, 1 and 0.5 MiB. The view returned points into
        // buffer_ and is overwritten by the next call, so a piece must be stored before another
        // one is read.
        std::size_t filled = 0;
        while (filled < buffer_.size()) {
            const auto n = ::read(fd_, buffer_.data() + filled, buffer_.size() - filled);
            // A signal interrupted the call before any byte came; nothing is lost by asking again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                refuse(Refusal::Invalid, CopyResult{errno, 0, {}}.why(file_));
            // Only a read of zero bytes proves the end. A file of exactly 1 MiB fills the buffer
            // without reaching it, so ended() is still false after its single piece, and one more
            // call returns an empty piece and sets it.
            if (n == 0) {
                ended_ = true;
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
        // Size and hash take in just the bytes read in this call, not the whole buffer, whose tail
        // may still hold the previous piece.
        size_ += static_cast<std::int64_t>(filled);
        hash_.addData(QByteArrayView(buffer_.data(), static_cast<qsizetype>(filled)));
        return {buffer_.data(), filled};
    }
    bool ended() const { return ended_; }
    // Counts what next() has returned so far, so it is the file's size only once ended() is true;
    // the same holds for sha256().
    std::int64_t size() const { return size_; }
    std::string sha256() const { return hash_.result().toHex().toStdString(); }

private:
    std::string file_;
    int fd_ = -1;
    // Allocated once at full size and used again for each piece, which bounds the memory for a
    // file of any length.
    std::string buffer_;
    bool ended_ = false;
    std::int64_t size_ = 0;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// The name as text: bytes that are not UTF-8 become replacement marks.
std::string originalName(const std::string& file)
{
    return QString::fromStdString(std::filesystem::path(file).filename().string()).toStdString();
}

// The rest of a file's chunks, numbered from first.
void writeChunks(cvpg::Connection& db, std::int64_t versionId, FileChunks& chunks, std::int64_t first)
{
    // Chunk 0 is written even when it is empty, so an empty file still has one row. Later chunks
    // are written only when they hold bytes: after a file of exactly 1 MiB the next read comes
    // back empty and the loop ends without a second row.
    for (std::int64_t chunk = first; chunk == 0 || !chunks.ended(); ++chunk) {
        const auto piece = chunks.next();
        if (piece.empty() && chunk > 0)
            break;
        db.exec("INSERT INTO contents(version_id, chunk, data) VALUES($1, $2, $3)",
                 {versionId, chunk, Param::bytes(piece)});
    }
}

std::string absolute(const std::string& file)
{
    // The path is made absolute so that it still names the same file when the program is later run
    // from another folder. With the error_code overload a failure gives an empty path instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::absolute(file, ec).string();
}

}  // namespace

// Leaves a usable store of the current schema or throws. A store that exists is opened whatever
// the value of create; that flag only allows making one where none was found.
PgStore::PgStore(const std::string& conninfo, bool create, Access access)
    : db_(conninfo), fulltext_(std::make_unique<cvpgft::PgTables>(db_))
{
    // A session with this setting makes PostgreSQL itself turn down writes in transactions that do
    // not ask for write access, so read-only use does not rest on the checks in this constructor
    // alone.
    if (access == Access::ReadOnly)
        db_.setSessionSetup("SET default_transaction_read_only = on");
    // One exchange answers both questions: whether store_meta is found on the search path, and how
    // many tables the current schema holds.
    const auto state = db_.exec(
        "SELECT to_regclass('store_meta') IS NOT NULL, "
        "(SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema())");
    if (state.text(0, 0) != "t") {
        // Tables without store_meta belong to something else, so nothing is created among them,
        // even when create is set.
        if (state.integer(0, 1) > 0)
            throw StoreError("the database holds tables but no store of the DMS");
        if (!create || access == Access::ReadOnly)
            throw StoreError("no store in the database (make it with dmsadmin create)");
        makeSchema();
    }
    // Read after makeSchema(), so a store made just now, by this process or by one that got there
    // first, passes through the same test as an old one.
    const auto version = schemaVersion();
    // A newer layout may have tables or rules this code does not know, so it is turned away before
    // anything is read from it or written to it.
    if (version > SchemaVersion)
        throw StoreError("the store was made by a newer version of the DMS (schema " + std::to_string(version) +
                         ", this one knows up to " + std::to_string(SchemaVersion) + ")");
    if (version < SchemaVersion) {
        // An upgrade rewrites tables, which a read-only session cannot do. The separate exception
        // type lets a caller tell this case from a store that cannot be opened at all.
        if (access == Access::ReadOnly)
            throw OlderStoreError("the store is of an older version: open it once with write access to upgrade it");
        upgrade();
    }
    // Prepared and run once now, so that the first search does not pay for it.
    fulltext_.prepareSearch();
}

PgStore::~PgStore() = default;

// Makes all tables, functions and triggers in one transaction. PostgreSQL's CREATE statements are
// transactional, so a failure half-way leaves no partial store behind for the next start to
// stumble over.
void PgStore::makeSchema()
{
    cvpg::Transaction tx(db_);
    // Two first users at once: the second waits and finds the store made.
    db_.run("SELECT pg_advisory_xact_lock(4242001)");
    // The test in the constructor was made without the lock and may be out of date, so it is
    // repeated here. Returning without a commit loses nothing, as nothing was written, and the
    // advisory lock goes with the transaction.
    if (db_.exec("SELECT to_regclass('store_meta') IS NOT NULL").text(0, 0) == "t")
        return;
    db_.run(schema);
    db_.run(addDocument);
    db_.run(cvpgft::schema);
    // Written in the same transaction as the tables, so a store that can be seen has its version
    // number too.
    db_.exec("INSERT INTO store_meta VALUES('schema', $1)", {SchemaVersion});
    tx.commit();
    // Set only after the commit, and not on the early return, so it is true just for the process
    // that really made the store.
    made_ = true;
}

// Replaces the older full-text table by the index tables and indexes each document again, in a
// single transaction: other sessions see either the old store or the finished new one. The lock
// key is the one makeSchema() takes, so creating and upgrading exclude each other.
void PgStore::upgrade()
{
    cvpg::Transaction tx(db_);
    // Two desktops opening an old store at once: the second finds it done.
    db_.run("SELECT pg_advisory_xact_lock(4242001)");
    if (schemaVersion() >= SchemaVersion)
        return;
    // The tsvector table gives way to the index's own tables, filled anew
    // from each document's latest content, as an import would.
    db_.run("DROP TABLE fulltext");
    // PostgreSQL tells functions apart by their argument types. The function dropped here has
    // fifteen arguments and the one created next has fourteen, so without the drop both would
    // exist side by side as overloads.
    db_.run("DROP FUNCTION add_document(text, text, text, text, text, text, text, text, text, text, bigint, bytea, "
            "text, bytea, text)");
    db_.run(addDocument);
    db_.run(cvpgft::schema);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw StoreError("no temporary folder to read the documents' texts in");
    const std::string file = scratch.filePath(QStringLiteral("content")).toStdString();
    // The outer join keeps profiles that have no version; their maximum is NULL, and they are
    // indexed by name and keywords alone.
    const auto all = db_.exec(
        "SELECT p.id, p.name, p.keywords, max(v.version) FROM profiles p LEFT JOIN versions v ON v.profile_id = p.id "
        "GROUP BY p.id ORDER BY p.id");
    fulltext_.startBatch();
    for (int i = 0; i < all.rows(); ++i) {
        std::string text;
        if (!all.isNull(i, 3)) {
            Version v;
            v.profileId = all.integer(i, 0);
            v.number = static_cast<int>(all.integer(i, 3));
            // When the copy to the temporary file reports an error, the text stays empty and the
            // document is still indexed by its name and keywords. Content whose size does not
            // match makes fetchVersion() throw instead, which ends the upgrade.
            if (fetchVersion(v, file).ok())
                text = extractText(file);
            std::error_code ec;
            // The same path serves each document in turn, so the file is removed before the next
            // one. A file that was never written is no error here.
            std::filesystem::remove(file, ec);
        }
        fulltext_.add(static_cast<cvft::DocId>(all.integer(i, 0)), all.text(i, 1) + " " + all.text(i, 2), text);
        // Flushes after each 500th document, which bounds what is held back in memory. With 1200
        // documents that is after i = 499 and i = 999, and the flush below the loop takes the last
        // 200.
        if (i % 500 == 499)
            fulltext_.flush();
    }
    fulltext_.flush();
    fulltext_.endBatch();
    // The new number becomes visible together with the filled index. If the transaction fails, the
    // store still counts as old and the next opening with write access begins again.
    db_.exec("UPDATE store_meta SET value = $1 WHERE name = 'schema'", {SchemaVersion});
    tx.commit();
}

// A store_meta without the schema row counts as version 0, which is older than any real one.
std::int64_t PgStore::schemaVersion()
{
    const auto r = db_.exec("SELECT value FROM store_meta WHERE name = 'schema'");
    return r.rows() ? r.integer(0, 0) : 0;
}

// The transaction is opened first, because the index keeps its tables in the same database and
// writes them through the same connection. Each batch has to end in commitBatch() or abortBatch().
void PgStore::beginBatch()
{
    db_.begin();
    fulltext_.startBatch();
}

// The index entries held back during the batch are written before the commit, so documents and
// their index entries become visible together. If either step fails, the index is told that its
// writes are gone, as its memory would otherwise describe rows the database does not have, and the
// error goes on to the caller.
void PgStore::commitBatch()
{
    try {
        fulltext_.flush();
        db_.commit();
    } catch (...) {
        fulltext_.endBatch();
        fulltext_.rolledBack();
        throw;
    }
    fulltext_.endBatch();
}

// Drops the index's pending entries as well as the database's changes; rolling back only one of
// them would leave the two telling different stories.
void PgStore::abortBatch() noexcept
{
    fulltext_.endBatch();
    fulltext_.rolledBack();
    db_.rollback();
}

// After a failed statement PostgreSQL rejects the following ones until the transaction is rolled
// back, so an open transaction alone is not enough to go on with.
bool PgStore::batchUsable()
{
    return db_.inTransaction() && !db_.transactionFailed();
}

// The count comes from a subquery, so a dataset without documents appears with 0 instead of
// dropping out. Sorting the lowered names by the "C" collation gives the same order on each
// server, whatever its locale.
std::vector<Dataset> PgStore::datasets()
{
    const auto r = db_.exec(
        "SELECT d.id, d.name, d.description, (SELECT count(*) FROM profiles p WHERE p.dataset_id = d.id) "
        "FROM datasets d ORDER BY lower(d.name) COLLATE \"C\"");
    std::vector<Dataset> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(Dataset{r.integer(i, 0), r.text(i, 1), r.text(i, 2), r.integer(i, 3)});
    return out;
}

// The unique index on lower(name) allows one match at most, so reading the first row is enough.
std::optional<Dataset> PgStore::dataset(const std::string& name)
{
    const auto r = db_.exec(
        "SELECT d.id, d.name, d.description, (SELECT count(*) FROM profiles p WHERE p.dataset_id = d.id) "
        "FROM datasets d WHERE lower(d.name) = lower($1)",
        {name});
    if (!r.rows())
        return std::nullopt;
    return Dataset{r.integer(0, 0), r.text(0, 1), r.text(0, 2), r.integer(0, 3)};
}

void PgStore::addDataset(const std::string& name, const std::string& description)
{
    checkDataset(name, description);
    // A name that differs only in case also conflicts, through the index on lower(name). DO
    // NOTHING turns the duplicate into zero affected rows rather than an error, so a transaction
    // around the call stays usable.
    const auto r = db_.exec("INSERT INTO datasets(name, description) VALUES($1, $2) ON CONFLICT DO NOTHING",
                            {name, description});
    if (r.affected() != 1)
        refuse(Refusal::Invalid, "dataset " + name + " exists already");
}

std::vector<Group> PgStore::groups()
{
    const auto r = db_.exec("SELECT code, name FROM groups ORDER BY lower(code) COLLATE \"C\"");
    std::vector<Group> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(Group{r.text(i, 0), r.text(i, 1)});
    return out;
}

void PgStore::addGroup(const Group& group)
{
    checkGroup(group);
    // No conflict target is named, so both the primary key and the index on lower(code) count:
    // adding "abc" beside "ABC" affects no row and is refused.
    const auto r =
        db_.exec("INSERT INTO groups(code, name) VALUES($1, $2) ON CONFLICT DO NOTHING", {group.code, group.name});
    if (r.affected() != 1)
        refuse(Refusal::Invalid, "group " + group.code + " exists already");
}

// The column order is what readUser() relies on; change both together.
static const char* const userColumns = "SELECT code, login, full_name, group_code, manager, dataset FROM users";

std::vector<User> PgStore::users()
{
    const auto r = db_.exec(std::string(userColumns) + " ORDER BY lower(code) COLLATE \"C\"", {});
    std::vector<User> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(readUser(r, i));
    return out;
}

std::optional<User> PgStore::userByCode(const std::string& code)
{
    const auto r = db_.exec(std::string(userColumns) + " WHERE lower(code) = lower($1)", {code});
    return r.rows() ? std::optional<User>(readUser(r, 0)) : std::nullopt;
}

// Logins are compared exactly, unlike codes, in keeping with the plain UNIQUE on the column.
std::optional<User> PgStore::userByLogin(const std::string& login)
{
    const auto r = db_.exec(std::string(userColumns) + " WHERE login = $1", {login});
    return r.rows() ? std::optional<User>(readUser(r, 0)) : std::nullopt;
}

// The queries before the insert exist to name the precise reason of a refusal. They cannot exclude
// a second administrator adding the same user in between; the unique indexes decide that case when
// the row is inserted.
void PgStore::addUser(const User& user)
{
    checkUser(user);
    // An empty dataset is allowed and means that none is set. The users table has no foreign key
    // on dataset or group, so these tests are what keeps a user from naming one that does not
    // exist.
    if (!user.dataset.empty() && !dataset(user.dataset))
        refuse(Refusal::NoDataset, "no dataset " + user.dataset);
    if (db_.exec("SELECT 1 FROM groups WHERE lower(code) = lower($1)", {user.group}).rows() == 0)
        refuse(Refusal::Invalid, "no group " + user.group);
    if (userByCode(user.code))
        refuse(Refusal::Invalid, "user " + user.code + " exists already");
    if (const auto other = userByLogin(user.login))
        refuse(Refusal::Invalid, "login " + user.login + " is user " + other->code + " already");
    try {
        db_.exec("INSERT INTO users(code, login, full_name, group_code, manager, dataset) "
                 "VALUES($1, $2, $3, $4, $5, $6)",
                 {user.code, user.login, user.fullName, user.group, user.manager ? "true" : "false", user.dataset});
    } catch (const cvpg::QueryError& e) {
        // Someone else took the code or the login after the checks above, so this becomes an
        // ordinary refusal. The error does not say here which of the two it was, hence a message
        // naming both.
        if (isUniqueViolation(e))
            refuse(Refusal::Invalid, "user " + user.code + " or login " + user.login + " was enrolled meanwhile");
        throw;
    }
}

// The column order is what readApplication() relies on; change both together.
static const char* const appColumns = "SELECT code, class, description, command, extension FROM applications";

std::vector<Application> PgStore::applications()
{
    const auto r = db_.exec(std::string(appColumns) + " ORDER BY lower(code) COLLATE \"C\"", {});
    std::vector<Application> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(readApplication(r, i));
    return out;
}

std::optional<Application> PgStore::application(const std::string& code)
{
    const auto r = db_.exec(std::string(appColumns) + " WHERE lower(code) = lower($1)", {code});
    return r.rows() ? std::optional<Application>(readApplication(r, 0)) : std::nullopt;
}

bool PgStore::hasApplication(const std::string& code)
{
    return db_.exec("SELECT 1 FROM applications WHERE lower(code) = lower($1)", {code}).rows() > 0;
}

void PgStore::addApplication(const Application& app)
{
    checkApplication(app);
    const auto r = db_.exec(
        "INSERT INTO applications(code, class, description, command, extension) VALUES($1, $2, $3, $4, $5) "
        "ON CONFLICT DO NOTHING",
        {app.code, app.appClass, app.description, app.command, app.extension});
    if (r.affected() != 1)
        refuse(Refusal::Invalid, "application " + app.code + " exists already");
}

std::optional<Application> PgStore::applicationForFile(const std::string& path)
{
    const std::string suffix = applicationExtension(path);
    // Applications without an extension store an empty one, so searching with an empty suffix
    // would pick one of those for a file that has no extension.
    if (suffix.empty())
        return std::nullopt;
    // Several applications may claim the same extension. Ordering by code before the limit makes
    // the choice the same each time: of "draw" and "write" it is "draw".
    const auto r = db_.exec(std::string(appColumns) +
                                " WHERE lower(extension) = lower($1) ORDER BY lower(code) COLLATE \"C\" LIMIT 1",
                            {suffix});
    return r.rows() ? std::optional<Application>(readApplication(r, 0)) : std::nullopt;
}

// Returns nothing when the number is unknown. With lock set, FOR UPDATE OF p locks the profile row
// but not the joined dataset row, so work on other documents of that dataset goes on. The lock
// lasts until the transaction ends, so it is of use only inside one.
std::optional<Profile> PgStore::readProfile(std::int32_t number, bool lock)
{
    const auto r = db_.exec(
        std::string("SELECT p.id, d.name, p.number, p.name, p.app, p.author, p.typist, p.created, p.changed, "
                    "p.keywords, p.comment, p.addinfo, p.checked_out_by, p.checkout_path, p.revision, "
                    "(SELECT count(*) FROM versions v WHERE v.profile_id = p.id) "
                    "FROM profiles p JOIN datasets d ON d.id = p.dataset_id WHERE p.number = $1") +
            (lock ? " FOR UPDATE OF p" : ""),
        {std::int64_t{number}});
    if (!r.rows())
        return std::nullopt;
    Profile p;
    p.id = r.integer(0, 0);
    p.dataset = r.text(0, 1);
    p.number = static_cast<std::int32_t>(r.integer(0, 2));
    p.name = r.text(0, 3);
    p.app = r.text(0, 4);
    p.author = r.text(0, 5);
    p.typist = r.text(0, 6);
    p.created = r.text(0, 7);
    p.changed = r.text(0, 8);
    p.keywords = r.text(0, 9);
    p.comment = r.text(0, 10);
    p.addinfo = r.text(0, 11);
    p.checkedOutBy = r.text(0, 12);
    p.checkoutPath = r.text(0, 13);
    p.revision = r.integer(0, 14);
    p.versions = static_cast<int>(r.integer(0, 15));
    return p;
}

std::optional<Profile> PgStore::profile(std::int32_t number)
{
    return readProfile(number, false);
}

// For callers that cannot go on without the document. When the row is locked, the values returned
// stay true until the caller's transaction ends, so tests made on them still hold at the update.
Profile PgStore::requireProfile(std::int32_t number, bool lock)
{
    auto p = readProfile(number, lock);
    if (!p)
        refuse(Refusal::NotFound, "no document " + std::to_string(number));
    return *p;
}

std::vector<Version> PgStore::versions(std::int64_t profileId)
{
    const auto r = db_.exec(
        "SELECT version, original_name, created, author, size, source FROM versions WHERE profile_id = $1 "
        "ORDER BY version",
        {profileId});
    std::vector<Version> out;
    // The path is left empty and the deflated flag false, because the content lies in the contents
    // table and not in a file of its own; fetchVersion() brings it out by profile and version
    // number.
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(Version{static_cast<int>(r.integer(i, 0)), {}, false, r.text(i, 1), r.text(i, 2), r.text(i, 3),
                              r.integer(i, 4), profileId, unescapedBytes(r.text(i, 5))});
    return out;
}

// Errors take two ways: trouble with the target file comes back in the result, while a missing
// version or content that does not add up is thrown. Callers need to handle both.
CopyResult PgStore::fetchVersion(const Version& version, const std::string& target)
{
    CopyResult result;
    const auto row = db_.exec("SELECT id, size FROM versions WHERE profile_id = $1 AND version = $2",
                              {version.profileId, std::int64_t{version.number}});
    if (!row.rows())
        refuse(Refusal::NotFound, "no version " + std::to_string(version.number));
    const std::int64_t id = row.integer(0, 0), size = row.integer(0, 1);
    CopyTarget out(target, result);
    std::int64_t written = 0;
    // Asks for one chunk at a time, so only one is in memory, and stops at the first number that
    // has no row: a file of 2.5 MiB takes four queries, for chunks 0, 1 and 2 and the missing 3.
    for (std::int64_t chunk = 0; result.ok(); ++chunk) {
        const auto piece =
            db_.exec("SELECT data FROM contents WHERE version_id = $1 AND chunk = $2", {id, chunk}, true);
        if (!piece.rows())
            break;
        const auto bytes = piece.bytes(0, 0);
        if (!out.write(bytes.data(), bytes.size()))
            break;
        written += static_cast<std::int64_t>(bytes.size());
    }
    // A chunk missing in the middle ends the loop early and shows up here as too few bytes. Tested
    // only when the writing went well, since a failed write also leaves the count short, and
    // before finish(), which damaged content does not reach.
    if (result.ok() && written != size)
        throw StoreError("the content of version " + std::to_string(version.number) + " is damaged (" +
                         std::to_string(written) + " of " + std::to_string(size) + " bytes)");
    out.finish();
    return result;
}

// Inserts the version row first, because the chunks refer to its id, and fills in size and hash
// last, because they are known only after the file has been read through. In between the row says
// size 0, so the caller must hold a transaction around it. An empty created means now; an empty
// knownHash means the hash computed here.
std::int64_t PgStore::writeVersion(std::int64_t profileId, int version, const std::string& author,
                                   const std::string& file, const std::string& knownHash, const std::string& created)
{
    // Opened before the insert, so a missing or unreadable file is refused without a row having
    // been written.
    FileChunks chunks(file);
    const auto row = db_.exec(
        "INSERT INTO versions(profile_id, version, original_name, created, author, source) "
        "VALUES($1, $2, $3, $4, $5, $6) RETURNING id",
        {profileId, std::int64_t{version}, originalName(file), created.empty() ? nowText() : created, author,
         Param::bytes(absolute(file))});
    const std::int64_t id = row.integer(0, 0);
    writeChunks(db_, id, chunks, 0);
    db_.exec("UPDATE versions SET size = $1, sha256 = $2 WHERE id = $3",
             {chunks.size(), knownHash.empty() ? chunks.sha256() : knownHash, id});
    return id;
}

// For a document that may be indexed already: its old entries go first, or words no longer in it
// would still find it. The name and keywords form one part and the body text the other, which is
// how bodyText() can hand the body back by itself later.
void PgStore::index(std::int64_t profileId, const std::string& name, const std::string& keywords,
                    const std::string& text)
{
    fulltext_.remove(static_cast<cvft::DocId>(profileId));
    fulltext_.add(static_cast<cvft::DocId>(profileId), name + " " + keywords, text);
}

std::optional<std::int64_t> PgStore::idOfDataset(const std::string& name)
{
    const auto r = db_.exec("SELECT id FROM datasets WHERE lower(name) = lower($1)", {name});
    return r.rows() ? std::optional<std::int64_t>(r.integer(0, 0)) : std::nullopt;
}

// A batch of a single document, so that a lone import and a mass import take the same path.
std::int32_t PgStore::addProfile(const std::string& dataset, const std::string& author, const ProfileFields& fields,
                                 const std::string& file, const std::string& text)
{
    Batch batch(*this);
    const auto number = addProfileInBatch(dataset, author, fields, file, text);
    batch.commit();
    return number;
}

// A new document in one call: its profile, first version, first chunk and
// full text, or nothing when the dataset or the application is not there.
// The function's own exception block undoes a failure of this document
// alone, so the batch goes on (a savepoint, without its round trips).
static const char* const newDocument =
    "SELECT o_id, o_number, o_version, o_failure "
    "FROM add_document($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)";

// Adds one document to the open batch in such a way that its failure need not end the batch. The
// index entry comes last, after the steps that store the content, so a document that failed on the
// way is not left among the pending entries.
std::int32_t PgStore::addProfileInBatch(const std::string& datasetName, const std::string& author,
                                        const ProfileFields& fields, const std::string& file,
                                        const std::string& text, const std::string& sha256)
{
    checkFields(fields);
    FileChunks chunks(file);
    // Most files are one chunk: then the size and hash are known at once.
    const std::string_view first = chunks.next();
    // A hash handed in is taken as it is. Otherwise it is computed now only if the first piece was
    // the whole file; for a longer file it stays empty here, and the update after the remaining
    // chunks sets it together with the size.
    const std::string hash = sha256.empty() && chunks.ended() ? chunks.sha256() : sha256;
    const auto row = db_.exec(
        newDocument, {datasetName, fields.name, fields.app, author, fields.typist.empty() ? author : fields.typist,
                      nowText(), fields.keywords, fields.comment, fields.addinfo, originalName(file),
                      chunks.size(), Param::bytes(absolute(file)), hash, Param::bytes(first)});
    // The function caught an error and undid its own inserts, so the surrounding transaction is
    // still usable. A document number already drawn from the sequence is not given back, so
    // numbers may have gaps.
    if (!row.text(0, 3).empty())
        throw StoreError("the store's database: " + row.text(0, 3));
    // No failure text and no id means that the insert's SELECT matched nothing. Either the dataset
    // or the application is missing, and asking for the dataset tells which; the extra query is
    // paid only in this case.
    if (row.isNull(0, 0)) {
        if (!idOfDataset(datasetName))
            refuse(Refusal::NoDataset, "no dataset " + datasetName);
        refuse(Refusal::Invalid, "no application " + fields.app);
    }
    const std::int64_t id = row.integer(0, 0), version = row.integer(0, 2);
    // Also entered for a file of exactly 1 MiB, whose end has not been seen yet: no further chunk
    // is written then, but the update still supplies the hash that was left empty above.
    if (!chunks.ended()) {
        try {
            // Numbering starts at 1 because add_document() has stored the first piece as chunk 0.
            writeChunks(db_, version, chunks, 1);
            db_.exec("UPDATE versions SET size = $1, sha256 = $2 WHERE id = $3",
                     {chunks.size(), sha256.empty() ? chunks.sha256() : sha256, version});
        } catch (...) {
            // The batch goes on without this document (a failed statement
            // has ended it anyway).
            if (batchUsable())
                db_.exec("DELETE FROM profiles WHERE id = $1", {id});
            throw;
        }
    }
    // A new document: nothing of it is indexed yet.
    fulltext_.add(static_cast<cvft::DocId>(id), fields.name + " " + fields.keywords, text);
    return static_cast<std::int32_t>(row.integer(0, 1));
}

// Gives the number and hash of each version that came from this path in the dataset, so that a
// caller can tell a file imported before, and whether its content has changed since. The path is
// made absolute in the same way as when it was stored, or the bytes would not match.
std::vector<std::pair<std::int32_t, std::string>> PgStore::importedFrom(const std::string& dataset,
                                                                      const std::string& source)
{
    std::error_code ec;
    const auto r = db_.exec(
        "SELECT p.number, v.sha256 FROM versions v JOIN profiles p ON p.id = v.profile_id "
        "JOIN datasets d ON d.id = p.dataset_id WHERE v.source = $1 AND d.name = $2",
        {Param::bytes(std::filesystem::absolute(source, ec).string()), dataset});
    std::vector<std::pair<std::int32_t, std::string>> out;
    for (int i = 0; i < r.rows(); ++i)
        out.emplace_back(static_cast<std::int32_t>(r.integer(i, 0)), r.text(i, 1));
    return out;
}

// Saves fields that were read earlier, guarded by the revision they were read at. If the caller
// read revision 4 and someone else has saved since, the row is at 5 and the save is refused
// instead of overwriting the other change.
void PgStore::changeProfile(std::int32_t number, std::int64_t revision, const std::string& user,
                            const ProfileFields& fields)
{
    checkFields(fields);
    cvpg::Transaction tx(db_);
    const Profile p = requireProfile(number, true);
    // A check-out blocks others, but not its holder, from changing the fields.
    if (!p.checkedOutBy.empty() && p.checkedOutBy != user)
        refuse(Refusal::CheckedOut, "checked out by " + p.checkedOutBy);
    if (p.revision != revision)
        refuse(Refusal::Changed, "changed by another user meanwhile");
    if (!fields.app.empty() && !hasApplication(fields.app))
        refuse(Refusal::Invalid, "no application " + fields.app);
    // Setting changed_by in the same statement matters, because the trigger on these columns
    // copies it into the change feed as the editor. The revision is tested once more in the WHERE
    // clause, and an update that touches no row is refused below.
    const auto r = db_.exec(
        "UPDATE profiles SET name = $1, app = $2, typist = $3, keywords = $4, comment = $5, addinfo = $6, "
        "changed = $7, changed_by = $8, revision = revision + 1 WHERE id = $9 AND revision = $10",
        {fields.name, fields.app, fields.typist, fields.keywords, fields.comment, fields.addinfo, nowText(), user,
         p.id, revision});
    if (r.affected() != 1)
        refuse(Refusal::Changed, "changed by another user meanwhile");
    // The body text is fetched as an argument, so it is read before index() removes the old
    // entries it comes from. The content has not changed, so there is no need to extract it from
    // the file again.
    index(p.id, fields.name, fields.keywords, fulltext_.bodyText(static_cast<cvft::DocId>(p.id)));
    tx.commit();
}

// Being the author or a manager is not enough while someone has the document checked out; that
// refusal holds for managers too.
void PgStore::deleteProfile(std::int32_t number, const User& user)
{
    cvpg::Transaction tx(db_);
    const Profile p = requireProfile(number, true);
    if (p.author != user.code && !user.manager)
        refuse(Refusal::Denied, "only the author or a system manager may delete it");
    if (!p.checkedOutBy.empty())
        refuse(Refusal::CheckedOut, "checked out by " + p.checkedOutBy);
    // The index has no foreign key to follow, so its entries are removed explicitly. Versions and
    // contents go with the profile row through ON DELETE CASCADE, and a trigger records the
    // deletion in the change feed.
    fulltext_.remove(static_cast<cvft::DocId>(p.id));
    db_.exec("DELETE FROM profiles WHERE id = $1", {p.id});
    tx.commit();
}

// The revision goes up, so fields read before the check-out can no longer be saved. The changed
// time stays as it was, since the content is the same, and the trigger on checked_out_by notes the
// event in the feed.
void PgStore::checkOut(std::int32_t number, const std::string& user, const std::string& workingPath)
{
    cvpg::Transaction tx(db_);
    const Profile p = requireProfile(number, true);
    if (!p.checkedOutBy.empty())
        refuse(Refusal::CheckedOut, "already checked out by " + p.checkedOutBy);
    const auto r = db_.exec(
        "UPDATE profiles SET checked_out_by = $1, checkout_path = $2, revision = revision + 1 "
        "WHERE id = $3 AND checked_out_by = ''",
        {user, workingPath, p.id});
    if (r.affected() != 1)
        refuse(Refusal::CheckedOut, "checked out meanwhile");
    tx.commit();
}

// Stores the file at the path noted at check-out as a new version and gives the document free
// again, all in one transaction: if the file cannot be read, the check-out stays in place. The
// text is the caller's extraction of the new content and replaces the indexed body.
void PgStore::checkIn(std::int32_t number, const std::string& user, const std::string& text)
{
    cvpg::Transaction tx(db_);
    const Profile p = requireProfile(number, true);
    if (p.checkedOutBy.empty())
        refuse(Refusal::CheckedOut, "not checked out");
    if (p.checkedOutBy != user)
        refuse(Refusal::Denied, "checked out by " + p.checkedOutBy);
    // The next number is the highest plus one, so 3 is followed by 4, and a document without
    // versions starts at 1. The lock on the profile row keeps two check-ins of one document from
    // arriving at the same number.
    const auto last = db_.exec("SELECT coalesce(max(version), 0) FROM versions WHERE profile_id = $1", {p.id});
    writeVersion(p.id, static_cast<int>(last.integer(0, 0)) + 1, user, p.checkoutPath, {});
    db_.exec("UPDATE profiles SET checked_out_by = '', checkout_path = '', changed = $1, revision = revision + 1 "
             "WHERE id = $2",
             {nowText(), p.id});
    index(p.id, p.name, p.keywords, text);
    tx.commit();
}

// Makes a new document from the latest version only, which becomes version 1 of the copy.
// Check-out state, source path and older versions are not taken over, and the user who copies
// becomes the author.
std::int32_t PgStore::copyProfile(std::int32_t number, const std::string& target, const std::string& user)
{
    cvpg::Transaction tx(db_);
    const Profile p = requireProfile(number, false);
    const auto last = db_.exec(
        "SELECT id, original_name, size, sha256 FROM versions WHERE profile_id = $1 ORDER BY version DESC LIMIT 1",
        {p.id});
    if (!last.rows())
        throw StoreError("document " + std::to_string(number) + " has no file");
    const auto datasetId = idOfDataset(target);
    if (!datasetId)
        refuse(Refusal::NoDataset, "no dataset " + target);
    const ProfileFields fields{p.name, p.app, p.typist, p.keywords, p.comment, p.addinfo};
    checkFields(fields);
    const std::string now = nowText();
    // The sixth parameter is used twice, so the created and changed times of the copy are equal.
    const auto row = db_.exec(
        "INSERT INTO profiles(dataset_id, number, name, app, author, typist, created, changed, keywords, "
        "comment, addinfo) VALUES($1, nextval('document_numbers'), $2, $3, $4, $5, $6, $6, $7, $8, $9) "
        "RETURNING id, number",
        {*datasetId, p.name, p.app, user, p.typist.empty() ? user : p.typist, now, p.keywords, p.comment,
         p.addinfo});
    const std::int64_t id = row.integer(0, 0);
    const auto version = db_.exec(
        "INSERT INTO versions(profile_id, version, original_name, created, author, size, sha256) "
        "VALUES($1, 1, $2, $3, $4, $5, $6) RETURNING id",
        {id, last.text(0, 1), now, user, last.integer(0, 2), last.text(0, 3)});
    // The chunks are copied inside the server, so the content never travels to this process, and
    // the size and hash of the original remain valid for the copy.
    db_.exec("INSERT INTO contents(version_id, chunk, data) SELECT $1, chunk, data FROM contents WHERE version_id = $2",
             {version.integer(0, 0), last.integer(0, 0)});
    // The body text is read under the original's id and stored under the new one, which saves
    // writing the file out and extracting it again.
    index(id, p.name, p.keywords, fulltext_.bodyText(static_cast<cvft::DocId>(p.id)));
    tx.commit();
    return static_cast<std::int32_t>(row.integer(0, 1));
}

std::vector<Hit> PgStore::searchProfiles(const ProfileQuery& q, const std::vector<std::string>& datasets, int limit)
{
    std::vector<Param> values;
    std::string sql = "SELECT d.name, p.number, p.name, 0 FROM profiles p JOIN datasets d ON d.id = p.dataset_id" +
                      profileConditions(q, datasets, values);
    // The limit is bound after the conditions, so its number is the size of the list by then: two
    // conditions with values and a dataset list take $1 to $3, and the limit becomes $4.
    values.emplace_back(std::int64_t{limit});
    sql += " ORDER BY p.changed DESC, p.number DESC LIMIT $" + std::to_string(values.size());
    return readHits(db_.query(sql, values));
}

// Uses the same condition builder as searchProfiles(), so the count and the list agree on what
// matches.
std::int64_t PgStore::countProfiles(const ProfileQuery& q, const std::vector<std::string>& datasets)
{
    std::vector<Param> values;
    const std::string sql = "SELECT count(*) FROM profiles p JOIN datasets d ON d.id = p.dataset_id" +
                            profileConditions(q, datasets, values);
    return db_.query(sql, values).integer(0, 0);
}

// Turns the dataset names into ids once, before the search, so that testing a document is a lookup
// and a short scan. An empty function means no limit. Names that match no dataset leave the id
// list empty, and the filter then refuses each document. It holds a reference to the index's
// tables, so it must not outlive the store.
std::function<bool(cvft::DocId)> PgStore::datasetFilter(const std::vector<std::string>& datasets)
{
    if (datasets.empty())
        return {};
    std::vector<std::int64_t> ids;
    const auto r = db_.exec("SELECT id FROM datasets WHERE lower(name) = ANY($1::text[])",
                            {Param(textArray(lowered(datasets)))});
    for (int i = 0; i < r.rows(); ++i)
        ids.push_back(r.integer(i, 0));
    // A document whose dataset is not at hand is fetched with what the
    // search wants next, and refused until then.
    auto& tables = static_cast<cvpgft::PgTables&>(fulltext_.tables());
    return [&tables, ids = std::move(ids)](cvft::DocId doc) {
        const auto dataset = tables.datasetOf(doc);
        return dataset && std::find(ids.begin(), ids.end(), *dataset) != ids.end();
    };
}

std::vector<Hit> PgStore::searchText(const cvft::Query& query, const std::vector<std::string>& datasets, int limit)
{
    // A negative limit is raised to 0 first; converted to an unsigned size as it is, it would turn
    // into a huge one.
    const auto ranked =
        fulltext_.search(query, static_cast<std::size_t>(std::max(limit, 0)), datasetFilter(datasets));
    if (ranked.empty())
        return {};
    std::vector<std::int64_t> ids;
    for (const auto& r : ranked)
        ids.push_back(r.doc);
    // The hits' profiles in one exchange; one deleted meanwhile is left out.
    const auto r = db_.exec(cvpgft::hitProfiles, {Param::int8Array(ids)});
    // The query returns rows in no particular order, so they are looked up by id while the loop
    // follows the ranking: for ranked ids 7 and 3 with rows 3 and 7, the hits come out as 7 and
    // then 3. A profile deleted meanwhile can make the list shorter than the limit.
    std::unordered_map<std::int64_t, int> row;
    for (int i = 0; i < r.rows(); ++i)
        row.emplace(r.integer(i, 3), i);
    std::vector<Hit> hits;
    for (const auto& h : ranked)
        if (const auto it = row.find(h.doc); it != row.end())
            hits.push_back(Hit{r.text(it->second, 0), static_cast<std::int32_t>(r.integer(it->second, 1)),
                               r.text(it->second, 2), h.score});
    return hits;
}

// Runs the whole search without a bound and counts the results, so it costs more than a search for
// the first few hits. A document deleted meanwhile is not taken out here as it is in searchText().
std::int64_t PgStore::countText(const cvft::Query& query, const std::vector<std::string>& datasets)
{
    return static_cast<std::int64_t>(fulltext_.search(query, SIZE_MAX, datasetFilter(datasets)).size());
}

std::vector<Hit> PgStore::worklist(const std::string& user, int limit)
{
    return readHits(db_.exec(
        "SELECT d.name, p.number, p.name, 0 FROM profiles p JOIN datasets d ON d.id = p.dataset_id "
        "WHERE p.author = $1 OR p.typist = $1 OR p.checked_out_by = $1 ORDER BY p.changed DESC, p.number DESC "
        "LIMIT $2",
        {user, std::int64_t{limit}}));
}

// A caller passes the last sequence it has seen and gets what came after it, oldest first. Each
// document has one row, which moves to a new sequence with each change: if a document changed at
// 11 and again at 14, a reader at 10 sees only the entry 14, with the present state.
std::vector<cvfeed::Change> PgStore::changes(std::int64_t since, int limit)
{
    std::vector<cvfeed::Change> out;
    // PostgreSQL reports an error for a negative LIMIT, so this case is answered without a query.
    if (limit <= 0)
        return out;
    // The outer join keeps the entries of deleted documents, which have no profile any more. They
    // come out with version 0 and no holder, which is how a reader can recognize a deletion.
    const auto r = db_.exec(
        "SELECT c.seq, c.number, coalesce((SELECT max(version) FROM versions WHERE profile_id = p.id), 0), "
        "coalesce(p.checked_out_by, ''), c.out_since, c.edit_seq, c.edit_by "
        "FROM document_changes c LEFT JOIN profiles p ON p.number = c.number "
        "WHERE c.seq > $1 ORDER BY c.seq LIMIT $2",
        {since, std::int64_t{limit}});
    for (int i = 0; i < r.rows(); ++i) {
        cvfeed::Change c;
        c.sequence = r.integer(i, 0);
        c.number = static_cast<std::int32_t>(r.integer(i, 1));
        c.version = static_cast<int>(r.integer(i, 2));
        c.checkedOutBy = r.text(i, 3);
        // The time is passed on only with a holder, so a reader never sees a check-out time for a
        // document that is not checked out.
        if (!c.checkedOutBy.empty())
            c.checkedOutSince = r.text(i, 4);
        c.editSequence = r.integer(i, 5);
        c.editedBy = r.text(i, 6);
        out.push_back(std::move(c));
    }
    return out;
}

CheckReport PgStore::check(bool)
{
    // Contents go with their versions (foreign keys), so nothing is left
    // without an owner; a version whose chunks do not add up is damaged.
    CheckReport report;
    // Compares byte counts and not hashes, so content altered without a change of length is not
    // noticed. The outer join lets a version without chunks count as 0 bytes, so it is reported
    // unless its size is 0 too.
    const auto r = db_.exec(
        "SELECT p.number, v.version, v.size, coalesce(sum(octet_length(c.data)), 0) "
        "FROM versions v JOIN profiles p ON p.id = v.profile_id LEFT JOIN contents c ON c.version_id = v.id "
        "GROUP BY p.number, v.version, v.size HAVING v.size <> coalesce(sum(octet_length(c.data)), 0) "
        "ORDER BY p.number, v.version");
    for (int i = 0; i < r.rows(); ++i)
        report.missing.push_back("document " + r.text(i, 0) + " version " + r.text(i, 1) + ": " + r.text(i, 3) +
                                 " of " + r.text(i, 2) + " bytes in the database");
    return report;
}

// Takes a document over from another store with its number, times, revision and check-out state.
// It opens no transaction itself, so the caller has to. The numbers given here do not come from
// the sequence, so syncNumbers() must run before new documents are added.
void PgStore::copyIn(const Profile& p, const std::vector<Version>& versions, const std::string& text,
                     const std::string& changedBy)
{
    const auto datasetId = idOfDataset(p.dataset);
    if (!datasetId)
        refuse(Refusal::NoDataset, "no dataset " + p.dataset);
    const auto row = db_.exec(
        "INSERT INTO profiles(dataset_id, number, name, app, author, typist, created, changed, keywords, comment, "
        "addinfo, checked_out_by, checkout_path, revision, changed_by) "
        "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15) RETURNING id",
        {*datasetId, std::int64_t{p.number}, p.name, p.app, p.author, p.typist, p.created, p.changed, p.keywords,
         p.comment, p.addinfo, p.checkedOutBy, p.checkoutPath, p.revision, changedBy});
    const std::int64_t id = row.integer(0, 0);
    for (const auto& v : versions) {
        // A store directory keeps some files deflated: their plain bytes go in.
        QTemporaryDir scratch;
        std::string file = v.path;
        // The temporary folder belongs to one pass of the loop, so each unpacked file is gone
        // before the next version is treated.
        if (v.deflated) {
            file = scratch.filePath(QStringLiteral("plain")).toStdString();
            if (!scratch.isValid() || !copyStoredFile(v.path, true, file).ok())
                refuse(Refusal::Invalid, "cannot read the stored file " + v.path);
        }
        // Notes the name and path of the file it read, which may be a temporary one or a name
        // inside the store directory; the update that follows puts the original name and source in
        // their place.
        const std::int64_t vid = writeVersion(id, v.number, v.author, file, {}, v.created);
        db_.exec("UPDATE versions SET original_name = $1, source = $2 WHERE id = $3",
                 {v.originalName, v.source.empty() ? Param::null() : Param::bytes(v.source), vid});
    }
    fulltext_.add(static_cast<cvft::DocId>(id), p.name + " " + p.keywords, text);
    // The feed knows of a check-out from its change; here there is none.
    if (!p.checkedOutBy.empty())
        db_.exec("INSERT INTO document_changes(number, seq, out_since) VALUES($1, next_change(), $2) "
                 "ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, out_since = excluded.out_since",
                 {std::int64_t{p.number}, p.changed});
}

// Sets the sequence to continue after the highest number in use: with 57 as the highest, the next
// document gets 58. In an empty store the maximum is NULL, which greatest() ignores, and the false
// third argument makes 1 itself the next number to be given out.
void PgStore::syncNumbers()
{
    db_.run("SELECT setval('document_numbers', greatest((SELECT max(number) FROM profiles), 1), "
            "(SELECT max(number) FROM profiles) IS NOT NULL)");
}

}  // namespace cvstore
