/*
 * Keeps a document store: rows in an SQLite database, each version's file under documents/, and a
 * full-text index beside them. The constructor finds or makes the database, checks its schema and
 * upgrades an older one before other methods can run. Changes to documents run in a Transaction
 * or, where files are written too, in a batch that remembers the new files so that they can be
 * removed if the rows are rolled back. New files are written before the commit and a deleted
 * document's files are unlinked after it, so an interruption may leave a surplus file but no row
 * that lost its file. What the caller may not do is thrown as RefusedError, a failure of the store
 * as StoreError.
 */
#include "cvint/store.h"

#include "cvint/file_copy.h"
#include "cvint/schema.h"
#include "cvint/store_check.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <variant>

namespace cvstore {

namespace {

// A full-text hit's profile.
const char* const HitProfile =
    "SELECT d.name, p.number, p.name FROM profiles p JOIN datasets d ON d.id = p.dataset_id WHERE p.id = ?";

// Being noreturn, it tells the compiler that code after a refusal, such as the dereference in
// requireProfile, is reached only when the test passed.
[[noreturn]] void refuse(Refusal why, const std::string& text)
{
    throw RefusedError(why, text);
}



// "?, ?, ?" for n parameters.
std::string placeholders(std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += i ? ", ?" : "?";
    return out;
}

// Expects four columns: dataset, number, name and score. Queries without a ranking select NULL as
// the fourth, which gives 0.0.
std::vector<Hit> readHits(Statement& st)
{
    std::vector<Hit> hits;
    while (st.step())
        hits.push_back(Hit{st.text(0), static_cast<std::int32_t>(st.integer(1)), st.text(2),
                           st.isNull(3) ? 0.0 : static_cast<double>(st.integer(3))});
    return hits;
}

}  // namespace


namespace {

const char* const databaseName = "corvane.db";

// A missing folder sets ec at once and so answers false, as does a folder that holds nothing but
// empty subfolders.
bool holdsFiles(const std::string& folder)
{
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            return true;
    return false;
}

// A new store's database is made complete under another name and then
// linked in place, so no one ever opens a half-made store, and a store made
// meanwhile by someone else is never replaced.
void makeDatabase(const std::string& directory)
{
    std::error_code ec;
    std::filesystem::create_directories(directory + "/documents", ec);
    if (ec)
        throw StoreError("cannot create the store directory " + directory + ": " + ec.message());
    const std::string final = directory + "/" + databaseName;
    // The process id keeps two processes that make the store at once from sharing a file. The name
    // lies in the same directory because neither a hard link nor a rename can cross file systems.
    // A leftover of that name is removed first.
    const std::string fresh = final + ".new-" + std::to_string(::getpid());
    ::unlink(fresh.c_str());
    {
        // The block closes the connection before the file gets its final name. Closing the last
        // connection moves the write-ahead log into the database; the log is found by the
        // database's name, so pages left in it would not follow the link.
        Database db(fresh, Database::Mode::Create);
        db.exec("PRAGMA journal_mode=WAL");
        upgradeSchema(db);
    }
    // link() fails with EEXIST when the final name is taken, so the test and the creation are one
    // step. Afterwards the unlink below removes only the extra name.
    int error = ::link(fresh.c_str(), final.c_str()) == 0 ? 0 : errno;
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
        // A file system without hard links: a rename, unless a store came meanwhile.
        error = ::access(final.c_str(), F_OK) == 0 ? EEXIST
                : ::rename(fresh.c_str(), final.c_str()) == 0 ? 0
                                                              : errno;
    }
    ::unlink(fresh.c_str());
    // EEXIST counts as success: another process made the store first, and the caller goes on to
    // open that one.
    if (error && error != EEXIST)
        throw StoreError("cannot create " + final + ": " + std::strerror(error));
}

// How a store is opened for reading: SQLite needs the write-ahead log's
// shared-memory file; in a store directory we cannot write, when no one
// has the store open (no such file), nobody can change it either.
Database::Mode readMode(const std::string& directory)
{
    const std::string shm = directory + "/" + databaseName + "-shm";
    // With the shared-memory file present, or with a directory we can write so that SQLite can
    // create it, ReadOnly is enough. Only when both tests fail is the file opened as immutable.
    if (::access(shm.c_str(), F_OK) != 0 && ::access(directory.c_str(), W_OK) != 0)
        return Database::Mode::Immutable;
    return Database::Mode::ReadOnly;
}

// The database's path once the checks that need no SQLite have passed.
std::string databaseOf(const std::string& directory, bool create)
{
    // Runs while the constructor initialises db_, and a missing store is made here because
    // Mode::ReadWrite does not create a file.
    const std::string path = directory + "/" + databaseName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Refused even when create is set: a fresh database would count from 1 again and know none
        // of the files lying there.
        if (holdsFiles(directory + "/documents"))
            throw StoreError(directory + " holds document files but no database (" + databaseName +
                             "): restore the database from a backup");
        if (!create)
            throw StoreError("no store in " + directory);
        makeDatabase(directory);
    } else if (st.st_size == 0)
        throw StoreError(path + " is empty: it is not a store (restore it from a backup)");
    else {
        // The header is 16 bytes long: the 15 characters of the text and its terminating zero,
        // which the comparison includes.
        char head[16] = {};
        std::ifstream in(path, std::ios::binary);
        if (!in.read(head, sizeof head))
            throw StoreError("cannot read " + path);
        if (std::memcmp(head, "SQLite format 3", sizeof head) != 0)
            throw StoreError(path + " is not a store of the DMS (not an SQLite database)");
    }
    return path;
}

}  // namespace

