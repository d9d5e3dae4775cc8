/*
 * Turns a store value into a kind and a place, then opens the matching store class behind the
 * common DocumentStore interface. The prefix alone decides the kind in locate, and storeExists and
 * openStore branch on it.
 */
#include "cvint/store_location.h"

#include "cvint/command_text.h"
#include "cvint/pg_store.h"
#include "cvint/store.h"

#include <filesystem>

namespace cvstore {

std::optional<StoreLocation> locate(const std::string& value)
{
    // rfind from position 0 tests only the start. sizeof counts the closing NUL, so three
    // characters are dropped and "pg:service=office" leaves "service=office".
    if (value.rfind(PgPrefix, 0) == 0)
        return StoreLocation{StoreLocation::Kind::Postgres, value.substr(sizeof PgPrefix - 1)};
    const auto dir = cvcmd::hostPath(value);
    if (!dir)
        return std::nullopt;
    return StoreLocation{StoreLocation::Kind::Directory, *dir};
}

bool storeExists(const StoreLocation& location)
{
    if (location.kind == StoreLocation::Kind::Postgres)
        return true;
    std::error_code ec;
    return std::filesystem::exists(location.where + "/corvane.db", ec);
}

std::unique_ptr<DocumentStore> openStore(const StoreLocation& location, bool create, Access access, bool* made)
{
    if (location.kind == StoreLocation::Kind::Postgres) {
        auto store = std::make_unique<PgStore>(location.where, create, access);
        if (made)
            *made = store->made();
        return store;
    }
    // Asked before the store is constructed, since opening with create can make the very file that
    // is tested.
    const bool existed = storeExists(location);
    auto store = std::make_unique<Store>(location.where, create, access);
    if (made)
        *made = !existed;
    return store;
}

}  // namespace cvstore
