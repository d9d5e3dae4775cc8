// dmsadmin: creates, fills and checks a DMS store from the command line.
#include "cvint/command_text.h"
#include "cvint/criteria.h"
#include "cvint/default_store.h"
#include "cvint/dialogs.h"
#include "cvint/file_copy.h"
#include "cvint/importer.h"
#include "cvint/records.h"
#include "cvint/schema.h"
#include "cvint/pg_store.h"
#include "cvint/store_check.h"
#include "cvint/store_copy.h"
#include "cvint/store_location.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// `upgrade` compacts a store directory's database when this much of it is free.
constexpr double CompactFrom = 0.1;

// Ends with the heading of the command list, so run() can append the usage of the commands
// directly.
const char intro[] = R"(usage: dmsadmin [--store DIR] COMMAND ...
       dmsadmin help [COMMAND] | --help | --version
  DIR is the store directory: a DOS path (C:\CORVANE, the default) or a host
  path, relative to the current directory unless it begins with '/'; or
  pg:CONNINFO, a store in a PostgreSQL database (pg:service=office).
  "--" ends the options; what follows are arguments even if they begin with "-".
commands:
)";

// The command line was understood but the work cannot be done: main() prints the text and exits
// with 1.
struct Failure {
    std::string text;
};
// A command line that does not say what to do: exit 2 with the usage.
struct UsageError {
    // An empty usage makes main() print that of the whole command table.
    std::string text, usage;
};

// Never returns, so callers may use a value right after "if (!value) fail(...)" without an else.
[[noreturn]] void fail(const std::string& text)
{
    throw Failure{text};
}

// 2561 as "2,561".
std::string grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of 3: in 2561 that is at i
        // = 1. Testing i keeps 256 from becoming ",256".
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Only 1 takes the singular, so nothing imported reads "0 documents".
std::string counted(std::uint64_t n, const char* one, const char* many)
{
    return grouped(n) + " " + (n == 1 ? one : many);
}

// Positional words and --options of a command (an option takes a value
// unless it is a flag; "--name=value" works too; "--" ends the options).
struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    bool help = false;

    // An option left out and one given as "--name=" both read as empty here; has() tells them
    // apart.
    std::string option(const std::string& name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    bool has(const std::string& name) const { return options.count(name) != 0; }
};

// How run() opens the store for a command. Nothing means that the command gets a null store and
// has to work from the location, as "create" does.
enum class Opens { Nothing, ForReading, ForWriting };

// One row of the command table. parseArgs() takes from it which options exist and how many
// positional words are allowed; least and most do not count the command's own word or words.
struct Command {
    std::string word, sub;  // sub empty for a command of one word
    std::string synopsis, help;
    Opens opens;
    std::vector<std::string> valueOptions, flags;
    std::size_t least, most;
    // Returns the exit code. The store belongs to the caller and is closed after the command
    // returns, so a command must not keep the pointer.
    std::function<int(cvstore::DocumentStore*, const cvstore::StoreLocation& where, const Args&)> run;

    std::string usage() const { return "  dmsadmin [--store DIR] " + synopsis + "\n      " + help + "\n"; }
};

// Sorts what follows the command into words and options, which may come in mixed order. Throws
// UsageError with the usage of this one command.
Args parseArgs(const Command& c, const std::vector<std::string>& all)
{
    Args a;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& arg = all[i];
        // An empty argument and a lone "-" are too short to be options and count as words.
        if (optionsEnded || arg.size() < 2 || arg.rfind("-", 0) != 0) {
            a.words.push_back(arg);
            continue;
        }
        // Only the first "--" is swallowed; a later one is a word like others.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The scan goes on after a request for help, so an unknown option further along is still
        // an error.
        if (arg == "--help" || arg == "-h") {
            a.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            a.words.push_back(arg);  // "-word": an excluded search term, not an option
            continue;
        }
        std::string name = arg.substr(2), value;
        // Split at the first "=": "--name=a=b" sets name to "a=b".
        const auto eq = name.find('=');
        const bool inline_ = eq != std::string::npos;
        if (inline_) {
            // The value has to be copied out before the resize cuts it off.
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (std::find(c.flags.begin(), c.flags.end(), name) != c.flags.end()) {
            if (inline_)
                throw UsageError{"option --" + name + " takes no value", c.usage()};
            a.options[name] = "1";
        } else if (std::find(c.valueOptions.begin(), c.valueOptions.end(), name) != c.valueOptions.end()) {
            if (!inline_) {
                if (i + 1 >= all.size())
                    throw UsageError{"option --" + name + " needs a value", c.usage()};
                // The next argument is taken whatever it looks like: "--keywords --again" sets
                // keywords to "--again" and does not set the flag.
                value = all[++i];
            }
            // An option given twice keeps its last value.
            a.options[name] = value;
        } else
            throw UsageError{"unknown option --" + name, c.usage()};
    }
    // A request for help skips the count, so "export --help" works without the two words that
    // export needs.
    if (!a.help && (a.words.size() < c.least || a.words.size() > c.most))
        throw UsageError{"wrong number of arguments", c.usage()};
    return a;
}

