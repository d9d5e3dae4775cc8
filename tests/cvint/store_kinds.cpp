/*
 * Makes an empty place for a test's store, either a temporary directory or a new database on the
 * shared server, and opens stores there by locating the place's value. With no server that value
 * stays empty, which marks the place as unavailable.
 */
#include "tests/cvint/store_kinds.h"

#include "cvint/store_location.h"
#include "tests/support/pg_server.h"

std::string storeKindName(const testing::TestParamInfo<StoreKind>& info)
{
    return info.param == StoreKind::Directory ? "Directory" : "Postgres";
}

TestStore::TestStore(StoreKind kind) : kind_(kind)
{
    if (kind == StoreKind::Directory) {
        value_ = dir_.path().toStdString() + "/store";
        return;
    }
    if (auto* server = pdtest::PgServer::shared())
        value_ = cvstore::PgPrefix + server->createDatabase();
}

std::string TestStore::why() const
{
    return "no PostgreSQL server for this test: " + pdtest::PgServer::why();
}

std::string TestStore::commandValue() const
{
    return kind_ == StoreKind::Directory ? value_ : "\"" + value_ + "\"";
}

std::unique_ptr<cvstore::DocumentStore> TestStore::open(bool create, cvstore::Access access) const
{
    return cvstore::openStore(*cvstore::locate(value_), create, access);
}
