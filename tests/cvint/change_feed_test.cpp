/*
 * Checks the change feed as a reader sees it: the caller keeps a sequence number, CVCHANGES
 * returns the documents that changed after it and moves it on, so the next call continues from
 * there. One test takes a document through changes by a second connection and by the session
 * itself, another reads five check-outs in pages, both on either kind of store. The last test
 * turns a store directory back to an older schema, opens it again and reads the feed that the
 * upgrade has filled.
 */
#include "tests/cvint/dms_fixture.h"

#include "cvint/schema.h"
#include "cvint/session.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// since goes in and comes back advanced, so a test passes the same variable from call to call.
// count starts at -1, which turns a call that never sets it into an empty list; as a size it would
// be enormous.
std::vector<cvchange_t> changesAfter(std::int32_t& since, std::int16_t max = 50)
{
    std::vector<cvchange_t> buffer(static_cast<std::size_t>(max));
    std::int16_t count = -1;
    EXPECT_EQ(CVCHANGES(&since, buffer.data(), max, &count), CV_OK);
    buffer.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    return buffer;
}

// The cast to a reference throws when the session's store is no cvstore::Store, so the caller asks
// onPostgres() first.
std::int64_t feedQueries()
{
    return dynamic_cast<cvstore::Store&>(*cvsess::current()->store).feedQueries();
}

}  // namespace

// Another connection's profile change, check-out, check-in and delete each
// move the document up the feed with its state at the time of reading.
TEST_P(DmsTest, ChangeFeedFollowsADocumentThroughItsLife)
{
    const CVDOC doc = addDocument("Memo", "first text");
    std::int32_t since = 0;
    EXPECT_TRUE(changesAfter(since).empty()) << "a new document has nothing to show yet";

    // Another writer of the store (dmsadmin, another desktop).
    {
        auto& other = otherStore();
        const auto p = other.profile(doc);
        ASSERT_TRUE(p);
        // changeProfile takes the whole set of fields, so those that stay the same are handed back
        // as read, together with the revision they were read at.
        cvstore::ProfileFields f{"Memo 2", p->app, p->typist, p->keywords, p->comment, p->addinfo};
        other.changeProfile(doc, p->revision, "BOB", f);
    }
    auto got = changesAfter(since);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_STREQ(got[0].editedBy, "BOB");
    // The two numbers agree while the edit is the document's latest change.
    EXPECT_EQ(got[0].editSequence, got[0].sequence);
    EXPECT_STREQ(got[0].checkedOutBy, "");

    // The second argument gives the direction: 1 checks out, 0 further down checks in. The
    // document number is passed negated both times.
    ASSERT_EQ(CVCHECKINOUT(-doc, 1), CV_OK);
    got = changesAfter(since);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].doc, doc);
    EXPECT_STREQ(got[0].checkedOutBy, "ALICE");
    EXPECT_EQ(std::string(got[0].checkedOutSince).size(), 19u);
    EXPECT_EQ(got[0].version, 1);
    // The reader's position is now that of the last row returned, which is why the next read finds
    // nothing.
    EXPECT_EQ(since, got[0].sequence);
    EXPECT_STREQ(got[0].editedBy, "BOB") << "the profile change stays";

    EXPECT_TRUE(changesAfter(since).empty());
    if (!onPostgres()) {
        // Unchanged: a store directory answers without the query.
        const auto before = feedQueries();
        EXPECT_TRUE(changesAfter(since).empty());
        EXPECT_TRUE(changesAfter(since).empty());
        EXPECT_EQ(feedQueries(), before);
    }

    ASSERT_EQ(CVCHECKINOUT(-doc, 0), CV_OK);
    got = changesAfter(since);
    ASSERT_EQ(got.size(), 1u) << "a check-in is one change of the document however many rows it writes";
    // The check-in adds version 2, clears both check-out fields and counts as an edit, so the
    // editor changes from BOB to ALICE.
    EXPECT_EQ(got[0].version, 2);
    EXPECT_STREQ(got[0].checkedOutBy, "");
    EXPECT_STREQ(got[0].checkedOutSince, "");
    EXPECT_STREQ(got[0].editedBy, "ALICE");

    ASSERT_EQ(CVDELETE(doc, 0), CV_OK);
    got = changesAfter(since);
    ASSERT_EQ(got.size(), 1u);
    // A deleted document still comes up the feed once, with version 0 to tell the reader that it
    // is gone.
    EXPECT_EQ(got[0].version, 0);
}

