// Which store a command text's store= value (or dmsadmin's --store) names,
// and opening it: "pg:CONNINFO" is a PostgreSQL store (CONNINFO a libpq
// connection string, e.g. "service=office"), anything else a store
// directory, a DOS path or a host path.
#pragma once

#include "cvint/document_store.h"

#include <memory>
#include <optional>
#include <string>

namespace cvstore {

inline constexpr char PgPrefix[] = "pg:";

struct StoreLocation {
    enum class Kind { Directory, Postgres };
    Kind kind = Kind::Directory;
    std::string where;  // the host directory, or the connection string
};

// nullopt when a DOS path names no drive there is.
std::optional<StoreLocation> locate(const std::string& value);

// Whether a store is there already: a directory's database file; a
// PostgreSQL store is the database's business, and counts as there.
bool storeExists(const StoreLocation& location);

// Opens the store (see Store and PgStore); made: set when this call made it.
std::unique_ptr<DocumentStore> openStore(const StoreLocation& location, bool create, Access access = Access::ReadWrite,
                                         bool* made = nullptr);

}  // namespace cvstore
