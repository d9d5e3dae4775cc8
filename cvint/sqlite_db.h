// Thin RAII layer over SQLite: a connection and prepared statements with
// bound parameters. Every failure throws StoreError so that a transaction
// scope rolls back; the interface functions turn it into a result code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cvstore {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;

class Database {
public:
    // Immutable: read-only, and nobody may change the file while it is open
    // (SQLite then needs no shared-memory file beside it).
    enum class Mode { ReadWrite, Create, ReadOnly, Immutable };
    // Opens the database file with foreign keys on and a busy timeout so that
    // two sessions wait for each other instead of failing. Opening reads
    // nothing and writes nothing: the journal mode is the store's business.
    Database(const std::string& path, Mode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements without parameters (schema, pragmas).
    void exec(const char* sql);
    // The first column of the first row of a query without parameters (a
    // pragma, a count); 0 without a row.
    std::int64_t integer(const char* sql);
    Statement prepare(const char* sql);
    // A statement kept for reuse, reset and without bindings; for the
    // statements run once per imported document.
    Statement& cached(const char* sql);
    std::int64_t lastInsertId() const;
    // Opened for writing, but SQLite could only open the file for reading.
    bool readOnly() const;
    // Inside a transaction (some failures end it at once).
    bool inTransaction() const;
    int changes() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> cache_;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bindNull(int index);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindOptional(int index, const std::optional<std::string>& text);

    // One step: true while a row is there.
    bool step();
    // Runs to the end (for statements that return no rows).
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit(). The
// immediate form takes the write lock at once, so read-modify-write runs of
// two sessions cannot interleave.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace cvstore
