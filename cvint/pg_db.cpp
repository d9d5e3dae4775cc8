/*
 * Wraps libpq: one connection that opens itself again when it is lost, results that free
 * themselves, and parameters encoded in PostgreSQL's binary form. Statements pass through run(),
 * which reconnects if needed, prepares the SQL once per session unless told otherwise, and hands
 * errors to fail(), which throws. The flag open_ ties this together: while a transaction is open
 * no reconnection is made, so its second half cannot land on a new session. Transaction begins on
 * construction and rolls back on destruction unless commit() was called.
 */
#include "cvint/pg_db.h"

#include <libpq-fe.h>

#include <memory>
#include <type_traits>

namespace cvpg {

Result::~Result()
{
    if (result_)
        PQclear(result_);
}

int Result::rows() const
{
    return PQntuples(result_);
}

std::string Result::text(int row, int column) const
{
    // The length is passed along so that zero bytes inside a value do not cut it short.
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::string_view Result::bytes(int row, int column) const
{
    // A view into the result's own memory, valid only as long as this Result lives.
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

std::int64_t Result::integer(int row, int column) const
{
    if (PQgetisnull(result_, row, column))
        return 0;
    // Format 1 is binary: the number arrives in big-endian order, as wide as its column type. Text
    // format falls through to stoll.
    if (PQfformat(result_, column) == 1) {
        const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column));
        const int n = PQgetlength(result_, row, column);
        if (n != 2 && n != 4 && n != 8)
            throw StoreError("the store's database sent a number of " + std::to_string(n) + " bytes");
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | p[i];
        // Sign-extended from its width.
        const int shift = 64 - 8 * n;
        // The bytes ff fe give v = 65534; shifted up by 48 the top bit becomes the sign, and
        // shifting back gives -2.
        return static_cast<std::int64_t>(v << shift) >> shift;
    }
    return std::stoll(PQgetvalue(result_, row, column));
}

double Result::real(int row, int column) const
{
    if (PQgetisnull(result_, row, column))
        return 0;
    return std::stod(PQgetvalue(result_, row, column));
}

bool Result::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

std::int64_t Result::affected() const
{
    const char* n = PQcmdTuples(result_);
    // libpq gives an empty string for commands that have no row count, which stoll would refuse.
    return n && *n ? std::stoll(n) : 0;
}

namespace {

void putInt(std::string& out, std::uint64_t v, int bytes)
{
    // Highest byte first, as PostgreSQL expects: 258 in 4 bytes is 00 00 01 02.
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

Param Param::array(std::uint32_t elementType, const std::vector<std::string_view>& elements)
{
    // Builds PostgreSQL's binary array: a header, then each element's length and bytes. An empty
    // array has 0 dimensions and so neither size nor lower bound. One 4-byte integer makes seven
    // 4-byte fields, 28 bytes in all.
    std::string out;
    putInt(out, elements.empty() ? 0 : 1, 4);  // dimensions
    putInt(out, 0, 4);                          // no nulls
    putInt(out, elementType, 4);
    if (!elements.empty()) {
        putInt(out, elements.size(), 4);
        putInt(out, 1, 4);  // lower bound
    }
    for (const auto e : elements) {
        putInt(out, e.size(), 4);
        out.append(e);
    }
    return bytes(out);
}

namespace {

// Integers of Int's width, of PostgreSQL's element type.
template <class Int>
Param intArray(const std::vector<Int>& values, std::uint32_t elementType)
{
    // Sized in advance, because the views point into these strings: growing the vector would move
    // short strings and leave the views dangling.
    std::vector<std::string> numbers(values.size());
    std::vector<std::string_view> views;
    for (std::size_t i = 0; i < values.size(); ++i) {
        putInt(numbers[i], static_cast<std::make_unsigned_t<Int>>(values[i]), sizeof(Int));
        views.push_back(numbers[i]);
    }
    return Param::array(elementType, views);
}

}  // namespace

Param Param::int8Array(const std::vector<std::int64_t>& values)
{
    return intArray(values, 20);
}

Param Param::int4Array(const std::vector<std::int32_t>& values)
{
    return intArray(values, 23);
}

Connection::Connection(std::string conninfo) : conninfo_(std::move(conninfo))
{
    // Checked before the first connection attempt, so a refused string never reaches a server.
    if (namesPassword(conninfo_))
        throw StoreError("the store's connection names a password: keep it in the password file (~/.pgpass) "
                         "or use peer or certificate authentication");
    ensureConnected();
}

Connection::~Connection()
{
    if (conn_)
        PQfinish(conn_);
}

void Connection::setSessionSetup(std::string sql)
{
    // Kept as well as run, since ensureConnected() has to repeat it on every new session.
    setup_ = std::move(sql);
    if (!setup_.empty())
        run(setup_.c_str());
}

void Connection::ensureConnected()
{
    if (conn_ && PQstatus(conn_) == CONNECTION_OK)
        return;
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    // Prepared statements live in the server's session; names kept from the old one would be
    // unknown to the new.
    prepared_.clear();
    // A server that does not answer fails the call within seconds instead of
    // hanging the desktop; what the connection string itself says wins.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {"10", "corvane", conninfo_.c_str(), nullptr};
    // The 1 makes libpq read dbname as a whole connection string. Its settings override keywords
    // listed before it, which is why it stands last.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("cannot connect to the store's database: " + why);
    }
    // By default libpq prints the server's notices to stderr.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    auto set = [&](const char* sql) {
        PGresult* r = PQexec(conn_, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            fail(r, sql);
        PQclear(r);
    };
    // Times as the SQLite store writes them, whatever the server's zone.
    set("SET TIME ZONE 'UTC'");
    if (!setup_.empty())
        set(setup_.c_str());
}

void Connection::fail(pg_result* result, const char* sql)
{
    // Never returns. It owns the result and clears it, so the state and message are copied out
    // first: their pointers lead into it.
    std::string state;
    std::string why;
    if (result) {
        if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            state = s;
        why = PQresultErrorMessage(result);
        PQclear(result);
    }
    // Without a result, or with one that has no message, the connection knows the cause.
    if (why.empty() && conn_)
        why = PQerrorMessage(conn_);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
        why.pop_back();
    // A lost connection is told apart from a refused statement: only the latter becomes a
    // QueryError carrying the SQLSTATE.
    if (conn_ && PQstatus(conn_) != CONNECTION_OK)
        throw StoreError("lost the connection to the store's database: " + why);
    (void)sql;
    throw QueryError("the store's database: " + why, state);
}

Result Connection::exec(const char* sql, std::initializer_list<Param> params, bool binaryResult)
{
    return exec(std::string(sql), std::vector<Param>(params), binaryResult);
}

Result Connection::exec(const std::string& sql, const std::vector<Param>& params, bool binaryResult)
{
    return run(sql, params, binaryResult, true);
}

Result Connection::query(const std::string& sql, const std::vector<Param>& params)
{
    return run(sql, params, false, false);
}

Result Connection::run(const std::string& sql, const std::vector<Param>& params, bool binaryResult, bool prepared)
{
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        reconnect();
    // The arrays hold pointers into params, which stay valid through the call; a null pointer
    // sends SQL NULL.
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    values.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p.isNull ? nullptr : p.value.data());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    if (!prepared) {
        PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                   lengths.data(), formats.data(), binaryResult ? 1 : 0);
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(r, sql.c_str());
        return Result(r);
    }
    prepare(sql);
    // Looked up only after prepare(), which may reconnect and so empty the map.
    const auto known = prepared_.find(sql);
    PGresult* r = PQexecPrepared(conn_, known->second.c_str(), static_cast<int>(params.size()), values.data(),
                                 lengths.data(), formats.data(), binaryResult ? 1 : 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, sql.c_str());
    return Result(r);
}

