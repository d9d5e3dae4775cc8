// What the DMS asks of a store, whatever keeps it: a store directory with an
// SQLite database (cvint/store.h) or a PostgreSQL database
// (cvint/pg_store.h). The session, the importer and dmsadmin see only this.
#pragma once

#include "cvint/change_feed.h"
#include "cvint/file_copy.h"
#include "cvint/fulltext_index.h"
#include "cvint/sqlite_db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace cvstore {

struct Dataset {
    std::int64_t id = 0;
    std::string name, description;
    std::int64_t count = 0;
};

struct Group {
    std::string code, name;
};

struct User {
    std::string code, login, fullName, group;
    bool manager = false;
    std::string dataset;  // default dataset, may be empty
};

struct Application {
    std::string code, appClass, description, command, extension;
};

struct Profile {
    std::int64_t id = 0;
    std::string dataset;
    std::int32_t number = 0;
    std::string name, app, author, typist, created, changed, keywords, comment, addinfo;
    std::string checkedOutBy, checkoutPath;
    std::int64_t revision = 0;
    int versions = 0;
};

// The fields of a profile the user edits.
struct ProfileFields {
    std::string name, app, typist, keywords, comment, addinfo;
};

struct Version {
    int number = 0;
    std::string path;  // host path of the stored file; empty when the database holds the content
    bool deflated = false;  // the file holds its bytes deflated: read them through fetchVersion
    std::string originalName, created, author;
    std::int64_t size = 0;
    std::int64_t profileId = 0;
    std::string source;  // the file it was imported from (bytes)
};

struct Hit {
    std::string dataset;
    std::int32_t number = 0;
    std::string name;
    double score = 0;
};

// Conditions of a profile search; empty fields set none.
struct ProfileQuery {
    std::int32_t numberFrom = 0, numberTo = 0;
    std::string namePattern, app, author, typist;
    std::string createdFrom, createdTo, changedFrom, changedTo;
    std::string keywords, addinfo, comment, checkedOutBy;
    bool onlyCheckedOut = false, onlyNotCheckedOut = false;
};

// Why an operation was refused; mapped to result codes by the interface.
enum class Refusal { None, NotFound, Denied, CheckedOut, Changed, NoDataset, Invalid };

class RefusedError : public StoreError {
public:
    RefusedError(Refusal why, const std::string& text) : StoreError(text), why_(why) {}
    Refusal why() const { return why_; }

private:
    Refusal why_;
};

enum class Access { ReadWrite, ReadOnly };

// A store of an older version opened read-only: it needs an upgrade first.
class OlderStoreError : public StoreError {
public:
    using StoreError::StoreError;
};

// What `dmsadmin check` found.
struct CheckReport {
    std::vector<std::string> removed;  // document files without a row (store-relative)
    std::uintmax_t removedBytes = 0;
    std::vector<std::string> missing;  // "document N version V: FILE" whose content is gone
    std::vector<std::string> foreign;  // files of other names, left alone
    std::vector<std::string> failed;   // "FILE: reason" of files that could not be removed
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;
    DocumentStore() = default;
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    // The store's directory on this machine; empty when it has none.
    virtual std::string directory() const = 0;
    virtual std::int64_t schemaVersion() = 0;

    // Names: datasets at most 8 characters, user and application codes at
    // most 8, group codes at most 4, of letters, digits, '_' and '-'.
    static bool validCode(const std::string& code, std::size_t maxLength);

    virtual std::vector<Dataset> datasets() = 0;
    virtual std::optional<Dataset> dataset(const std::string& name) = 0;
    virtual void addDataset(const std::string& name, const std::string& description) = 0;

    virtual std::vector<Group> groups() = 0;
    virtual void addGroup(const Group& group) = 0;

    virtual std::vector<User> users() = 0;
    virtual std::optional<User> userByCode(const std::string& code) = 0;
    virtual std::optional<User> userByLogin(const std::string& login) = 0;
    virtual void addUser(const User& user) = 0;

    virtual std::vector<Application> applications() = 0;
    virtual std::optional<Application> application(const std::string& code) = 0;
    virtual void addApplication(const Application& app) = 0;
    // The application for a file by its extension (first match), if any.
    virtual std::optional<Application> applicationForFile(const std::string& path) = 0;

    virtual std::optional<Profile> profile(std::int32_t number) = 0;
    virtual std::vector<Version> versions(std::int64_t profileId) = 0;
    // Writes a version's content to target, a new file (never over one).
    virtual CopyResult fetchVersion(const Version& version, const std::string& target) = 0;

