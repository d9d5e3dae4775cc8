/*
 * Wraps SQLite's C calls so that failed opens, binds and steps surface as StoreError with SQLite's
 * message. A Database owns the connection and hands out Statements, either owned by the caller or
 * kept in a cache under their SQL text; a Statement is bound, stepped, and read while it stands on
 * a row. A Transaction begins in its constructor and rolls back in its destructor unless commit()
 * went through. Connections are opened without SQLite's own mutex, so two threads must not use one
 * at the same time.
 */
#include "cvint/sqlite_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace cvstore {

namespace {
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

Database::Database(const std::string& path, Mode mode)
{
    const int access = mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                       : mode == Mode::Immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                       : mode == Mode::Create    ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                 : SQLITE_OPEN_READWRITE;
    const int flags = access | SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    if (mode == Mode::Immutable) {
        // A URI: '%', '?' and '#' of the path escaped.
        name = "file:";
        // "/s/50%#1" becomes "file:/s/50%25%231?immutable=1". Unescaped, a '?' would start the
        // parameters and a '#' would end the name.
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                name += hex;
            } else
                name += c;
        }
        name += "?immutable=1";
    }
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message belongs to it and
        // is copied before the close, which has to happen here because no destructor runs for a
        // constructor that throws.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection. Deleting a profile relies on it to take the
    // profile's versions along.
    exec("PRAGMA foreign_keys=ON");
}

Database::~Database()
{
    // Finalizes the cached statements before the connection is closed. The v2 close also tolerates
    // statements a caller still holds and finishes when the last of them is gone.
    cache_.clear();
    sqlite3_close_v2(db_);
}

void Database::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and freed before the throw.
        std::string text = message ? message : "failed";
        sqlite3_free(message);
        throw StoreError(text);
    }
}

std::int64_t Database::integer(const char* sql)
{
    Statement st(db_, sql);
    return st.step() ? st.integer(0) : 0;
}

Statement Database::prepare(const char* sql)
{
    return Statement(db_, sql);
}

Statement& Database::cached(const char* sql)
{
    // One SQL text means one shared statement, so asking for it again resets a run still in
    // progress. If preparing throws, the slot stays null and the next call tries again.
    auto& slot = cache_[sql];
    if (!slot)
        slot = std::make_unique<Statement>(db_, sql);
    else
        slot->reset();
    return *slot;
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

bool Database::readOnly() const
{
    return sqlite3_db_readonly(db_, "main") == 1;
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(db_) == 0;
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

// The source keeps a null statement, which its destructor may finalize without effect.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may be a temporary.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bindOptional(int index, const std::optional<std::string>& text)
{
    return text ? bind(index, *text) : bindNull(index);
}

Statement& Statement::bindBlob(int index, std::string_view bytes)
{
    if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    // A reset alone keeps the old bindings; clearing them makes a parameter that is not bound
    // again NULL. The code returned by the reset only repeats an error of the last step, which
    // step() has thrown already.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const
{
    // The text is fetched before its size because the fetch may convert the value to UTF-8 and
    // change its length. Using the size keeps zero bytes inside the text; NULL becomes an empty
    // string.
    const auto* bytes = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db)
{
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Goes past Database::exec, which would throw out of a destructor. The result is ignored
    // because a failure may already have ended the transaction.
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // Cleared only after COMMIT succeeded; if it throws, the destructor still rolls back.
    open_ = false;
}

}  // namespace cvstore
