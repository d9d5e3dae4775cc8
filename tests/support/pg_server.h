// A throwaway PostgreSQL server for tests: made with initdb in a temporary
// directory, reachable by its Unix socket only, run by an unprivileged
// account when the tests run as root. One server serves a whole test run:
// `TESTPROGRAM --pg-server=start` (a ctest fixture) starts it and leaves a
// note in the build tree, every test program then uses it, and
// `--pg-server=stop` stops and removes it. A test program run on its own
// starts a server of its own, stopped when the program ends.
#pragma once

#include <memory>
#include <string>

namespace pdtest {

class PgServer {
public:
    // The run's server, started on first use; null when the server programs
    // are missing (why() says so) or it would not start (why() has the log).
    static PgServer* shared();
    static const std::string& why();
    // Whether this machine lacks the server programs: the only reason for
    // a test to skip; a server that would not start is a failure.
    static bool programsMissing();

    // A new empty database of its own; its libpq connection string.
    std::string createDatabase();
    // The connection string of a database for role (a login of this system
    // reaching the server by peer authentication).
    std::string conninfo(const std::string& database, const std::string& role = {}) const;
    // Runs one SQL statement as the server's superuser.
    void exec(const std::string& database, const std::string& sql) const;

    // The ctest fixture's start and stop; the exit status.
    static int command(const std::string& what);

    // The unprivileged account that runs the server when we are root.
    const std::string& account() const { return account_; }
    const std::string& socketDir() const { return socketDir_; }

    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

private:
    PgServer() = default;
    static std::unique_ptr<PgServer> start(std::string& why);
    static std::unique_ptr<PgServer> fromNote();
    void stop();

    std::string binDir_, root_, socketDir_, dataDir_, account_;
    bool owned_ = false;
};

}  // namespace pdtest

// Skips the test without server programs, fails it when the server would
// not start.
#define PD_NO_PG_SERVER(why)                      \
    do {                                          \
        if (pdtest::PgServer::programsMissing()) { \
            GTEST_SKIP() << why;                  \
        } else {                                  \
            FAIL() << why;                        \
        }                                         \
    } while (0)