    // The documents of dataset whose versions came from the file source, with
    // the content hash each had.
    virtual std::vector<std::pair<std::int32_t, std::string>> importedFrom(const std::string& dataset,
                                                                           const std::string& source) = 0;
    // Adds a profile in dataset by author with file as its first version;
    // text is what the full-text index gets. Returns the new number.
    virtual std::int32_t addProfile(const std::string& dataset, const std::string& author,
                                    const ProfileFields& fields, const std::string& file,
                                    const std::string& text) = 0;
    // Changes the fields when the profile still has the expected revision.
    virtual void changeProfile(std::int32_t number, std::int64_t revision, const std::string& user,
                               const ProfileFields& fields) = 0;
    virtual void deleteProfile(std::int32_t number, const User& user) = 0;
    // Marks the profile checked out to user with the working copy's path.
    virtual void checkOut(std::int32_t number, const std::string& user, const std::string& workingPath) = 0;
    // Imports the working file as a new version and clears the mark.
    virtual void checkIn(std::int32_t number, const std::string& user, const std::string& text) = 0;
    virtual std::int32_t copyProfile(std::int32_t number, const std::string& target, const std::string& user) = 0;

    virtual std::vector<Hit> searchProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets,
                                            int limit) = 0;
    // The best matches of a full-text query (cvcrit::parseFullText), best first.
    virtual std::vector<Hit> searchText(const cvft::Query& query, const std::vector<std::string>& datasets,
                                        int limit) = 0;
    // How many documents the searches would find without a limit.
    virtual std::int64_t countProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets) = 0;
    virtual std::int64_t countText(const cvft::Query& query, const std::vector<std::string>& datasets) = 0;
    virtual std::vector<Hit> worklist(const std::string& user, int limit) = 0;

    // At most limit changes of the change feed above since, in sequence order.
    virtual std::vector<cvfeed::Change> changes(std::int64_t since, int limit) = 0;

    // Removes the content that no document owns (repair), or only lists it,
    // and names the documents whose content is missing.
    virtual CheckReport check(bool repair) = 0;

    // A write transaction of the store. The document contents written inside
    // it go with it: when it ends without a commit, or the commit fails, no
    // content is left without its row.
    class Batch {
    public:
        explicit Batch(DocumentStore& store) : store_(store) { store_.beginBatch(); }
        ~Batch()
        {
            if (!committed_)
                store_.abortBatch();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit()
        {
            store_.commitBatch();
            committed_ = true;
        }

    private:
        DocumentStore& store_;
        bool committed_ = false;
    };
    // Whether the open batch can still commit (some failures end it at once).
    virtual bool batchUsable() = 0;
    // As addProfile, but inside the caller's Batch; a failure undoes this
    // profile alone (its rows and content), the batch going on, unless it was
    // a failure that ended the transaction (the commit then fails).
    // sha256: the file's content hash when the caller has it already.
    virtual std::int32_t addProfileInBatch(const std::string& dataset, const std::string& author,
                                           const ProfileFields& fields, const std::string& file,
                                           const std::string& text, const std::string& sha256 = {}) = 0;

protected:
    virtual void beginBatch() = 0;
    virtual void commitBatch() = 0;
    virtual void abortBatch() noexcept = 0;
};

// The rules every store keeps: a RefusedError (Invalid) for a value that
// breaks them. Profile lengths count characters as the desktop's ANSI
// fields hold them.
void checkFields(const ProfileFields& fields);
void checkDataset(const std::string& name, const std::string& description);
void checkGroup(const Group& group);
void checkUser(const User& user);
void checkApplication(const Application& app);

// Profile queries: a name pattern with * and ? as a LIKE pattern (escape
// '\'), a word as a LIKE pattern of text holding it, and the words of a
// field's condition (split at blanks, ',' and ';').
std::string likePattern(const std::string& wildcard);
std::string containsPattern(const std::string& word);
std::vector<std::string> queryWords(const std::string& text);

// How one database compares text whatever its case, as SQL over a column
// with one '?' for the value: equal, and LIKE with escape '\'.
struct CaseBlindSql {
    std::string (*equal)(const char* column);
    std::string (*like)(const char* column);
};
// One condition of a profile query over profiles p: " AND ..." with one '?'
// when it has a value. Only fixed fragments are joined; every value goes in
// as a bound parameter.
struct ProfileCondition {
    std::string sql;
    std::optional<std::variant<std::int64_t, std::string>> value;
};
// Every condition of q but the datasets, which each store filters its own way.
std::vector<ProfileCondition> profileConditions(const ProfileQuery& q, const CaseBlindSql& caseBlind);

// The current time as the store writes it: "YYYY-MM-DD HH:MM:SS", UTC.
std::string nowText();

// The extension a file's application is known by: its name's last one,
// without the dot; empty when it has none.
std::string applicationExtension(const std::string& path);

}  // namespace cvstore