// The store directory a --store value names.
cvstore::StoreLocation storeLocation(const std::string& value)
{
    if (value.size() > cvcmd::MaxLength)
        fail("the store path is too long");
    // Tested before the DOS forms, because a connection string with a backslash in it would
    // otherwise be taken for a DOS path.
    if (value.rfind(cvstore::PgPrefix, 0) == 0)
        return *cvstore::locate(value);
    // A colon as second character or a backslash anywhere makes a DOS path: "C:\DATA" and
    // "data\office" are, "data/office" is not.
    const bool dos = (value.size() >= 2 && value[1] == ':') || value.find('\\') != std::string::npos;
    if (!dos) {
        std::error_code ec;
        // The path is made absolute and its "." and ".." are folded by text alone, so the
        // directory need not exist yet.
        return {cvstore::StoreLocation::Kind::Directory, std::filesystem::absolute(value, ec).lexically_normal().string()};
    }
    const auto where = cvstore::locate(value);
    if (!where)
        fail("cannot find the store directory " + value);
    return *where;
}

// Reports on stderr how far a long run has come, which leaves stdout to the results. On a terminal
// it redraws one line in place, and the destructor erases that line.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), tty_(isatty(STDERR_FILENO)) {}
    ~Progress()
    {
        // The escape sequence is sent only if a line was drawn, so a log never receives it.
        if (drawn_)
            std::fputs("\r\033[K", stderr);
    }
    void step(std::size_t done, const std::string& file)
    {
        const auto now = std::chrono::steady_clock::now();
        // On a terminal the line moves with every file; into a log a line
        // every few seconds, so short imports stay quiet.
        if (!tty_ && now - last_ < std::chrono::seconds(5))
            return;
        last_ = now;
        const std::string count = grouped(done) + " of " + grouped(total_) + " files";
        if (tty_) {
            std::string name = std::filesystem::path(file).filename().string();
            // A name over 40 characters is cut to 37 plus three dots, 40 again, to keep the
            // redrawn line short.
            if (name.size() > 40)
                name = name.substr(0, 37) + "...";
            std::fprintf(stderr, "\r\033[K%s  %s", count.c_str(), name.c_str());
            drawn_ = true;
        } else
            std::fprintf(stderr, "dmsadmin: %s\n", count.c_str());
        // The terminal line has no newline at its end that could push it out.
        std::fflush(stderr);
    }

private:
    std::size_t total_;
    bool tty_, drawn_ = false;
    // Starts at construction, so a run that is over within five seconds writes nothing to a log.
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The rows go to stdout, separated by tabs, and the count goes to stderr, so a pipe receives the
// rows alone. With 1000 hits of 2561 the count reads "first 1,000 of 2,561 documents".
void printHits(const std::vector<cvstore::Hit>& hits, std::int64_t total)
{
    for (const auto& h : hits)
        std::cout << h.number << '\t' << h.dataset << '\t' << h.name << '\n';
    // The total comes from a separate call and may not agree with the rows; taking the larger
    // keeps the summary from naming fewer documents than are listed.
    const auto all = static_cast<std::uint64_t>(std::max<std::int64_t>(total, static_cast<std::int64_t>(hits.size())));
    if (hits.size() < all)
        std::cerr << "first " << grouped(hits.size()) << " of " << counted(all, "document", "documents") << '\n';
    else
        std::cerr << counted(all, "document", "documents") << '\n';
}