// Many changes come in pages; a full page means the next call looks again.
TEST_P(DmsTest, ChangeFeedPagesAndStartsOver)
{
    std::vector<CVDOC> docs;
    for (int i = 0; i < 5; ++i) {
        docs.push_back(addDocument("Doc " + std::to_string(i), "text"));
        // The check-out is what puts the document into the feed; adding it alone shows nothing.
        ASSERT_EQ(CVCHECKINOUT(-docs.back(), 1), CV_OK);
    }
    std::int32_t since = 0;
    auto page = changesAfter(since, 3);
    // Five changes with room for three come as 3 and then 2, in the order in which they were made.
    // The second page is not full, so the reader has caught up.
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].doc, docs[0]);
    page = changesAfter(since, 3);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[1].doc, docs[4]);

    // Reading uses nothing up: the position belongs to the caller, and a second one starting at 0
    // gets all five again.
    std::int32_t fromStart = 0;
    EXPECT_EQ(changesAfter(fromStart).size(), 5u) << "another reader from the start still gets everything";

    std::int16_t count = 0;
    cvchange_t one{};
    // A missing position and a buffer without room are both refused while the DMS is loaded. After
    // the exit even a well-formed call gives CV_NOTLOADED.
    EXPECT_EQ(CVCHANGES(nullptr, &one, 1, &count), CV_STOREFAILED);
    EXPECT_EQ(CVCHANGES(&since, &one, 0, &count), CV_STOREFAILED);
    CVEXITCORVANE();
    EXPECT_EQ(CVCHANGES(&since, &one, 1, &count), CV_NOTLOADED);
}

// A store made before the feed gets the documents that were checked out or
// had versions already.
TEST(ChangeFeedUpgrade, OlderStoreKeepsItsCheckOutsAndVersions)
{
    TempDrives drives;
    const std::string dir = drives.root('C') + "/old";
    const std::string file = drives.root('C') + "/a.txt";
    {
        std::ofstream(file) << "a";
    }
    {
        cvstore::Store s(dir, true);
        s.addDataset("MAIN", "");
        s.addGroup({"STAF", "Staff"});
        s.addUser({"ALICE", "alice", "", "STAF", false, "MAIN"});
        const auto out = s.addProfile("MAIN", "ALICE", {"Out", "", "", "", "", ""}, file, "a");
        // Has neither a check-out nor a second version, so the upgrade must leave it out; this is
        // why one change is expected below and not two.
        s.addProfile("MAIN", "ALICE", {"Plain", "", "", "", "", ""}, file, "a");
        s.checkOut(out, "ALICE", file);
        // Back to the store of before: no feed, no column.
        s.db().exec("DROP TABLE document_changes; DROP TRIGGER document_changes_checkout; "
                    "DROP TRIGGER document_changes_profile; DROP TRIGGER document_changes_version; "
                    "DROP TRIGGER document_changes_delete; ALTER TABLE profiles DROP COLUMN changed_by; "
                    "PRAGMA user_version = 3");
    }
    // The first store was closed at the end of its block. This opening finds the old version
    // number and does the upgrade.
    cvstore::Store s(dir, false);
    EXPECT_EQ(s.db().integer("PRAGMA user_version"), cvstore::currentSchemaVersion());
    cvfeed::Reader reader;
    const auto got = reader.read(s.db(), 0, 10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].checkedOutBy, "ALICE");
    EXPECT_FALSE(got[0].checkedOutSince.empty());
}