Store::Store(const std::string& directory, bool create, Access access)
    : directory_(directory),
      db_(databaseOf(directory, create), access == Access::ReadOnly ? readMode(directory) : Database::Mode::ReadWrite)
{
    const std::string path = directory + "/" + databaseName;
    // SQLite quietly opens a file read-only when it may not write it. Testing here reports that at
    // opening and not at the first write.
    if (access == Access::ReadWrite && db_.readOnly())
        throw StoreError("cannot write the store in " + directory + ": its files are read-only for you");
    SchemaState state;
    try {
        // The first statements that really read the file, so a damaged database shows here; the
        // message then gets the path in front.
        state = schemaState(db_);
    } catch (const StoreError& e) {
        throw StoreError(path + " is not a store of the DMS (" + e.what() + ")");
    }
    switch (state) {
    case SchemaState::Current:
        break;
    // An empty database is refused like a foreign one. makeDatabase gives a store its schema
    // before it gets its name, so a store made here is never seen empty.
    case SchemaState::Empty:
    case SchemaState::Foreign:
        throw StoreError(path + " is not a store of the DMS");
    case SchemaState::Newer:
        throw StoreError(path + " was made by a newer version of the DMS (schema " +
                         std::to_string(db_.integer("PRAGMA user_version")) + ", this one knows up to " +
                         std::to_string(currentSchemaVersion()) + ")");
    case SchemaState::Older:
        if (access == Access::ReadOnly)
            throw OlderStoreError(path + " is of an older version: open it once with write access to upgrade it");
        // SQLite cannot switch to the write-ahead log inside a transaction, so this comes before
        // upgradeSchema opens one.
        db_.exec("PRAGMA journal_mode=WAL");
        upgradeSchema(db_);
        break;
    }
    // Prepared with the search's own, so that a new connection's first
    // search costs only the pages it reads.
    fulltext_.prepareSearch();
    db_.cached(HitProfile);
}

Store::~Store() = default;

std::int64_t Store::schemaVersion()
{
    return db_.integer("PRAGMA user_version");
}

double Store::freeShare()
{
    const auto pages = db_.integer("PRAGMA page_count");
    // With 1000 pages of which 250 are on the free list the result is 0.25. A database without
    // pages gives 0, which avoids the division by zero.
    return pages > 0 ? static_cast<double>(db_.integer("PRAGMA freelist_count")) / static_cast<double>(pages) : 0;
}

void Store::compact()
{
    // SQLite refuses VACUUM inside a transaction, so this cannot run between beginBatch and
    // commitBatch.
    db_.exec("VACUUM");
}

// The transaction starts first: if the write lock cannot be had, the throw leaves the file list
// and the index as they were. There is one batch_ per store, so batches do not nest.
void Store::beginBatch()
{
    batch_.emplace(db_);
    newFiles_.clear();
    fulltext_.startBatch();
}

// The index is flushed before the commit so that its rows belong to the same transaction. If
// either step throws, newFiles_ still names the files and abortBatch can remove them. Clearing the
// list at the end, without unlinking, is what makes the files permanent.
void Store::commitBatch()
{
    fulltext_.flush();
    batch_->commit();
    batch_.reset();
    fulltext_.endBatch();
    newFiles_.clear();
}

void Store::abortBatch() noexcept
{
    fulltext_.endBatch();
    // The files go while the write lock is still held, before another writer can be given the same
    // profile ids and with them the same file names.
    dropNewFiles(0);
    batch_.reset();  // rolls the rows back
}

std::vector<cvfeed::Change> Store::changes(std::int64_t since, int limit)
{
    return feed_.read(db_, since, limit);
}

CopyResult Store::fetchVersion(const Version& version, const std::string& target)
{
    return copyStoredFile(version.path, version.deflated, target);
}

CheckReport Store::check(bool repair)
{
    return checkStore(*this, repair);
}

// The list is in the order of writing, so cutting it back to a size noted earlier removes just
// what came later: with 3 noted and 4 listed, only the fourth file goes. A keep of 0 removes the
// whole batch's files.
void Store::dropNewFiles(std::size_t keep)
{
    while (newFiles_.size() > keep) {
        ::unlink(newFiles_.back().c_str());
        newFiles_.pop_back();
    }
}

std::vector<Dataset> Store::datasets()
{
    auto st = db_.prepare(
        "SELECT d.id, d.name, d.description, (SELECT count(*) FROM profiles p WHERE p.dataset_id = d.id) "
        "FROM datasets d ORDER BY d.name");
    std::vector<Dataset> out;
    while (st.step())
        out.push_back(Dataset{st.integer(0), st.text(1), st.text(2), st.integer(3)});
    return out;
}