void Connection::prepare(const std::string& sql)
{
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        reconnect();
    if (prepared_.count(sql))
        return;
    // Names run s0, s1, s2. Entries are only added, or cleared together with the session, so the
    // size never repeats a name in use.
    const std::string name = "s" + std::to_string(prepared_.size());
    PGresult* p = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
    if (PQresultStatus(p) != PGRES_COMMAND_OK)
        fail(p, sql.c_str());
    PQclear(p);
    prepared_.emplace(sql, name);
}

void Connection::reconnect()
{
    // A transaction that was open died with the connection: never carry on
    // half of it on a new one.
    if (open_)
        throw StoreError("lost the connection to the store's database");
    ensureConnected();
}

void Connection::run(const char* sql)
{
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        reconnect();
    // PQexec takes several statements separated by semicolons, which a prepared statement cannot
    // hold.
    PGresult* r = PQexec(conn_, sql);
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, sql);
    PQclear(r);
}

void Connection::begin()
{
    if (open_)
        throw StoreError("a transaction inside a transaction");
    run("BEGIN");
    // Set only after BEGIN succeeded; a failed one leaves nothing to roll back.
    open_ = true;
}

void Connection::commit()
{
    if (!open_)
        throw StoreError("no transaction to commit");
    if (transactionFailed()) {
        rollback();
        throw StoreError("the store's transaction failed and was undone");
    }
    // Cleared before COMMIT is sent: whatever the outcome, this transaction is over, and a later
    // statement may reconnect.
    open_ = false;
    PGresult* r = PQexec(conn_, "COMMIT");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, "COMMIT");
    // PostgreSQL answers COMMIT in a failed transaction with the tag ROLLBACK and no error, so the
    // status alone does not prove that anything was saved.
    const bool committed = std::string(PQcmdStatus(r)) == "COMMIT";
    PQclear(r);
    if (!committed)
        throw StoreError("the store's transaction was undone");
}

void Connection::rollback() noexcept
{
    if (!open_)
        return;
    open_ = false;
    // On a lost connection nothing need be sent: the server undoes the transaction when the
    // session ends.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

bool Connection::transactionFailed() const
{
    return !conn_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

Transaction::Transaction(Connection& db) : db_(db)
{
    db_.begin();
}

Transaction::~Transaction()
{
    if (open_)
        db_.rollback();
}

void Transaction::commit()
{
    // Cleared first, because the connection's commit() ends the transaction even when it throws,
    // and the destructor must not roll back again.
    open_ = false;
    db_.commit();
}

bool namesPassword(const std::string& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (error)
        PQfreemem(error);
    if (!options)
        return false;  // libpq names the fault when it connects
    bool found = false;
    // The parsed options carry values only for what the string itself sets, so a password from the
    // environment is not found here. An empty password does not count either.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val)
            found = true;
    PQconninfoFree(options);
    return found;
}

std::string textArray(const std::vector<std::string>& items)
{
    std::string out = "{";
    for (const auto& item : items) {
        // The opening brace alone has size 1, so the comma is left out before the first item only.
        if (out.size() > 1)
            out += ',';
        // Every item is quoted, so that commas, braces, blanks, empty strings and the word NULL
        // count as text: a"b and an empty item give {"a\"b",""}.
        out += '"';
        for (char c : item) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

}  // namespace cvpg
