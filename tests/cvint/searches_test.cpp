// Profile and full-text searches, last results and the worklist.
#include "tests/cvint/dms_fixture.h"

#include <cstring>

namespace {

// Answers a dialog with one chosen row. ASSERT_GT leaves only this function, not the calling test,
// so when the row is missing the dialog goes back with its selection and answer unchanged.
void pick(PdDmsDialog& d, std::size_t row, const char* how)
{
    ASSERT_GT(d.rows.size(), row);
    d.selected = {static_cast<int>(row)};
    d.answer = how;
}

}  // namespace

TEST_P(DmsTest, ProfileSearchByFormAndByCriteria)
{
    const CVDOC budget = addDocument("Budget 2027", "x", "finance plan");
    addDocument("Holiday list", "y", "staff");
    // Flag 0 shows the form first and then the results. Both answers are prepared beforehand
    // because the dialogs run inside the search call.
    answer("qbe", [](PdDmsDialog& d) {
        d.field("keywords")->value = "finance";
        d.answer = "ok";
    });
    answer("results", [](PdDmsDialog& d) { pick(d, 0, "retrieve"); });
    CVDOC doc = 0;
    std::int16_t count = 0;
    std::int32_t total = 0;
    // The junk makes sure that the name checked below was written by the call.
    char picked[9] = "junk";
    EXPECT_EQ(CVSEARCHPROFILE2(&doc, "MAIN", &count, &total, picked, 0), CV_PICKED);
    EXPECT_EQ(doc, budget);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(total, 1);
    EXPECT_STREQ(picked, "MAIN");

    // The form's entry became the current criteria: flag 1 runs them at once.
    answer("results", [](PdDmsDialog& d) { pick(d, 0, "select"); });
    // The number is cleared so that the one left from the first search cannot pass for a result.
    // The answer "select" gives CV_OK, where "retrieve" gave CV_PICKED.
    doc = 0;
    EXPECT_EQ(CVSEARCHPROFILE2(&doc, "MAIN", nullptr, nullptr, nullptr, 1), CV_OK);
    EXPECT_EQ(doc, budget);

    char qbe[CV_QBE_SIZE] = {}, comment[CV_QBECOMMENT_SIZE] = {};
    // The asterisk stands for any beginning, so "*list" finds "Holiday list" and not "Budget
    // 2027".
    std::strcpy(qbe + cvqbe::Name, "*list");
    ASSERT_EQ(CVSETQBE(qbe, comment), CV_OK);
    answer("results", [](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 1u);
        EXPECT_NE(d.rows[0].find("Holiday list"), std::string::npos);
        d.answer = "close";
    });
    EXPECT_EQ(CVSEARCHPROFILE2(&doc, "MAIN", nullptr, nullptr, nullptr, 1), CV_OK);
    // doc still held the budget's number before this call, so the zero shows that closing the list
    // clears it.
    EXPECT_EQ(doc, 0);

    // In another dataset nothing matches; a cancelled form is a cancel.
    EXPECT_EQ(CVSEARCHPROFILE2(&doc, "OTHER", &count, nullptr, nullptr, 1), CV_NOTFOUND);
    EXPECT_EQ(count, 0);
    // A dataset that exists but has no match and a dataset that does not exist give different
    // results.
    EXPECT_EQ(CVSEARCHPROFILE2(&doc, "NOSUCH", nullptr, nullptr, nullptr, 1), CV_NODATASET);
    answer("qbe", [](PdDmsDialog& d) { d.answer = "cancel"; });
    EXPECT_EQ(CVSEARCHPROFILE2(&doc, "MAIN", nullptr, nullptr, nullptr, 0), CV_CANCELLED);
}