// An option left out arrives as an empty name and gives an empty list; a name the store does not
// know ends the command.
std::vector<std::string> datasetList(cvstore::DocumentStore& store, const std::string& name)
{
    if (name.empty())
        return {};
    if (!store.dataset(name))
        fail("no dataset " + name);
    return {name};
}

int searchLimit(const Args& a)
{
    if (!a.has("limit"))
        return 1000;
    bool ok = false;
    // toInt() clears ok for text such as "10x" and for numbers that do not fit an int.
    const int limit = QString::fromStdString(a.option("limit")).toInt(&ok);
    if (!ok || limit < 1)
        fail("the limit is a number from 1");
    return limit;
}

// Checks what concerns the whole run (text limit, dataset, author, application) before it looks at
// a file, so a mistyped option imports nothing. Files already in the store do not count as
// failures.
int import(cvstore::DocumentStore& store, const Args& a)
{
    // The first word is the dataset; the paths begin with the second.
    cvstore::ImportOptions options{a.words[0], a.option("author"), a.option("app"), a.option("keywords")};
    options.again = a.has("again");
    if (a.has("text-limit")) {
        bool ok = false;
        const auto mib = QString::fromStdString(a.option("text-limit")).toULongLong(&ok);
        // The upper bound of 2^20 MiB keeps the shift below at 2^40 bytes or less. 64 becomes
        // 67,108,864 bytes.
        if (!ok || mib > (std::size_t{1} << 20))
            fail("the text limit is a number of MiB (0: none)");
        options.textLimit = static_cast<std::size_t>(mib) << 20;
    }
    if (!store.dataset(options.dataset))
        fail("no dataset " + options.dataset);
    // Without --author the documents go to the user enrolled under the current login. Either way
    // options.author names a user of this store from here on.
    if (options.author.empty()) {
        const auto me = store.userByLogin(cvdlg::currentLogin());
        if (!me)
            fail("you are not a user of this store: name one with --author");
        options.author = me->code;
    } else if (!store.userByCode(options.author))
        fail("no user " + options.author);
    if (!options.app.empty() && !store.application(options.app))
        fail("no application " + options.app);

    std::vector<cvstore::ImportNote> skipped;
    // Paths that cannot be used land in skipped, and are reported and counted together with the
    // files that failed.
    const auto files = cvstore::filesToImport({a.words.begin() + 1, a.words.end()}, skipped);
    cvstore::ImportReport report;
    {
        // The block ends the Progress before the messages below, so its line is erased first and
        // they do not run into it.
        Progress progress(files.size());
        report = cvstore::importFiles(store, options, files,
                                      [&](std::size_t done, const std::string& file) { progress.step(done, file); });
    }
    for (const auto& s : skipped)
        std::cerr << "dmsadmin: not imported: " << s.file << ": " << s.what << '\n';
    for (const auto& f : report.failed)
        std::cerr << "dmsadmin: not imported: " << f.file << ": " << f.what << '\n';
    for (const auto& f : report.textCut)
        std::cerr << "dmsadmin: " << f << ": only the first " << (options.textLimit >> 20)
                  << " MiB of its text can be found (--text-limit)\n";
    std::string summary = counted(report.imported.size(), "document", "documents") + " imported";
    if (!report.alreadyThere.empty())
        summary += ", " + counted(report.alreadyThere.size(), "file", "files") +
                   " already in the store (--again imports them anew)";
    // Both lists count as failed in the summary and in the exit code.
    const std::size_t failed = report.failed.size() + skipped.size();
    if (failed)
        summary += ", " + counted(failed, "file", "files") + " failed";
    if (report.notTried)
        summary += ", " + counted(report.notTried, "file", "files") + " not tried: the store failed";
    std::cout << summary << '\n';
    // A partial import exits with 1 even though some documents were stored, so a script can notice
    // it.
    return failed || report.notTried ? 1 : 0;
}

