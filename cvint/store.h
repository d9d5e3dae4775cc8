// The DMS store in a directory: one SQLite database ("corvane.db") and a
// document directory ("documents/"). Document numbers come from one
// store-wide sequence, so a number names one document in every dataset and
// in the all-datasets view.
#pragma once

#include "cvint/document_store.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cvstore {

class Store : public DocumentStore {
public:
    // Opens the store in directory (a host path). create: make the directory
    // and an empty store when there is no database yet. Refused (StoreError
    // with the reason) when the database is empty, not a store, of a newer
    // version, or missing beside document files. Opening a store that is up
    // to date writes nothing; an older one is upgraded first (not when
    // opened read-only).
    Store(const std::string& directory, bool create, Access access = Access::ReadWrite);
    ~Store() override;

    std::string directory() const override { return directory_; }
    std::int64_t schemaVersion() override;
    Database& db() { return db_; }
    // The share of the database's pages that are free, as an upgrade or many
    // deletions leave them; compact() gives them back to the file system
    // (it rewrites the database: the store is locked meanwhile).
    double freeShare();
    void compact();

    // The interface's operations (cvint/document_store.h).
    std::vector<Dataset> datasets() override;
    std::optional<Dataset> dataset(const std::string& name) override;
    void addDataset(const std::string& name, const std::string& description) override;

    std::vector<Group> groups() override;
    void addGroup(const Group& group) override;

    std::vector<User> users() override;
    std::optional<User> userByCode(const std::string& code) override;
    std::optional<User> userByLogin(const std::string& login) override;
    void addUser(const User& user) override;

    std::vector<Application> applications() override;
    std::optional<Application> application(const std::string& code) override;
    void addApplication(const Application& app) override;
    std::optional<Application> applicationForFile(const std::string& path) override;

    std::optional<Profile> profile(std::int32_t number) override;
    std::vector<Version> versions(std::int64_t profileId) override;

    std::vector<std::pair<std::int32_t, std::string>> importedFrom(const std::string& dataset,
                                                                   const std::string& source) override;
    std::int32_t addProfile(const std::string& dataset, const std::string& author, const ProfileFields& fields,
                            const std::string& file, const std::string& text) override;
    void changeProfile(std::int32_t number, std::int64_t revision, const std::string& user,
                       const ProfileFields& fields) override;
    void deleteProfile(std::int32_t number, const User& user) override;
    void checkOut(std::int32_t number, const std::string& user, const std::string& workingPath) override;
    void checkIn(std::int32_t number, const std::string& user, const std::string& text) override;
    std::int32_t copyProfile(std::int32_t number, const std::string& target, const std::string& user) override;

    std::vector<Hit> searchProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets,
                                    int limit) override;
    std::vector<Hit> searchText(const cvft::Query& query, const std::vector<std::string>& datasets, int limit) override;
    std::int64_t countProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets) override;
    std::int64_t countText(const cvft::Query& query, const std::vector<std::string>& datasets) override;
    std::vector<Hit> worklist(const std::string& user, int limit) override;

    std::int32_t addProfileInBatch(const std::string& dataset, const std::string& author,
                                   const ProfileFields& fields, const std::string& file, const std::string& text,
                                   const std::string& sha256 = {}) override;

    // The words of a document's text as the index holds them.
    std::string indexedBody(std::int64_t profileId);

    std::vector<cvfeed::Change> changes(std::int64_t since, int limit) override;
    // How many times the change feed ran its query (what a poll costs).
    std::int64_t feedQueries() const { return feed_.queries(); }
    CopyResult fetchVersion(const Version& version, const std::string& target) override;
    CheckReport check(bool repair) override;
    bool batchUsable() override { return db_.inTransaction(); }

protected:
    // BEGIN IMMEDIATE: the write lock at once.
    void beginBatch() override;
    void commitBatch() override;
    void abortBatch() noexcept override;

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
    std::optional<Transaction> batch_;
    cvfeed::Reader feed_;
};

}  // namespace cvstore