TEST_P(DmsTest, FullTextSearchRanksAndScopeCoversDatasets)
{
    addDocument("Weak", "apple and many other words besides the one looked for");
    // The better match is added second, so finding it in row 0 shows ranking and not the order of
    // entry.
    const CVDOC strong = addDocument("Strong", "apple apple apple");
    ASSERT_EQ(CVCHANGEDATASET("OTHER"), CV_OK);
    const CVDOC other = addDocument("Elsewhere", "apple pie recipe");
    ASSERT_EQ(CVCHANGEDATASET("MAIN"), CV_OK);

    answer("results", [&](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 2u);  // only MAIN by the current scope
        pick(d, 0, "retrieve");
    });
    CVDOC doc = 0;
    std::int16_t count = 0;
    EXPECT_EQ(CVSEARCHTEXT2(&doc, "MAIN", &count, nullptr, "apple", 1), CV_PICKED);
    EXPECT_EQ(doc, strong);
    EXPECT_EQ(count, 2);

    cvscope_t all{};
    all.mode = CV_SCOPE_ALL;
    ASSERT_EQ(CVSETSEARCHSCOPE(0, &all), CV_OK);
    answer("results", [](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 1u);
        pick(d, 0, "select");
    });
    // Only "Elsewhere" has the phrase, and it lies in OTHER: the scope of all datasets outweighs
    // the "MAIN" passed here.
    EXPECT_EQ(CVSEARCHTEXT2(&doc, "MAIN", nullptr, nullptr, "\"apple pie\"", 1), CV_OK);
    EXPECT_EQ(doc, other);

    answer("fulltext", [](PdDmsDialog& d) {
        EXPECT_EQ(d.value("query"), "\"apple pie\"");  // the current criteria
        // All three documents contain "apple". "-pie" takes out "Elsewhere" and "-besides" takes
        // out "Weak", so only "Strong" is left.
        d.field("query")->value = "apple -pie -besides";
        d.answer = "ok";
    });
    answer("results", [](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 1u);
        d.answer = "close";
    });
    EXPECT_EQ(CVSEARCHTEXT2(&doc, "MAIN", nullptr, nullptr, "", 0), CV_OK);

    EXPECT_EQ(CVSEARCHTEXT2(&doc, "MAIN", nullptr, nullptr, "zebra", 1), CV_NOTFOUND);
    // A quotation mark that is never closed is an error in the query, reported apart from a search
    // that finds nothing.
    EXPECT_EQ(CVSEARCHTEXT2(&doc, "MAIN", nullptr, nullptr, "\"unclosed", 1), CV_STOREFAILED);
    // Query syntax of the index is text here, not operators.
    EXPECT_EQ(CVSEARCHTEXT2(&doc, "MAIN", nullptr, nullptr, "NEAR(apple", 1), CV_NOTFOUND);
}

TEST_P(DmsTest, LastResultsAreKeptUntilASearchRunsAgain)
{
    CVDOC doc = 0;
    EXPECT_EQ(CVSEARCHRES(&doc), CV_NOTFOUND);  // none kept yet
    const CVDOC a = addDocument("Kept", "alpha");
    const CVDOC b = addDocument("Also kept", "alpha beta");
    // Closing the list without a choice still keeps the results, which CVSEARCHRES then shows
    // without a new search.
    answer("results", [](PdDmsDialog& d) { d.answer = "close"; });
    ASSERT_EQ(CVSEARCHTEXT2(&doc, "", nullptr, nullptr, "alpha", 1), CV_OK);
    answer("results", [](PdDmsDialog& d) {
        EXPECT_EQ(d.rows.size(), 2u);
        pick(d, 1, "retrieve");
    });
    EXPECT_EQ(CVSEARCHRES(&doc), CV_PICKED);
    // The test does not fix which of the two ranks second, so either number will do.
    EXPECT_TRUE(doc == a || doc == b);
    // A deleted document drops out of the kept results.
    ASSERT_EQ(CVDELETE(b, 0), CV_OK);
    answer("results", [&](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 1u);
        pick(d, 0, "select");
    });
    EXPECT_EQ(CVSEARCHRES(&doc), CV_OK);
    EXPECT_EQ(doc, a);
}

TEST_P(DmsTest, WorklistHoldsTheUsersDocuments)
{
    const CVDOC mine = addDocument("Mine", "text");
    ASSERT_EQ(loadAs("bob"), CV_OK);
    answer("worklist", [](PdDmsDialog& d) {
        EXPECT_TRUE(d.rows.empty());
        d.answer = "close";
    });
    // The 7 shows that the call itself sets doc to 0 when the list is closed.
    CVDOC doc = 7;
    EXPECT_EQ(CVWORKLIST(&doc), CV_OK);
    EXPECT_EQ(doc, 0);
    // The document went into alice's worklist before bob loaded, so finding it again shows that
    // the list belongs to the user and outlasts the session.
    ASSERT_EQ(loadAs("alice"), CV_OK);
    answer("worklist", [](PdDmsDialog& d) { pick(d, 0, "retrieve"); });
    EXPECT_EQ(CVWORKLIST(&doc), CV_PICKED);
    EXPECT_EQ(doc, mine);
}
