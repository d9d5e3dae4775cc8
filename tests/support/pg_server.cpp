/*
 * Finds the installed server programs, sets up a database directory under /tmp and runs pg_ctl on
 * it in a child process, under another account when root. shared() first tries fromNote(), which
 * reads the paths a separate process wrote and tests them with a connection, and otherwise calls
 * start(). The flag owned_ decides who ends the server: stop(), run by the destructor, does
 * nothing without it. command() hands that duty between processes by writing the note and clearing
 * the flag, then reading the note and setting it again.
 */
#include "tests/support/pg_server.h"

#include <libpq-fe.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace pdtest {

namespace {

namespace fs = std::filesystem;

constexpr char Superuser[] = "cvtest";
constexpr char Port[] = "5432";
// Three lines: program directory, temporary directory, account. command() writes them and
// fromNote() reads them in the same order.
const std::string notePath = PD_BIN_DIR "/../test-pg-server";

// The newest installed server's programs.
std::string serverPrograms()
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin/initdb", ec) && fs::exists(e.path() / "bin/pg_ctl", ec))
            found.push_back(e.path() / "bin");
    // The version directory's name is compared as a number: as text "9" would sort after "16",
    // while atoi gives 9 < 16 and back() is version 16.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
    });
    return found.empty() ? std::string() : found.back().string();
}

// The server refuses to run as root: a system account does, made when none is there.
std::string unprivilegedAccount()
{
    // An empty account means no change of user in runAs() and give(); start() takes it for an
    // error when root.
    if (::geteuid() != 0)
        return {};
    if (::getpwnam("postgres"))
        return "postgres";
    if (!::getpwnam("cvpgtest"))
        std::system("useradd --system --no-create-home --shell /usr/sbin/nologin cvpgtest >/dev/null 2>&1");
    return ::getpwnam("cvpgtest") ? "cvpgtest" : std::string();
}