// Without --dry-run the unowned files are removed. The same report serves both ways, and only the
// wording tells whether the listed files were removed or just found.
int check(cvstore::DocumentStore& store, const Args& a)
{
    const bool repair = !a.has("dry-run");
    const auto report = store.check(repair);
    for (const auto& f : report.removed)
        std::cout << (repair ? "removed " : "without a document: ") << f << '\n';
    for (const auto& f : report.foreign)
        std::cout << "left alone (not a document file): " << f << '\n';
    for (const auto& m : report.missing)
        std::cerr << "dmsadmin: the file of " << m << " is missing\n";
    for (const auto& f : report.failed)
        std::cerr << "dmsadmin: cannot remove " << f << '\n';
    // Adding 1023 rounds up to whole KiB: 2049 bytes are shown as 3.
    std::cout << counted(report.removed.size(), "file", "files") << " without a document "
              << (repair ? "removed" : "found") << " (" << grouped((report.removedBytes + 1023) / 1024) << " KiB), "
              << counted(report.missing.size(), "document file", "document files") << " missing\n";
    // Unowned and foreign files leave the exit code at 0; a missing document file or a failed
    // removal makes it 1.
    return report.missing.empty() && report.failed.empty() ? 0 : 1;
}

// Copies one version of a document out of the store. Each failure leaves through fail(), so the
// return is reached only after a complete copy.
int exportDocument(cvstore::DocumentStore& store, const Args& a)
{
    bool ok = false;
    const int number = QString::fromStdString(a.words[0]).toInt(&ok);
    // Text that is not a number skips the lookup and gets the same message as an unknown number.
    const auto p = ok ? store.profile(number) : std::nullopt;
    if (!p)
        fail("no document " + a.words[0]);
    const auto versions = store.versions(p->id);
    if (versions.empty())
        fail("document " + a.words[0] + " has no file");
    // The last entry is taken as the latest, which relies on versions() listing them in ascending
    // order. The pointer refers into versions, which must stay unchanged while it is used.
    const cvstore::Version* v = &versions.back();
    if (a.has("version")) {
        v = nullptr;
        // Compared as text, so "2" finds version 2 but "02" does not.
        for (const auto& each : versions)
            if (std::to_string(each.number) == a.option("version"))
                v = &each;
        if (!v)
            fail("document " + a.words[0] + " has no version " + a.option("version"));
    }
    const auto copied = store.fetchVersion(*v, a.words[1]);
    // Tested ahead of the general failure, so that an existing target gets a message of its own.
    if (copied.targetError == EEXIST)
        fail("will not overwrite " + a.words[1]);
    // A source error concerns the store's file and is explained by why(); otherwise the target
    // could not be written.
    if (!copied.ok())
        fail(copied.sourceError ? copied.why(a.words[0])
                                : "cannot write " + a.words[1] + ": " + std::strerror(copied.targetError));
    return 0;
}

