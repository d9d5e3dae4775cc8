// The DMS store in a PostgreSQL database, for offices whose desktops run on
// many machines: profiles, versions with their contents (in chunks, in the
// database, so no shared file system is needed), the full-text index
// (the store's own, in tables of its own, see cvint/pg_fulltext.h) and the
// change feed. Check-outs and
// revisions are enforced by row locks and conditional updates, so two
// workstations never overwrite each other's change.
#pragma once

#include "cvint/document_store.h"
#include "cvint/fulltext_index.h"
#include "cvint/pg_db.h"

#include <string>

namespace cvstore {

class PgStore : public DocumentStore {
public:
    // Connects with conninfo (a libpq connection string). create: make the
    // store's tables when the database has none yet. Refused when the
    // database holds other tables, or a store of a newer version.
    PgStore(const std::string& conninfo, bool create, Access access = Access::ReadWrite);
    ~PgStore() override;

    // Whether this connection made the store's tables.
    bool made() const { return made_; }
    cvpg::Connection& connection() { return db_; }

    std::string directory() const override { return {}; }
    std::int64_t schemaVersion() override;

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
    CopyResult fetchVersion(const Version& version, const std::string& target) override;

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
    std::vector<Hit> searchText(const cvft::Query& query, const std::vector<std::string>& datasets,
                                int limit) override;
    std::int64_t countProfiles(const ProfileQuery& query, const std::vector<std::string>& datasets) override;
    std::int64_t countText(const cvft::Query& query, const std::vector<std::string>& datasets) override;
    std::vector<Hit> worklist(const std::string& user, int limit) override;

    std::vector<cvfeed::Change> changes(std::int64_t since, int limit) override;
    CheckReport check(bool repair) override;

    bool batchUsable() override;
    std::int32_t addProfileInBatch(const std::string& dataset, const std::string& author,
                                   const ProfileFields& fields, const std::string& file, const std::string& text,
                                   const std::string& sha256 = {}) override;

    // For copying a store: a profile with its number, times and revision as
    // they are, versions from files, the full text as given; inside a Batch.
    void copyIn(const Profile& profile, const std::vector<Version>& versions, const std::string& text,
                const std::string& changedBy);
    // Moves the document numbers past the largest one there is.
    void syncNumbers();

protected:
    void beginBatch() override;
    void commitBatch() override;
    void abortBatch() noexcept override;

private:
    void makeSchema();
    // Brings a store of an older schema to this one, in one transaction.
    void upgrade();
    std::function<bool(cvft::DocId)> datasetFilter(const std::vector<std::string>& datasets);
    std::optional<Profile> readProfile(std::int32_t number, bool lock);
    Profile requireProfile(std::int32_t number, bool lock);
    std::optional<std::int64_t> idOfDataset(const std::string& name);
    bool hasApplication(const std::string& code);
    // Adds version `version` of profileId from file; returns the version's row.
    std::int64_t writeVersion(std::int64_t profileId, int version, const std::string& author,
                              const std::string& file, const std::string& sha256, const std::string& created = {});
    void index(std::int64_t profileId, const std::string& name, const std::string& keywords, const std::string& text);

    cvpg::Connection db_;
    cvft::Index fulltext_;
    bool made_ = false;
};

}  // namespace cvstore
