// Operating-system logins for the tests in which several users share one
// PostgreSQL store, each connecting as itself by peer authentication. Root
// only: the logins are made when missing.
#pragma once

#include "tests/support/pg_server.h"

#include <pwd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pdtest {

// Makes the system login when it is missing; whether it is there.
inline bool MakeLogin(const std::string& login)
{
    if (!::getpwnam(login.c_str()))
        std::system(
            ("useradd --system --no-create-home --shell /usr/sbin/nologin " + login + " >/dev/null 2>&1").c_str());
    return ::getpwnam(login.c_str()) != nullptr;
}

// The database name of a connection string made by PgServer.
inline std::string DatabaseOf(const std::string& conninfo)
{
    return conninfo.substr(conninfo.find("dbname=") + 7);
}

// Gives the logins the store's tables in database as an office does: a role
// of each login's name in one role that holds the rights.
inline void GrantStoreToLogins(PgServer& server, const std::string& database, const std::vector<std::string>& logins)
{
    std::string roles;
    for (const std::string& login : logins)
        roles += "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + login + "') THEN CREATE ROLE " + login +
                 " LOGIN IN ROLE corvane; END IF; ";
    // Roles are the whole server's: test programs running at once make them
    // one after the other (the lock is of one database, the same for all).
    server.exec("postgres",
                "DO $$ BEGIN PERFORM pg_advisory_xact_lock(5432); "
                "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'corvane') THEN CREATE ROLE corvane; END IF; " +
                    roles + "END $$");
    server.exec(database, "GRANT ALL ON ALL TABLES IN SCHEMA public TO corvane");
    server.exec(database, "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO corvane");
}

// The store's connection string for the logins: no user in it, so libpq
// takes the login's own name and the server checks it.
inline std::string LoginConninfo(const PgServer& server, const std::string& database)
{
    return "host=" + server.socketDir() + " port=5432 dbname=" + database;
}

}  // namespace pdtest
