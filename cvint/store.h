// The DMS store: one SQLite database ("corvane.db") and a document directory
// ("documents/") in one store directory. Document numbers come from one
// store-wide sequence, so a number names one document in every dataset and
// in the all-datasets view.
#pragma once

#include "cvint/fulltext_index.h"
#include "cvint/sqlite_db.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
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
    std::string path;  // host path of the stored file
    bool deflated = false;  // the file holds its bytes deflated: read it through copyStoredFile
    std::string originalName, created, author;
    std::int64_t size = 0;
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

class Store {
public:
    // Opens the store in directory (a host path). create: make the directory
    // and an empty store when there is no database yet. Refused (StoreError
    // with the reason) when the database is empty, not a store, of a newer
    // version, or missing beside document files. Opening a store that is up
    // to date writes nothing; an older one is upgraded first (not when
    // opened read-only).
    Store(const std::string& directory, bool create, Access access = Access::ReadWrite);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& directory() const { return directory_; }
    Database& db() { return db_; }

    // Names: datasets at most 8 characters, user and application codes at
    // most 8, group codes at most 4, of letters, digits, '_' and '-'.
    static bool validCode(const std::string& code, std::size_t maxLength);

    std::vector<Dataset> datasets();
    std::optional<Dataset> dataset(const std::string& name);
    void addDataset(const std::string& name, const std::string& description);

    std::vector<Group> groups();
    void addGroup(const Group& group);

    std::vector<User> users();
    std::optional<User> userByCode(const std::string& code);
    std::optional<User> userByLogin(const std::string& login);
    void addUser(const User& user);

    std::vector<Application> applications();
    std::optional<Application> application(const std::string& code);
    void addApplication(const Application& app);
    // The application for a file by its extension (first match), if any.
    std::optional<Application> applicationForFile(const std::string& path);

    std::optional<Profile> profile(std::int32_t number);
    std::vector<Version> versions(std::int64_t profileId);

    // Adds a profile in dataset by author with file as its first version;
    // text is what the full-text index gets. Returns the new number.
    // The documents of dataset whose versions came from the file source, with
    // the content hash each had.
    std::vector<std::pair<std::int32_t, std::string>> importedFrom(const std::string& dataset,
                                                                   const std::string& source);
    std::int32_t addProfile(const std::string& dataset, const std::string& author, const ProfileFields& fields,
                            const std::string& file, const std::string& text);
    // Changes the fields when the profile still has the expected revision.
    void changeProfile(std::int32_t number, std::int64_t revision, const std::string& user,
                       const ProfileFields& fields);
    void deleteProfile(std::int32_t number, const User& user);
    // Marks the profile checked out to user with the working copy's path.
    void checkOut(std::int32_t number, const std::string& user, const std::string& workingPath);
    // Imports the working file as a new version and clears the mark.
    void checkIn(std::int32_t number, const std::string& user, const std::string& text);
    std::int32_t copyProfile(std::int32_t number, const std::string& target, const std::string& user);

    std::vector<Hit> searchProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets,
                                    int limit);
    // The best matches of a full-text query (cvcrit::parseFullText), best first.
    std::vector<Hit> searchText(const cvft::Query& query, const std::vector<std::string>& datasets, int limit);
    // How many documents the searches would find without a limit.
    std::int64_t countProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets);
    std::int64_t countText(const cvft::Query& query, const std::vector<std::string>& datasets);
    std::vector<Hit> worklist(const std::string& user, int limit);

    // A write transaction of the store (BEGIN IMMEDIATE). The document files
    // written inside it go with it: when it ends without a commit, or the
    // commit fails, they are removed, so no file is left without its row.
    class Batch {
    public:
        explicit Batch(Store& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

    private:
        Store& store_;
        Transaction tx_;
        bool committed_ = false;
    };
    // As addProfile, but inside the caller's Batch; a failure undoes this
    // profile alone (its rows and file), the batch going on, unless it was
    // a failure that ended the transaction (the commit then fails).
    // sha256: the file's content hash when the caller has it already.
    std::int32_t addProfileInBatch(const std::string& dataset, const std::string& author,
                                   const ProfileFields& fields, const std::string& file, const std::string& text,
                                   const std::string& sha256 = {});

private:
    std::int32_t nextNumber();
    std::optional<std::int64_t> idOfDataset(const std::string& name);
    bool hasApplication(const std::string& code);
    bool hasGroup(const std::string& code);
    struct StoredFile {
        std::string relative, sha256;
        bool deflated;
        std::int64_t size;  // of the plain bytes
    };
    // sha256: the source's hash when the caller has it already.
    StoredFile storeFile(std::int64_t datasetId, std::int64_t profileId, int version, const std::string& source,
                         const std::string& sha256);
    void writeVersion(std::int64_t profileId, std::int64_t datasetId, int version, const std::string& author,
                      const std::string& file, const std::string& sha256 = {});
    // Removes the document files written since the first `keep` of this
    // write transaction.
    void dropNewFiles(std::size_t keep);
    void index(std::int64_t profileId, const std::string& name, const std::string& keywords, const std::string& text);
    void unindex(std::int64_t profileId);
    // Whether a profile is in one of datasets; none when datasets is empty (any).
    std::function<bool(cvft::DocId)> datasetFilter(const std::vector<std::string>& datasets);
    Profile requireProfile(std::int32_t number);

    std::string directory_;
    Database db_;
    cvft::Index fulltext_{db_.handle()};
    std::set<QString> madeFolders_;
    std::vector<std::string> newFiles_;  // written in the open write transaction
};

// The current time as the store writes it: "YYYY-MM-DD HH:MM:SS", UTC.
std::string nowText();

}  // namespace cvstore