// Builds the table that run() searches and usageOf() prints, in the order the help shows. A new
// command needs only a row here. Commands of two words share the first one, and each has its own
// row.
std::vector<Command> commands()
{
    using Store = cvstore::DocumentStore;
    using Where = cvstore::StoreLocation;
    // Wraps a function that only prints from the store into the signature of Command::run; such a
    // command exits with 0 unless it throws.
    auto list = [](auto each) {
        return [each](Store* s, const Where&, const Args&) {
            each(*s);
            return 0;
        };
    };
    return {
        {"create", "", "create [--defaults]",
         "a new empty store; --defaults adds dataset MAIN, group STAF, you as system manager, "
         "applications TEXT and VIEWER",
         Opens::Nothing, {}, {"defaults"}, 0, 0,
         [](Store*, const Where& where, const Args& a) {
             // An existing store directory is refused before anything is opened. For a database
             // the answer comes only from opening it, through made.
             const bool pg = where.kind == Where::Kind::Postgres;
             if (!pg && cvstore::storeExists(where))
                 fail("a store exists already in " + where.where);
             bool made = false;
             const auto store = cvstore::openStore(where, true, cvstore::Access::ReadWrite, &made);
             if (!made)
                 fail("the database holds a store already");
             // The store is still empty at this point, which populateDefaults() requires.
             if (a.has("defaults"))
                 cvstore::populateDefaults(*store, cvdlg::currentLogin());
             std::cout << "store created in " << (pg ? "the database" : where.where) << '\n';
             return 0;
         }},
        {"dataset", "add", "dataset add NAME [DESCRIPTION]", "a new dataset", Opens::ForWriting, {}, {}, 1, 2,
         [](Store* s, const Where&, const Args& a) {
             s->addDataset(a.words[0], a.words.size() > 1 ? a.words[1] : std::string());
             return 0;
         }},
        {"dataset", "list", "dataset list", "the datasets: name, documents, description", Opens::ForReading, {}, {},
         0, 0, list([](Store& s) {
             for (const auto& d : s.datasets())
                 std::cout << d.name << '\t' << d.count << '\t' << d.description << '\n';
         })},
        {"group", "add", "group add CODE NAME", "a new user group", Opens::ForWriting, {}, {}, 2, 2,
         [](Store* s, const Where&, const Args& a) {
             s->addGroup({a.words[0], a.words[1]});
             return 0;
         }},
        {"group", "list", "group list", "the user groups", Opens::ForReading, {}, {}, 0, 0, list([](Store& s) {
             for (const auto& g : s.groups())
                 std::cout << g.code << '\t' << g.name << '\n';
         })},
        {"user", "add", "user add CODE LOGIN GROUP [--manager] [--name FULLNAME] [--dataset NAME]",
         "enrols a login of this system as a user", Opens::ForWriting, {"name", "dataset"}, {"manager"}, 3, 3,
         [](Store* s, const Where&, const Args& a) {
             // The record's order differs from the command line's: the full name comes between
             // login and group.
             s->addUser({a.words[0], a.words[1], a.option("name"), a.words[2], a.has("manager"), a.option("dataset")});
             return 0;
         }},
        {"user", "list", "user list", "the users: code, login, group, manager, full name", Opens::ForReading, {}, {},
         0, 0, list([](Store& s) {
             for (const auto& u : s.users())
                 std::cout << u.code << '\t' << u.login << '\t' << u.group << '\t' << (u.manager ? "manager" : "-")
                           << '\t' << u.fullName << '\n';
         })},
        {"app", "add", "app add CODE ordinary|marklist COMMAND [--ext EXTENSION] [--description TEXT]",
         "a new application; COMMAND is started with each document file as an argument", Opens::ForWriting,
         {"ext", "description"}, {}, 3, 3,
         [](Store* s, const Where&, const Args& a) {
             const std::string& kind = a.words[1];
             // The match is exact, so "Ordinary" is refused; the null pointer stands for neither
             // kind.
             const char* cls = kind == "ordinary"   ? cvrec::OrdinaryClass
                               : kind == "marklist" ? cvrec::MarkListClass
                                                    : nullptr;
             if (!cls)
                 fail("an application is ordinary or marklist");
             s->addApplication({a.words[0], cls, a.option("description"), a.words[2], a.option("ext")});
             return 0;
         }},
        {"app", "list", "app list", "the applications", Opens::ForReading, {}, {}, 0, 0, list([](Store& s) {
             for (const auto& app : s.applications())
                 std::cout << app.code << '\t' << app.appClass << '\t' << app.extension << '\t' << app.command << '\t'
                           << app.description << '\n';
         })},
        {"import", "",
         "import DATASET PATH... [--author USER] [--app CODE] [--keywords WORDS] [--again] [--text-limit MIB]",
         "files, or directories with every file below them; files imported before (same path, same content) "
         "are left out unless --again; texts beyond --text-limit MiB (default 64, 0: none) cannot be found",
         Opens::ForWriting, {"author", "app", "keywords", "text-limit"}, {"again"}, 2, SIZE_MAX,
         [](Store* s, const Where&, const Args& a) { return import(*s, a); }},
        {"search", "profile",
         "search profile [--dataset NAME] [--name PATTERN] [--keywords WORDS] [--author USER] [--app CODE] "
         "[--limit N]",
         "documents by their profiles (PATTERN with * and ?); at most N (1000) are listed", Opens::ForReading,
         {"dataset", "name", "keywords", "author", "app", "limit"}, {}, 0, 0,
         [](Store* s, const Where&, const Args& a) {
             cvstore::ProfileQuery q;
             q.namePattern = a.option("name");
             q.keywords = a.option("keywords");
             q.author = a.option("author");
             q.app = a.option("app");
             const auto datasets = datasetList(*s, a.option("dataset"));
             // Listing and count get the same query and datasets, and the limit applies to the
             // listing alone, so the total can exceed the rows.
             printHits(s->searchProfiles(q, datasets, searchLimit(a)), s->countProfiles(q, datasets));
             return 0;
         }},
        {"search", "text", "search text [--dataset NAME] [--limit N] [--] QUERY",
         "documents by their text: words (all must occur), \"a phrase\", a OR b, -word (must not occur), "
         "prefix*; at most N (1000) are listed",
         Opens::ForReading, {"dataset", "limit"}, {}, 1, 1,
         [](Store* s, const Where&, const Args& a) {
             if (a.words[0].size() > CV_FULLTEXT_SIZE - 1)
                 fail("the query is longer than 224 characters");
             // The parsed form, not the typed text, goes to both the search and the count.
             const auto match = cvcrit::parseFullText(a.words[0]);
             if (!match)
                 fail("the query has no word to look for, or an unclosed quote");
             const auto datasets = datasetList(*s, a.option("dataset"));
             printHits(s->searchText(*match, datasets, searchLimit(a)), s->countText(*match, datasets));
             return 0;
         }},
        {"export", "", "export NUMBER TARGETFILE [--version N]",
         "copies a document's file (the latest version, or version N) to a new file", Opens::ForReading,
         {"version"}, {}, 2, 2, [](Store* s, const Where&, const Args& a) { return exportDocument(*s, a); }},
        {"check", "", "check [--dry-run]",
         "removes document files that no document owns (left by an import that was killed) and reports "
         "documents whose file is missing; --dry-run only lists them",
         Opens::ForWriting, {}, {"dry-run"}, 0, 0,
         [](Store* s, const Where&, const Args& a) { return check(*s, a); }},
        {"copy", "", "copy TARGET",
         "copies the whole store (datasets, groups, users, applications, documents with every version, "
         "the full-text index) into TARGET, a new store (pg:CONNINFO or a directory)",
         Opens::ForReading, {}, {}, 1, 1,
         [](Store* s, const Where&, const Args& a) {
             const auto target = cvstore::locate(a.words[0]);
             if (!target)
                 fail("cannot find the store directory " + a.words[0]);
             // Checked before the target is opened; the cast to PgStore below depends on this
             // kind.
             if (target->kind != Where::Kind::Postgres)
                 fail("the target of a copy is a PostgreSQL store (pg:CONNINFO)");
             bool made = false;
             const auto into = cvstore::openStore(*target, true, cvstore::Access::ReadWrite, &made);
             // A store made just now needs no test. One that was there before is accepted while it
             // has neither datasets nor users.
             if (!made && (!into->datasets().empty() || !into->users().empty()))
                 fail("the target store is not empty");
             // Progress needs the total when it is constructed, and that arrives only with the
             // first callback.
             std::optional<Progress> progress;
             const auto copied = cvstore::copyStore(*s, dynamic_cast<cvstore::PgStore&>(*into),
                                                    [&](std::size_t done, std::size_t all) {
                                                        if (!progress)
                                                            progress.emplace(all);
                                                        progress->step(done, {});
                                                    });
             std::cout << counted(copied, "document", "documents") << " copied\n";
             return 0;
         }},
        // Opening for writing upgrades; this only says where the store stands.
        {"upgrade", "", "upgrade", "brings an older store to this version's schema (the first writer does too) and compacts a "
         "store directory's database when a tenth of it is free",
         Opens::ForWriting, {}, {}, 0, 0,
         [](Store* s, const Where&, const Args&) {
             std::cout << "schema version " << s->schemaVersion() << "\n";
             // An upgrade rewrites tables in place and leaves their old pages free.
             auto* file = dynamic_cast<cvstore::Store*>(s);
             if (const double free = file ? file->freeShare() : 0; free >= CompactFrom) {
                 // The cast drops the fraction: a share of 0.256 is shown as 25%.
                 std::cout << "compacting: " << static_cast<int>(free * 100) << "% of the database is free\n";
                 file->compact();
                 std::cout << "compacted\n";
             }
             return 0;
         }},
    };
}