std::optional<Dataset> Store::dataset(const std::string& name)
{
    auto st = db_.prepare(
        "SELECT d.id, d.name, d.description, (SELECT count(*) FROM profiles p WHERE p.dataset_id = d.id) "
        "FROM datasets d WHERE d.name = ?");
    // The name column is declared NOCASE, so "legal" finds a dataset stored as "LEGAL".
    st.bind(1, name);
    if (!st.step())
        return std::nullopt;
    return Dataset{st.integer(0), st.text(1), st.text(2), st.integer(3)};
}

void Store::addDataset(const std::string& name, const std::string& description)
{
    checkDataset(name, description);
    // Gives a readable refusal. Should another session insert the same name between this test and
    // the insert, the UNIQUE constraint stops it and run() throws StoreError.
    if (dataset(name))
        refuse(Refusal::Invalid, "dataset " + name + " exists already");
    auto st = db_.prepare("INSERT INTO datasets(name, description) VALUES(?, ?)");
    st.bind(1, name).bind(2, description).run();
}

std::vector<Group> Store::groups()
{
    auto st = db_.prepare("SELECT code, name FROM groups ORDER BY code");
    std::vector<Group> out;
    while (st.step())
        out.push_back(Group{st.text(0), st.text(1)});
    return out;
}

bool Store::hasGroup(const std::string& code)
{
    auto st = db_.prepare("SELECT 1 FROM groups WHERE code = ?");
    st.bind(1, code);
    return st.step();
}

void Store::addGroup(const Group& group)
{
    checkGroup(group);
    if (hasGroup(group.code))
        refuse(Refusal::Invalid, "group " + group.code + " exists already");
    // The temporary statement lives to the end of the full expression, so the chained calls all
    // work on it.
    db_.prepare("INSERT INTO groups(code, name) VALUES(?, ?)").bind(1, group.code).bind(2, group.name).run();
}

// Reads by position: its queries must select code, login, full name, group, manager and dataset in
// this order.
static User readUser(Statement& st)
{
    return User{st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4) != 0, st.text(5)};
}

std::vector<User> Store::users()
{
    auto st = db_.prepare("SELECT code, login, full_name, group_code, manager, dataset FROM users ORDER BY code");
    std::vector<User> out;
    while (st.step())
        out.push_back(readUser(st));
    return out;
}

std::optional<User> Store::userByCode(const std::string& code)
{
    auto st = db_.prepare("SELECT code, login, full_name, group_code, manager, dataset FROM users WHERE code = ?");
    st.bind(1, code);
    if (!st.step())
        return std::nullopt;
    return readUser(st);
}

std::optional<User> Store::userByLogin(const std::string& login)
{
    // Unlike code, the login column has no NOCASE, so upper and lower case are told apart here.
    auto st = db_.prepare("SELECT code, login, full_name, group_code, manager, dataset FROM users WHERE login = ?");
    st.bind(1, login);
    if (!st.step())
        return std::nullopt;
    return readUser(st);
}

void Store::addUser(const User& user)
{
    checkUser(user);
    // The dataset column has no foreign key, so this test alone keeps a user from being entered
    // with an unknown dataset. An empty one is allowed. The group has a foreign key besides the
    // test below.
    if (!user.dataset.empty() && !dataset(user.dataset))
        refuse(Refusal::NoDataset, "no dataset " + user.dataset);
    if (!hasGroup(user.group))
        refuse(Refusal::Invalid, "no group " + user.group);
    if (userByCode(user.code))
        refuse(Refusal::Invalid, "user " + user.code + " exists already");
    if (const auto other = userByLogin(user.login))
        refuse(Refusal::Invalid, "login " + user.login + " is user " + other->code + " already");
    auto st = db_.prepare(
        "INSERT INTO users(code, login, full_name, group_code, manager, dataset) VALUES(?, ?, ?, ?, ?, ?)");
    st.bind(1, user.code).bind(2, user.login).bind(3, user.fullName).bind(4, user.group);
    st.bind(5, std::int64_t{user.manager ? 1 : 0}).bind(6, user.dataset).run();
}

// Reads by position as readUser does: code, class, description, command, extension.
static Application readApplication(Statement& st)
{
    return Application{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)};
}

std::vector<Application> Store::applications()
{
    auto st = db_.prepare("SELECT code, class, description, command, extension FROM applications ORDER BY code");
    std::vector<Application> out;
    while (st.step())
        out.push_back(readApplication(st));
    return out;
}

std::optional<Application> Store::application(const std::string& code)
{
    auto st = db_.prepare("SELECT code, class, description, command, extension FROM applications WHERE code = ?");
    st.bind(1, code);
    if (!st.step())
        return std::nullopt;
    return readApplication(st);
}

void Store::addApplication(const Application& app)
{
    checkApplication(app);
    if (application(app.code))
        refuse(Refusal::Invalid, "application " + app.code + " exists already");
    auto st = db_.prepare(
        "INSERT INTO applications(code, class, description, command, extension) VALUES(?, ?, ?, ?, ?)");
    st.bind(1, app.code).bind(2, app.appClass).bind(3, app.description).bind(4, app.command).bind(5, app.extension);
    st.run();
}