// Runs argv (as account when given) and waits; its exit status.
int runAs(const std::string& account, const std::vector<std::string>& argv, const std::string& output)
{
    const passwd* pw = account.empty() ? nullptr : ::getpwnam(account.c_str());
    if (!account.empty() && !pw)
        return -1;
    const uid_t uid = pw ? pw->pw_uid : 0;
    const gid_t gid = pw ? pw->pw_gid : 0;
    // Else the child's freopen writes out our buffered output a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups go first: once setuid has given up root, the process may no longer change
        // them.
        if (pw && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        if (!output.empty()) {
            // Reopened after the change of user, so a new log belongs to the account. Both streams
            // append, so neither overwrites what the other wrote.
            std::FILE* out = std::freopen(output.c_str(), "a", stdout);
            if (!out || !std::freopen(output.c_str(), "a", stderr))
                ::_exit(126);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by the null pointer. It does not search the PATH,
        // so argv[0] has to be the program's path.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // A child ended by a signal counts as -1, like a failed fork. The child itself exits with 126
    // when its setup fails and with 127 when execv does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void give(const std::string& path, const std::string& account)
{
    if (const passwd* pw = account.empty() ? nullptr : ::getpwnam(account.c_str()))
        if (::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            return;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::unique_ptr<PgServer>& processServer()
{
    static std::unique_ptr<PgServer> server;
    return server;
}

std::string& lastWhy()
{
    static std::string why;
    return why;
}

}  // namespace

std::unique_ptr<PgServer> PgServer::start(std::string& why)
{
    const std::string bin = serverPrograms();
    if (bin.empty()) {
        why = "no PostgreSQL server programs (/usr/lib/postgresql/*/bin/initdb): install the postgresql package";
        return nullptr;
    }
    std::unique_ptr<PgServer> s(new PgServer);
    s->binDir_ = bin;
    s->account_ = unprivilegedAccount();
    if (::geteuid() == 0 && s->account_.empty()) {
        why = "running as root and no unprivileged account to run the server";
        return nullptr;
    }
    char pattern[] = "/tmp/cvpg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        why = "cannot make a temporary directory";
        return nullptr;
    }
    s->root_ = pattern;
    // From here a failing return destroys s, whose destructor removes the directory, so the log
    // has to be read into why before returning.
    s->owned_ = true;
    // Everyone may reach the socket (the tests' other logins); only the
    // server's account the data.
    ::chmod(s->root_.c_str(), 0755);
    give(s->root_, s->account_);
    s->socketDir_ = s->root_;
    s->dataDir_ = s->root_ + "/data";
    const std::string log = s->root_ + "/server.log";
    const std::string hba = s->root_ + "/pg_hba.conf";
    {
        // The superuser of the tests by its name; every other role only as
        // the login of the same name.
        std::ofstream out(hba);
        // The server takes the first line that matches, so the superuser's line has to come before
        // the one for all roles.
        out << "local all " << Superuser << " trust\nlocal all all peer\n";
    }
    give(log, s->account_);
    ::chmod(hba.c_str(), 0644);
    if (runAs(s->account_,
              {bin + "/initdb", "-D", s->dataDir_, "-U", Superuser, "--auth=trust", "-E", "UTF8", "--locale=C", "-N"},
              log) != 0) {
        why = "initdb failed: " + readAll(log);
        return nullptr;
    }
    // Speed over durability: the server lives for one test run.
    const std::string options = "-c listen_addresses='' -k " + s->socketDir_ + " -p " + Port +
                                " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c hba_file=" + hba +
                                " -c max_connections=200";
    // With -w pg_ctl returns once the server is ready, or fails after 60 seconds, so the caller
    // can connect at once.
    if (runAs(s->account_, {bin + "/pg_ctl", "-D", s->dataDir_, "-w", "-t", "60", "-l", log, "-o", options, "start"},
              "/dev/null") != 0) {
        why = "the server did not start: " + readAll(log);
        return nullptr;
    }
    return s;
}

std::unique_ptr<PgServer> PgServer::fromNote()
{
    std::ifstream in(notePath);
    std::unique_ptr<PgServer> s(new PgServer);
    // When not root the account is an empty third line; getline still succeeds on it because its
    // newline was written.
    if (!std::getline(in, s->binDir_) || !std::getline(in, s->root_) || !std::getline(in, s->account_))
        return nullptr;
    s->socketDir_ = s->root_;
    s->dataDir_ = s->root_ + "/data";
    // A note of a server that is gone (a run that was killed) is no server.
    PGconn* c = PQconnectdb(s->conninfo("postgres").c_str());
    const bool up = PQstatus(c) == CONNECTION_OK;
    PQfinish(c);
    return up ? std::move(s) : nullptr;
}

void PgServer::stop()
{
    if (!owned_)
        return;
    owned_ = false;
    // An immediate stop skips the clean shutdown, which costs nothing for data removed next. The
    // wait keeps the files from being removed under a running server.
    runAs(account_, {binDir_ + "/pg_ctl", "-D", dataDir_, "-m", "immediate", "-w", "stop"}, "/dev/null");
    std::error_code ec;
    fs::remove_all(root_, ec);
}

PgServer::~PgServer()
{
    stop();
}

PgServer* PgServer::shared()
{
    auto& server = processServer();
    // A failed start leaves its reason in lastWhy(), so later calls return null at once instead of
    // trying again.
    if (!server && lastWhy().empty()) {
        server = fromNote();
        if (!server) {
            server = start(lastWhy());
            if (server)
                std::atexit([] { processServer().reset(); });
        }
    }
    return server.get();
}

bool PgServer::programsMissing()
{
    return serverPrograms().empty();
}

const std::string& PgServer::why()
{
    return lastWhy();
}

std::string PgServer::conninfo(const std::string& database, const std::string& role) const
{
    return "host=" + socketDir_ + " port=" + Port + " user=" + (role.empty() ? Superuser : role) +
           " dbname=" + database;
}

void PgServer::exec(const std::string& database, const std::string& sql) const
{
    PGconn* c = PQconnectdb(conninfo(database).c_str());
    PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql.c_str()) : nullptr;
    const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
    // The text belongs to the connection, so it is copied before PQfinish frees it. r is null when
    // the connection failed, which PQclear accepts.
    const std::string error = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("test server: " + sql + ": " + error);
}

std::string PgServer::createDatabase()
{
    static std::atomic<int> counter{0};
    // The process id keeps apart programs that share one server, the counter the databases of one
    // program: process 4321 makes t4321_1, then t4321_2.
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    exec("postgres", "CREATE DATABASE " + name);
    return conninfo(name);
}

int PgServer::command(const std::string& what)
{
    if (what == "start") {
        if (fromNote())
            return 0;
        std::string why;
        auto s = start(why);
        if (!s) {
            // The tests skip, saying why.
            std::fprintf(stderr, "no PostgreSQL server for the tests: %s\n", why.c_str());
            return 0;
        }
        std::ofstream out(notePath);
        out << s->binDir_ << '\n' << s->root_ << '\n' << s->account_ << '\n';
        s->owned_ = false;  // it outlives this process
        return out ? 0 : 1;
    }
    if (what == "stop") {
        // Read before the note is removed, as the paths come from it alone. A missing or stale
        // note leaves s null, and the stop still succeeds.
        auto s = fromNote();
        std::error_code ec;
        fs::remove(notePath, ec);
        if (s)
            s->owned_ = true;  // stopped and removed as it goes
        return 0;
    }
    std::fprintf(stderr, "--pg-server=start or stop\n");
    return 2;
}

}  // namespace pdtest
