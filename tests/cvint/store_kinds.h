// The DMS's tests run against both kinds of store: a store directory and a
// store in a PostgreSQL database of the test run's throwaway server.
#pragma once

#include "cvint/document_store.h"
#include "tests/support/pg_server.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

enum class StoreKind { Directory, Postgres };

// "Directory", "Postgres": the suffix of each test's name.
std::string storeKindName(const testing::TestParamInfo<StoreKind>& info);

#define INSTANTIATE_FOR_BOTH_STORES(suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, suite, testing::Values(StoreKind::Directory, StoreKind::Postgres), storeKindName)

// A new empty place for a store of kind: a temporary directory, or a new
// database. available() false (with why()) when there is no server: the
// test skips.
class TestStore {
public:
    explicit TestStore(StoreKind kind);
    bool available() const { return !value_.empty(); }
    std::string why() const;
    StoreKind kind() const { return kind_; }
    // What store= names it by (quoted for a command text as needed).
    const std::string& value() const { return value_; }
    std::string commandValue() const;
    // A connection of its own, as another desktop has; create: make the store.
    std::unique_ptr<cvstore::DocumentStore> open(bool create = false,
                                                 cvstore::Access access = cvstore::Access::ReadWrite) const;
    // A scratch directory for files of the test.
    std::string scratch() const { return dir_.path().toStdString(); }

private:
    StoreKind kind_;
    QTemporaryDir dir_;
    std::string value_;
};

// Skips the test when the store cannot be had for want of the server
// programs; fails it when the server would not start.
#define SKIP_WITHOUT(store)              \
    if (!(store).available()) {          \
        PD_NO_PG_SERVER((store).why());  \
    }