std::optional<Application> Store::applicationForFile(const std::string& path)
{
    const std::string suffix = applicationExtension(path);
    if (suffix.empty())
        return std::nullopt;
    // Asked for every file of an import.
    auto& st = db_.cached(
        "SELECT code, class, description, command, extension FROM applications WHERE extension = ? COLLATE NOCASE "
        "ORDER BY code LIMIT 1");
    // The extension column distinguishes case, hence the COLLATE in the query. When several
    // applications claim one extension, the lowest code wins, so the answer does not depend on the
    // order of the rows.
    st.bind(1, suffix);
    std::optional<Application> found;
    if (st.step())
        found = readApplication(st);
    // A cached statement left on a row would keep its read open for as long as it is cached. The
    // row has been copied out, so it is reset before returning; the other cached look-ups do the
    // same.
    st.reset();
    return found;
}

std::optional<Profile> Store::profile(std::int32_t number)
{
    auto st = db_.prepare(
        "SELECT p.id, d.name, p.number, p.name, p.app, p.author, p.typist, p.created, p.changed, p.keywords, "
        "p.comment, p.addinfo, p.checked_out_by, p.checkout_path, p.revision, "
        "(SELECT count(*) FROM versions v WHERE v.profile_id = p.id) "
        "FROM profiles p JOIN datasets d ON d.id = p.dataset_id WHERE p.number = ?");
    st.bind(1, std::int64_t{number});
    if (!st.step())
        return std::nullopt;
    Profile p;
    p.id = st.integer(0);
    p.dataset = st.text(1);
    p.number = static_cast<std::int32_t>(st.integer(2));
    p.name = st.text(3);
    p.app = st.text(4);
    p.author = st.text(5);
    p.typist = st.text(6);
    p.created = st.text(7);
    p.changed = st.text(8);
    p.keywords = st.text(9);
    p.comment = st.text(10);
    p.addinfo = st.text(11);
    p.checkedOutBy = st.text(12);
    p.checkoutPath = st.text(13);
    p.revision = st.integer(14);
    // checkIn numbers the next version from this count, which fits as long as a document's
    // versions run 1, 2, 3 without gaps.
    p.versions = static_cast<int>(st.integer(15));
    return p;
}

Profile Store::requireProfile(std::int32_t number)
{
    auto p = profile(number);
    if (!p)
        refuse(Refusal::NotFound, "no document " + std::to_string(number));
    return *p;
}

std::vector<Version> Store::versions(std::int64_t profileId)
{
    // The table keeps paths relative to the store's directory, and directory_ is put in front on
    // reading, so a store can be moved as a whole. The order by version matters to copyProfile,
    // which takes the last entry as the newest.
    auto st = db_.prepare(
        "SELECT version, file, deflated, original_name, created, author, size, source FROM versions WHERE profile_id = ? "
        "ORDER BY version");
    st.bind(1, profileId);
    std::vector<Version> out;
    while (st.step())
        out.push_back(Version{static_cast<int>(st.integer(0)), directory_ + "/" + st.text(1), st.integer(2) != 0,
                              st.text(3), st.text(4), st.text(5), st.integer(6), profileId,
                              st.isNull(7) ? std::string() : st.text(7)});
    return out;
}

std::optional<std::int64_t> Store::idOfDataset(const std::string& name)
{
    // A cached look-up of the id alone; dataset() would prepare its statement anew and count the
    // profiles for every document of an import.
    auto& st = db_.cached("SELECT id FROM datasets WHERE name = ?");
    st.bind(1, name);
    std::optional<std::int64_t> id;
    if (st.step())
        id = st.integer(0);
    st.reset();
    return id;
}

bool Store::hasApplication(const std::string& code)
{
    auto& st = db_.cached("SELECT 1 FROM applications WHERE code = ?");
    st.bind(1, code);
    const bool found = st.step();
    st.reset();
    return found;
}

std::int32_t Store::nextNumber()
{
    // Raises the counter and returns the new value in one statement. The counter starts at 0, so
    // the first document gets 1. Within a transaction a rollback takes the increase back as well.
    auto& st = db_.cached("UPDATE counters SET value = value + 1 WHERE name = 'document' RETURNING value");
    if (!st.step())
        throw StoreError("the document counter is missing");
    const auto value = st.integer(0);
    st.reset();
    // 2147483647 is the last number given out, since profiles and hits carry numbers as 32-bit
    // values.
    if (value > INT32_MAX)
        throw StoreError("document numbers are exhausted");
    return static_cast<std::int32_t>(value);
}