// An empty word selects the whole table. A word without a row gives an empty string, which run()
// takes as an unknown help topic.
std::string usageOf(const std::vector<Command>& all, const std::string& word = {})
{
    std::string out;
    for (const auto& c : all)
        if (word.empty() || c.word == word)
            out += c.usage();
    return out;
}

// Carries one command line through: leading --store options, then version or help, then the lookup
// in the table, the arguments, and last the store. Errors in the command line therefore surface
// before a store is opened.
int run(std::vector<std::string> rest)
{
    const auto all = commands();
    std::string storeValue = cvcmd::DefaultStore;
    // --store counts only ahead of the command, where a repeated one overrides the one before.
    // Behind the command parseArgs() refuses it as unknown.
    while (!rest.empty() && rest[0].rfind("--store", 0) == 0) {
        if (rest[0] == "--store" && rest.size() >= 2) {
            storeValue = rest[1];
            rest.erase(rest.begin(), rest.begin() + 2);
        } else if (rest[0].rfind("--store=", 0) == 0) {
            // 8 is the length of "--store=".
            storeValue = rest[0].substr(8);
            rest.erase(rest.begin());
        } else
            throw UsageError{"option --store needs a value", ""};
    }
    if (rest.empty())
        throw UsageError{"no command", ""};
    const std::string word = rest[0];
    if (word == "--version") {
        std::cout << "dmsadmin " PD_VERSION " (store schema " << cvstore::currentSchemaVersion() << ")\n";
        return 0;
    }
    if (word == "--help" || word == "-h" || word == "help") {
        // Only the word "help" takes a topic; "--help" and "-h" in this place show the full list.
        const std::string topic = word == "help" && rest.size() > 1 ? rest[1] : std::string();
        const std::string text = usageOf(all, topic);
        if (text.empty())
            throw UsageError{"no command " + topic, ""};
        std::cout << (topic.empty() ? intro : "") << text;
        return 0;
    }
    const Command* command = nullptr;
    bool hasSubs = false;
    for (const auto& c : all)
        if (c.word == word) {
            // Remembers that the word exists, so that a missing or wrong second word gets a
            // different message from an unknown command.
            hasSubs = hasSubs || !c.sub.empty();
            if (c.sub.empty() || (rest.size() > 1 && rest[1] == c.sub))
                command = &c;
        }
    if (!command) {
        if (!hasSubs)
            throw UsageError{"unknown command " + word, ""};
        const std::string sub = rest.size() > 1 ? rest[1] : std::string();
        // Help on the first word of a pair, as in "dataset --help", shows each command that begins
        // with it.
        if (sub == "--help" || sub == "-h") {
            std::cout << usageOf(all, word);
            return 0;
        }
        throw UsageError{sub.empty() ? word + " needs one of its commands" : "unknown command " + word + " " + sub,
                         usageOf(all, word)};
    }
    // Skips the command's own words, one or two of them.
    const Args args = parseArgs(*command, {rest.begin() + (command->sub.empty() ? 1 : 2), rest.end()});
    // Answered before the store is located, so help works where there is no store.
    if (args.help) {
        std::cout << command->usage();
        return 0;
    }
    const cvstore::StoreLocation where = storeLocation(storeValue);
    if (command->opens == Opens::Nothing)
        return command->run(nullptr, where, args);
    if (command->opens == Opens::ForWriting) {
        // Held here until the command has returned; the command sees only a plain pointer.
        const auto store = cvstore::openStore(where, false);
        return command->run(store.get(), where, args);
    }
    std::unique_ptr<cvstore::DocumentStore> store;
    // A store with an older schema cannot be read as it is. It is opened once for writing, which
    // upgrades it, and closed again at the end of that statement; then reading is tried a second
    // time. A failure there reaches main().
    try {
        store = cvstore::openStore(where, false, cvstore::Access::ReadOnly);
    } catch (const cvstore::OlderStoreError&) {
        cvstore::openStore(where, false);
        store = cvstore::openStore(where, false, cvstore::Access::ReadOnly);
    }
    return command->run(store.get(), where, args);
}

}  // namespace

int main(int argc, char** argv)
{
    // Not a QApplication, so cvdlg::run() would treat a form in this process as closed instead of
    // showing a window.
    QCoreApplication app(argc, argv);
    try {
        // The program's own name is left out, so the first element is an option or the command.
        return run({argv + 1, argv + argc});
    } catch (const UsageError& u) {
        std::cerr << "dmsadmin: " << u.text << "\nusage:\n" << (u.usage.empty() ? usageOf(commands()) : u.usage);
        // Exit code 2 is kept for a command line that was not understood.
        return 2;
    } catch (const Failure& f) {
        std::cerr << "dmsadmin: " << f.text << '\n';
    } catch (const std::exception& e) {
        std::cerr << "dmsadmin: " << e.what() << '\n';
    }
    // Reached after a Failure or a standard exception, once its message is out.
    return 1;
}
