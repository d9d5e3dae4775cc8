// Thin RAII layer over libpq for the PostgreSQL store: one connection,
// queries with bound parameters only, failures as StoreError. A connection
// that was lost fails the call that found it so and is made again by the
// next call (outside a transaction: the one that was open is gone).
#pragma once

#include "cvint/sqlite_db.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace cvpg {

using cvstore::StoreError;

// A bound parameter: text, or binary bytes (bytea).
struct Param {
    Param(std::string_view text) : value(text) {}
    Param(const char* text) : value(text) {}
    Param(const std::string& text) : value(text) {}
    Param(std::int64_t number) : value(std::to_string(number)) {}
    Param(std::int32_t number) : value(std::to_string(number)) {}
    static Param bytes(std::string_view data)
    {
        Param p(data);
        p.binary = true;
        return p;
    }
    // A one-dimensional array in PostgreSQL's binary form, of elements of
    // the type with this oid (bytea 17, int8 20, int4 23, text 25), each
    // given in binary (numbers most significant byte first).
    static Param array(std::uint32_t elementType, const std::vector<std::string_view>& elements);
    static Param int8Array(const std::vector<std::int64_t>& values);
    static Param int4Array(const std::vector<std::int32_t>& values);
    static Param null()
    {
        Param p("");
        p.isNull = true;
        return p;
    }
    std::string value;
    bool binary = false, isNull = false;
};

class Result {
public:
    explicit Result(pg_result* result) : result_(result) {}
    ~Result();
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const;
    std::string text(int row, int column) const;
    std::string_view bytes(int row, int column) const;  // of a binary result
    // Of a text or binary result.
    std::int64_t integer(int row, int column) const;
    double real(int row, int column) const;
    bool isNull(int row, int column) const;
    // Rows an INSERT, UPDATE or DELETE touched.
    std::int64_t affected() const;

private:
    pg_result* result_;
};

class Connection {
public:
    // conninfo: a libpq connection string ("service=office").
    explicit Connection(std::string conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs sql with $1.. bound to params; binaryResult: columns in binary.
    Result exec(const char* sql, std::initializer_list<Param> params = {}, bool binaryResult = false);
    Result exec(const std::string& sql, const std::vector<Param>& params, bool binaryResult = false);
    // As exec, but planned for these values each time: for searches, whose
    // best plan depends on how many rows the values match.
    Result query(const std::string& sql, const std::vector<Param>& params);
    // A statement without parameters (schema, SET).
    void run(const char* sql);
    // Prepares sql now (on this connection; again after a reconnection when
    // next run), so that its first run costs no parse.
    void prepare(const std::string& sql);

    // The transaction's ends. commit() fails when a statement of the
    // transaction failed (PostgreSQL would roll it back quietly).
    void begin();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return open_; }
    // Inside a transaction that a failed statement has ended.
    bool transactionFailed() const;
    // The statement to run after every (re)connection, e.g. read-only mode.
    void setSessionSetup(std::string sql);
    const std::string& conninfo() const { return conninfo_; }

private:
    void ensureConnected();
    Result run(const std::string& sql, const std::vector<Param>& params, bool binaryResult, bool prepare);
    void reconnect();
    [[noreturn]] void fail(pg_result* result, const char* sql);

    std::string conninfo_;
    std::string setup_;
    pg_conn* conn_ = nullptr;
    bool open_ = false;  // a transaction of ours
    // Statements run with parameters are prepared once per connection: the
    // import runs the same few for every document.
    std::unordered_map<std::string, std::string> prepared_;
};

// BEGIN ... COMMIT; rolls back when left without commit().
class Transaction {
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& db_;
    bool open_ = true;
};

// The SQLSTATE of a failed statement, carried for the callers that treat
// some (a unique key taken meanwhile) as a refusal.
class QueryError : public StoreError {
public:
    QueryError(const std::string& text, std::string state) : StoreError(text), state_(std::move(state)) {}
    const std::string& state() const { return state_; }

private:
    std::string state_;
};

// Whether a connection string names a password: the store refuses it, the
// password belongs in the account's password file.
bool namesPassword(const std::string& conninfo);

// A text[] literal of items.
std::string textArray(const std::vector<std::string>& items);

}  // namespace cvpg