// Copies source into the document directory under a new name of its own
// (never over a file there: it may be another document's), deflated where
// that saves room.
Store::StoredFile Store::storeFile(std::int64_t datasetId, std::int64_t profileId, int version,
                                   const std::string& source, const std::string& sha256)
{
    std::error_code ec;
    // A missing file, a folder or a device is the caller's mistake and so a refusal, not a store
    // failure.
    if (!std::filesystem::is_regular_file(source, ec))
        refuse(Refusal::Invalid, "no file " + source);
    std::string suffix = std::filesystem::path(source).extension().string();
    // Nine characters are the dot and up to eight more; the iterator steps over the dot, and the
    // rest must be letters or digits. ".doc" is kept, ".doc~" is dropped and the file is stored
    // without a suffix. The cast is needed because isalnum is undefined for negative values.
    if (suffix.size() > 9 || !std::all_of(suffix.begin() + (suffix.empty() ? 0 : 1), suffix.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        }))
        suffix.clear();
    // A thousand profiles to a folder keeps directory look-ups short.
    const std::string folder = "documents/" + std::to_string(datasetId) + "/" + std::to_string(profileId / 1000);
    const QString known = QString::fromStdString(folder);
    // Remembers the folders this object has made, so that a long import does not ask the file
    // system for every document. A folder is entered only after it was made successfully.
    if (!madeFolders_.count(known)) {
        std::filesystem::create_directories(directory_ + "/" + folder, ec);
        if (ec)
            throw StoreError("cannot create " + folder + ": " + ec.message());
        madeFolders_.insert(known);
    }
    // Version 1 of profile 12345 in dataset 2, from a .doc file, becomes
    // documents/2/12/12345.1.doc.
    const std::string stem = folder + "/" + std::to_string(profileId) + "." + std::to_string(version);
    // If that name is taken, 12345.1-2.doc follows, up to -99. A taken name is possible although
    // ids are unique, for instance when a process ended after writing a file and before its
    // commit.
    for (int n = 1; n < 100; ++n) {
        const std::string relative = stem + (n == 1 ? "" : "-" + std::to_string(n)) + suffix;
        const std::string target = directory_ + "/" + relative;
        // The last argument asks for the content hash only when the caller has not brought one
        // along.
        const CopyResult copied = copyDeflated(source, target, sha256.empty());
        if (copied.targetError == EEXIST)
            continue;
        // A source that cannot be read is refused as the caller's input; any other failure to copy
        // is one of the store.
        if (copied.sourceError)
            refuse(Refusal::Invalid, copied.why(source));
        if (!copied.ok())
            throw StoreError(copied.why(source));
        // From here on the file belongs to the batch: commitBatch keeps it, abortBatch or a failed
        // addProfileInBatch removes it.
        newFiles_.push_back(target);
        // The size recorded is that of the plain content, also when the file is kept deflated.
        return {relative, sha256.empty() ? copied.sha256 : sha256, copied.deflated, copied.plainSize};
    }
    throw StoreError("cannot find a free name for " + stem + " in the store");
}

