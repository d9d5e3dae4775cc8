#include "cvint/schema.h"

#include "cvint/change_feed.h"
#include "cvint/fulltext_format.h"
#include "cvint/fulltext_upgrade.h"

#include <string>

namespace cvstore {

namespace {

// The tables of the first stores, before the version was kept; a store of
// that time passes this step unchanged.
const char* const firstTables = R"(
CREATE TABLE IF NOT EXISTS groups(
  code TEXT PRIMARY KEY COLLATE NOCASE,
  name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  code TEXT PRIMARY KEY COLLATE NOCASE,
  login TEXT NOT NULL UNIQUE,
  full_name TEXT NOT NULL DEFAULT '',
  group_code TEXT NOT NULL REFERENCES groups(code),
  manager INTEGER NOT NULL DEFAULT 0,
  dataset TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS applications(
  code TEXT PRIMARY KEY COLLATE NOCASE,
  class TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  command TEXT NOT NULL,
  extension TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS datasets(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  description TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS counters(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters VALUES('document', 0);
CREATE TABLE IF NOT EXISTS profiles(
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL REFERENCES datasets(id),
  number INTEGER NOT NULL UNIQUE,
  name TEXT NOT NULL,
  app TEXT NOT NULL DEFAULT '',
  author TEXT NOT NULL,
  typist TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL,
  changed TEXT NOT NULL,
  keywords TEXT NOT NULL DEFAULT '',
  comment TEXT NOT NULL DEFAULT '',
  addinfo TEXT NOT NULL DEFAULT '',
  checked_out_by TEXT NOT NULL DEFAULT '',
  checkout_path TEXT NOT NULL DEFAULT '',
  revision INTEGER NOT NULL DEFAULT 1);
CREATE INDEX IF NOT EXISTS profiles_dataset ON profiles(dataset_id);
CREATE TABLE IF NOT EXISTS versions(
  profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  file TEXT NOT NULL,
  original_name TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL,
  author TEXT NOT NULL,
  size INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(profile_id, version));
CREATE VIRTUAL TABLE IF NOT EXISTS fulltext USING fts5(name, body, tokenize = 'unicode61 remove_diacritics 2');
)";

// Where a version's file came from (the path's bytes as they were) and its
// content hash, so that importing the same files again finds them.
const char* const importSources = R"(
ALTER TABLE versions ADD COLUMN source BLOB;
ALTER TABLE versions ADD COLUMN sha256 TEXT NOT NULL DEFAULT '';
CREATE INDEX versions_source ON versions(source);
)";

// A store that has the column already passes unchanged.
void addDeflatedColumn(Database& db)
{
    if (!db.integer("SELECT count(*) FROM pragma_table_info('versions') WHERE name = 'deflated'"))
        db.exec("ALTER TABLE versions ADD COLUMN deflated INTEGER NOT NULL DEFAULT 0");
}

const SchemaStep steps[] = {
    {1, firstTables},
    {2, importSources},
    // The full-text index of the store's own, over no copy of the text.
    {3, cvft::schema, cvft::indexFromFts5Table},
    // Who changed a profile last, and the change feed the desktops poll.
    {4, cvfeed::schema},
    // The full-text blocks' exact bounds and shorter documents.
    {5, "", cvft::boundBlocks},
    // Document files written from now on may be kept deflated.
    {6, "", addDeflatedColumn},
    // The documents' lengths once a document, not once a word of it.
    {7, cvft::schema, cvft::lengthsApart},
    // A word's blocks together in the file, and lengths a page a row.
    {8, "", cvft::clusterBlocks},
};

bool hasTable(Database& db, const char* name)
{
    auto st = db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
    st.bind(1, name);
    return st.step();
}

}  // namespace

std::span<const SchemaStep> schemaSteps()
{
    return steps;
}

int currentSchemaVersion()
{
    return steps[std::size(steps) - 1].version;
}

SchemaState schemaState(Database& db)
{
    const auto id = db.integer("PRAGMA application_id");
    const auto version = db.integer("PRAGMA user_version");
    if (id == 0 && version == 0) {
        if (db.integer("SELECT count(*) FROM sqlite_schema") == 0)
            return SchemaState::Empty;
        // A store of the first version carries no mark but its tables.
        for (const char* table : {"counters", "datasets", "profiles", "versions", "fulltext"})
            if (!hasTable(db, table))
                return SchemaState::Foreign;
        return SchemaState::Older;
    }
    if (id != StoreApplicationId)
        return SchemaState::Foreign;
    if (version > currentSchemaVersion())
        return SchemaState::Newer;
    return version < currentSchemaVersion() ? SchemaState::Older : SchemaState::Current;
}

void upgradeSchema(Database& db, std::span<const SchemaStep> list)
{
    Transaction tx(db);
    const auto from = db.integer("PRAGMA user_version");
    int reached = static_cast<int>(from);
    for (const auto& step : list) {
        if (step.version <= from)
            continue;
        if (step.version != reached + 1)
            throw StoreError("schema step " + std::to_string(step.version) + " follows version " +
                             std::to_string(reached));
        db.exec(step.sql);
        if (step.afterSql)
            step.afterSql(db);
        reached = step.version;
    }
    if (reached != from) {
        db.exec(("PRAGMA user_version = " + std::to_string(reached)).c_str());
        db.exec(("PRAGMA application_id = " + std::to_string(StoreApplicationId)).c_str());
    }
    tx.commit();
}

}  // namespace cvstore
