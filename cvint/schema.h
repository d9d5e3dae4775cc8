// The store's schema and its versions. The database header carries our
// application id and the schema version (SQLite's user_version); a store of
// an older version is brought up to date step by step in one transaction, a
// newer one is refused. A change of the schema is a new step at the end of
// the list, never an edit of an old one: stores in use have run it already.
#pragma once

#include "cvint/sqlite_db.h"

#include <cstdint>
#include <span>

namespace cvstore {

// Brings a store of version `version - 1` to `version`.
struct SchemaStep {
    int version;
    const char* sql;
    void (*afterSql)(Database&) = nullptr;  // what SQL alone cannot do
};

std::span<const SchemaStep> schemaSteps();
int currentSchemaVersion();

// "CVDS" in the database header: a database of ours.
constexpr std::int32_t StoreApplicationId = 0x43564453;

// What an open database is.
enum class SchemaState { Empty, Older, Current, Newer, Foreign };
SchemaState schemaState(Database& db);

// Runs the steps above the store's version in one write transaction (the
// version is read again inside it: another session may have upgraded
// meanwhile); on any failure the store is left as it was.
void upgradeSchema(Database& db, std::span<const SchemaStep> steps = schemaSteps());

}  // namespace cvstore