void Store::writeVersion(std::int64_t profileId, std::int64_t datasetId, int version, const std::string& author,
                         const std::string& file, const std::string& knownHash)
{
    // The file comes before the row because the row needs its final name, hash and size. If the
    // insert then fails, the file is already on the batch's list and can be removed, so this must
    // run inside a batch.
    const StoredFile stored = storeFile(datasetId, profileId, version, file, knownHash);
    std::error_code ec;
    auto& st = db_.cached(
        "INSERT INTO versions(profile_id, version, file, original_name, created, author, size, source, sha256, "
        "deflated) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, profileId).bind(2, std::int64_t{version}).bind(3, stored.relative);
    // The name as text: bytes that are not UTF-8 become replacement marks.
    st.bind(4, QString::fromStdString(std::filesystem::path(file).filename().string()).toStdString());
    st.bind(5, nowText()).bind(6, author).bind(7, stored.size);
    // Bound as a blob so that path bytes that are not UTF-8 stay as they are. importedFrom looks
    // for the same absolute form.
    st.bindBlob(8, std::filesystem::absolute(file, ec).string()).bind(9, stored.sha256);
    st.bind(10, std::int64_t{stored.deflated}).run();
}

void Store::index(std::int64_t profileId, const std::string& name, const std::string& keywords,
                  const std::string& text)
{
    // An entry is replaced whole. For a new document there is nothing to remove. A caller that
    // wants to keep the body, as changeProfile does, reads it for the argument, which happens
    // before the old entry goes.
    unindex(profileId);
    fulltext_.add(static_cast<cvft::DocId>(profileId), name + " " + keywords, text);
}

std::string Store::indexedBody(std::int64_t profileId)
{
    return fulltext_.bodyText(static_cast<cvft::DocId>(profileId));
}

void Store::unindex(std::int64_t profileId)
{
    fulltext_.remove(static_cast<cvft::DocId>(profileId));
}

std::int32_t Store::addProfile(const std::string& dataset, const std::string& author, const ProfileFields& fields,
                               const std::string& file, const std::string& text)
{
    // A single document is a batch of its own; inside a batch already begun, addProfileInBatch is
    // the one to call.
    Batch batch(*this);
    const auto number = addProfileInBatch(dataset, author, fields, file, text);
    batch.commit();
    return number;
}

// Needs a begun batch. When one document fails, its own traces are taken back and the exception
// goes on to the caller, who can continue the batch with the next document.
std::int32_t Store::addProfileInBatch(const std::string& datasetName, const std::string& author,
                                      const ProfileFields& fields, const std::string& file, const std::string& text,
                                      const std::string& sha256)
{
    checkFields(fields);
    // Dataset and application are checked before a number is drawn, so these refusals have nothing
    // to undo.
    const auto datasetId = idOfDataset(datasetName);
    if (!datasetId)
        refuse(Refusal::NoDataset, "no dataset " + datasetName);
    if (!fields.app.empty() && !hasApplication(fields.app))
        refuse(Refusal::Invalid, "no application " + fields.app);
    // No savepoint: the full-text index writes out what it holds at every
    // savepoint, which made each document a segment of its own. What this
    // document wrote is undone by hand instead; the index is written last,
    // so that a failure there has written nothing else to undo in it.
    const std::size_t filesBefore = newFiles_.size();
    const auto number = nextNumber();
    // Stays 0 until the profile row exists, which tells the handler below whether there is a row
    // to delete.
    std::int64_t id = 0;
    try {
        // Taken once, so that a new document's created and changed times are equal.
        const std::string now = nowText();
        auto& st = db_.cached(
            "INSERT INTO profiles(dataset_id, number, name, app, author, typist, created, changed, keywords, "
            "comment, addinfo) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.bind(1, *datasetId).bind(2, std::int64_t{number}).bind(3, fields.name).bind(4, fields.app);
        st.bind(5, author).bind(6, fields.typist.empty() ? author : fields.typist).bind(7, now).bind(8, now);
        st.bind(9, fields.keywords).bind(10, fields.comment).bind(11, fields.addinfo).run();
        // Read before writeVersion, whose insert into versions would replace the connection's last
        // id.
        id = db_.lastInsertId();
        writeVersion(id, *datasetId, 1, author, file, sha256);
        index(id, fields.name, fields.keywords, text);  // last: a failed statement writes nothing
        return number;
    } catch (...) {
        dropNewFiles(filesBefore);
        // Some failures, a full disk for one, make SQLite roll the whole transaction back by
        // itself. Then nothing is left to undo, and these statements would otherwise take effect
        // outside any transaction.
        if (db_.inTransaction()) {
            if (id)
                db_.cached("DELETE FROM profiles WHERE id = ?").bind(1, id).run();  // and its versions
            // Gives the number back only while the counter still stands at it. If document 57
            // failed, the counter returns to 56 and the next document becomes 57, without a gap.
            db_.cached("UPDATE counters SET value = value - 1 WHERE name = 'document' AND value = ?")
                .bind(1, std::int64_t{number})
                .run();
        }
        throw;
    }
}

std::vector<std::pair<std::int32_t, std::string>> Store::importedFrom(const std::string& dataset,
                                                                    const std::string& source)
{
    auto& st = db_.cached(
        "SELECT p.number, v.sha256 FROM versions v JOIN profiles p ON p.id = v.profile_id "
        "JOIN datasets d ON d.id = p.dataset_id WHERE v.source = ? AND d.name = ?");
    std::error_code ec;
    // Bound as a blob in the absolute form writeVersion stores; SQLite never finds a text equal to
    // a blob, whatever the bytes. A relative source depends on the current directory.
    st.bindBlob(1, std::filesystem::absolute(source, ec).string()).bind(2, dataset);
    std::vector<std::pair<std::int32_t, std::string>> out;
    while (st.step())
        out.emplace_back(static_cast<std::int32_t>(st.integer(0)), st.text(1));
    st.reset();
    return out;
}

void Store::changeProfile(std::int32_t number, std::int64_t revision, const std::string& user,
                          const ProfileFields& fields)
{
    checkFields(fields);
    // A plain Transaction is enough, because no document file is written that would have to be
    // removed again.
    Transaction tx(db_);
    const Profile p = requireProfile(number);
    // The user who has the document checked out may still change its profile; others may not.
    if (!p.checkedOutBy.empty() && p.checkedOutBy != user)
        refuse(Refusal::CheckedOut, "checked out by " + p.checkedOutBy);
    // The caller passes the revision it read. If two users both read revision 4, the first save
    // makes it 5 and the second, still carrying 4, is refused and does not overwrite the first.
    if (p.revision != revision)
        refuse(Refusal::Changed, "changed by another user meanwhile");
    if (!fields.app.empty() && !application(fields.app))
        refuse(Refusal::Invalid, "no application " + fields.app);
    auto st = db_.prepare(
        "UPDATE profiles SET name = ?, app = ?, typist = ?, keywords = ?, comment = ?, addinfo = ?, changed = ?, "
        "changed_by = ?, revision = revision + 1 WHERE id = ? AND revision = ?");
    st.bind(1, fields.name).bind(2, fields.app).bind(3, fields.typist).bind(4, fields.keywords);
    st.bind(5, fields.comment).bind(6, fields.addinfo).bind(7, nowText()).bind(8, user).bind(9, p.id);
    st.bind(10, revision).run();
    // The UPDATE names the revision again, so a row that no longer has it is left alone and shows
    // here as no change.
    if (db_.changes() != 1)
        refuse(Refusal::Changed, "changed by another user meanwhile");
    // The name and keywords are searchable: refresh them, keeping the body.
    index(p.id, fields.name, fields.keywords, fulltext_.bodyText(static_cast<cvft::DocId>(p.id)));
    tx.commit();
}

void Store::deleteProfile(std::int32_t number, const User& user)
{
    Transaction tx(db_);
    const Profile p = requireProfile(number);
    if (p.author != user.code && !user.manager)
        refuse(Refusal::Denied, "only the author or a system manager may delete it");
    if (!p.checkedOutBy.empty())
        refuse(Refusal::CheckedOut, "checked out by " + p.checkedOutBy);
    // Read before the DELETE, which takes the version rows along through the foreign key. The
    // paths are needed once the commit has gone through, because an unlinked file cannot be rolled
    // back.
    const auto files = versions(p.id);
    unindex(p.id);
    db_.prepare("DELETE FROM profiles WHERE id = ?").bind(1, p.id).run();
    tx.commit();
    for (const auto& v : files)
        ::unlink(v.path.c_str());
}

void Store::checkOut(std::int32_t number, const std::string& user, const std::string& workingPath)
{
    Transaction tx(db_);
    const Profile p = requireProfile(number);
    // Refused even when the same user holds it, so the recorded working path is not replaced while
    // it is in use.
    if (!p.checkedOutBy.empty())
        refuse(Refusal::CheckedOut, "already checked out by " + p.checkedOutBy);
    // The path is kept because checkIn later takes the new version's file from it. Raising the
    // revision makes a profile change that was begun before the check-out fail as Changed.
    auto st = db_.prepare(
        "UPDATE profiles SET checked_out_by = ?, checkout_path = ?, revision = revision + 1 "
        "WHERE id = ? AND checked_out_by = ''");
    st.bind(1, user).bind(2, workingPath).bind(3, p.id).run();
    if (db_.changes() != 1)
        refuse(Refusal::CheckedOut, "checked out meanwhile");
    tx.commit();
}

void Store::checkIn(std::int32_t number, const std::string& user, const std::string& text)
{
    // A batch and not a plain Transaction, because writeVersion puts a new file into the store.
    Batch tx(*this);
    const Profile p = requireProfile(number);
    if (p.checkedOutBy.empty())
        refuse(Refusal::CheckedOut, "not checked out");
    if (p.checkedOutBy != user)
        refuse(Refusal::Denied, "checked out by " + p.checkedOutBy);
    // Profile carries the dataset's name but not its id, which storeFile needs for the folder. The
    // row is read straight from the statement in the call below.
    auto ds = db_.prepare("SELECT dataset_id FROM profiles WHERE id = ?");
    ds.bind(1, p.id);
    ds.step();
    // A document with two versions gets version 3; earlier versions and their files remain. The
    // working file is copied and stays where it is.
    writeVersion(p.id, ds.integer(0), p.versions + 1, user, p.checkoutPath);
    auto st = db_.prepare(
        "UPDATE profiles SET checked_out_by = '', checkout_path = '', changed = ?, revision = revision + 1 "
        "WHERE id = ?");
    st.bind(1, nowText()).bind(2, p.id).run();
    // The new version's text replaces the old body in the index, while name and keywords stay
    // those of the profile.
    index(p.id, p.name, p.keywords, text);
    tx.commit();
}

std::int32_t Store::copyProfile(std::int32_t number, const std::string& target, const std::string& user)
{
    Batch tx(*this);
    const Profile p = requireProfile(number);
    const auto files = versions(p.id);
    if (files.empty())
        throw StoreError("document " + std::to_string(number) + " has no file");
    const std::string text = fulltext_.bodyText(static_cast<cvft::DocId>(p.id));
    const ProfileFields fields{p.name, p.app, p.typist, p.keywords, p.comment, p.addinfo};
    // Only the newest version is copied. It becomes version 1 of a new document with a number of
    // its own and the copying user as author.
    const Version& v = files.back();
    // A file kept plain can serve directly as the source for the new document.
    if (!v.deflated) {
        const auto copy = addProfileInBatch(target, user, fields, v.path, text);
        tx.commit();
        return copy;
    }
    // The copy is stored from the plain bytes, as any new file is; inside
    // the write transaction no other writer uses the same name.
    const std::string plain = directory_ + "/copy-" + std::to_string(p.id) + ".tmp";
    ::unlink(plain.c_str());
    const CopyResult out = copyStoredFile(v.path, true, plain);
    if (!out.ok())
        throw StoreError(out.why(v.path));
    // Removes the temporary file on leaving, by return or by exception. It holds only a reference,
    // which stays valid because plain is declared earlier and so destroyed later.
    struct Remove {
        const std::string& path;
        ~Remove() { ::unlink(path.c_str()); }
    } remove{plain};
    const auto copy = addProfileInBatch(target, user, fields, plain, text);
    tx.commit();
    return copy;
}

namespace {

using Value = std::variant<std::int64_t, std::string>;

// SQLite compares ASCII letters whatever their case.
const CaseBlindSql kCaseBlind{
    [](const char* column) { return std::string(column) + " = ? COLLATE NOCASE"; },
    [](const char* column) { return std::string(column) + " LIKE ? ESCAPE '\\'"; },
};

// The conditions of a profile query over profiles p and datasets d.
std::string profileConditions(const ProfileQuery& q, const std::vector<std::string>& datasets,
                              std::vector<Value>& values)
{
    // The constant condition lets what follows, like the test on datasets below, be added with AND
    // whether or not anything came before it.
    std::string sql = " WHERE 1";
    // The qualified name calls the shared two-argument function, not this one. Values are
    // collected in the order of their question marks, and a condition without a value adds none.
    for (auto& c : cvstore::profileConditions(q, kCaseBlind)) {
        sql += c.sql;
        if (c.value)
            values.push_back(std::move(*c.value));
    }
    if (!datasets.empty()) {
        // The datasets' values follow those of the conditions, as their question marks do. An
        // empty list means no restriction. The comparison takes its case-blindness from the name
        // column.
        sql += " AND d.name IN (" + placeholders(datasets.size()) + ")";
        values.insert(values.end(), datasets.begin(), datasets.end());
    }
    return sql;
}

void bindAll(Statement& st, const std::vector<Value>& values)
{
    int i = 1;
    // The visit picks the bind overload by the value's type, so numbers, the limit among them, are
    // bound as integers and not as text.
    for (const auto& v : values)
        std::visit([&](const auto& value) { st.bind(i++, value); }, v);
}

}  // namespace

std::vector<Hit> Store::searchProfiles(const ProfileQuery& q, const std::vector<std::string>& datasets, int limit)
{
    std::vector<Value> values;
    std::string sql = "SELECT d.name, p.number, p.name, NULL FROM profiles p JOIN datasets d ON d.id = p.dataset_id" +
                      profileConditions(q, datasets, values) + " ORDER BY p.changed DESC, p.number DESC LIMIT ?";
    // Added last because its question mark ends the statement. SQLite takes a negative limit as no
    // limit.
    values.emplace_back(std::int64_t{limit});
    auto st = db_.prepare(sql.c_str());
    bindAll(st, values);
    return readHits(st);
}

std::int64_t Store::countProfiles(const ProfileQuery& q, const std::vector<std::string>& datasets)
{
    std::vector<Value> values;
    // Uses the same conditions as searchProfiles, so the count is the length its list would have
    // without a limit.
    const std::string sql = "SELECT count(*) FROM profiles p JOIN datasets d ON d.id = p.dataset_id" +
                            profileConditions(q, datasets, values);
    auto st = db_.prepare(sql.c_str());
    bindAll(st, values);
    return st.step() ? st.integer(0) : 0;
}

std::int64_t Store::countText(const cvft::Query& query, const std::vector<std::string>& datasets)
{
    const cvft::Index::Reading reading(fulltext_);
    // Without a limit each match is collected just to be counted, so the cost grows with the
    // number of matches.
    const auto all = fulltext_.search(query, SIZE_MAX, datasetFilter(datasets));
    return static_cast<std::int64_t>(all.size());
}

std::function<bool(cvft::DocId)> Store::datasetFilter(const std::vector<std::string>& datasets)
{
    // An empty function stands for no restriction. That differs from a list of unknown names,
    // which leaves ids empty and turns every document away.
    if (datasets.empty())
        return {};
    // Names resolved once, so that a candidate costs one look-up by key.
    std::vector<std::int64_t> ids;
    auto all = db_.prepare("SELECT id, name FROM datasets");
    while (all.step()) {
        const QString name = QString::fromStdString(all.text(1));
        // Qt ignores case for letters beyond ASCII too, where SQLite's NOCASE covers only A to Z.
        if (std::any_of(datasets.begin(), datasets.end(), [&](const std::string& wanted) {
                return QString::fromStdString(wanted).compare(name, Qt::CaseInsensitive) == 0;
            }))
            ids.push_back(all.integer(0));
    }
    // The ids move into the function, but it also keeps this, so it must not be used after the
    // store is gone. A document without a profile row does not pass.
    return [this, ids = std::move(ids)](cvft::DocId doc) {
        auto& st = db_.cached("SELECT dataset_id FROM profiles WHERE id = ?");
        st.bind(1, std::int64_t{doc});
        const bool in = st.step() && std::find(ids.begin(), ids.end(), st.integer(0)) != ids.end();
        st.reset();
        return in;
    };
}

std::vector<Hit> Store::searchText(const cvft::Query& query, const std::vector<std::string>& datasets, int limit)
{
    const cvft::Index::Reading reading(fulltext_);
    // A negative limit is raised to 0 first, since the cast to an unsigned type would turn it into
    // a huge one.
    const auto ranked =
        fulltext_.search(query, static_cast<std::size_t>(std::max(limit, 0)), datasetFilter(datasets));
    auto& profile = db_.cached(HitProfile);
    std::vector<Hit> hits;
    for (const auto& r : ranked) {
        profile.bind(1, std::int64_t{r.doc});
        // An index entry whose profile is not found is skipped, so fewer hits than the limit may
        // come back. The order stays that of the ranking.
        if (profile.step())
            hits.push_back(Hit{profile.text(0), static_cast<std::int32_t>(profile.integer(1)), profile.text(2), r.score});
        // SQLite refuses to bind a statement that stands on a row, so each round ends with a
        // reset.
        profile.reset();
    }
    return hits;
}

std::vector<Hit> Store::worklist(const std::string& user, int limit)
{
    auto st = db_.prepare(
        "SELECT d.name, p.number, p.name, NULL FROM profiles p JOIN datasets d ON d.id = p.dataset_id "
        "WHERE p.author = ?1 OR p.typist = ?1 OR p.checked_out_by = ?1 ORDER BY p.changed DESC, p.number DESC "
        "LIMIT ?2");
    // ?1 stands in three places and is bound once. Since the conditions are joined by OR in a
    // single query, a document the user both wrote and has checked out appears once.
    st.bind(1, user).bind(2, std::int64_t{limit});
    return readHits(st);
}

}  // namespace cvstore
