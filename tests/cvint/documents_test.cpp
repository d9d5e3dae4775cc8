// The operations on one document, check-out rules between two users, the
// mark list and launches.
#include "tests/cvint/dms_fixture.h"

#include "cvint/dms_strings.h"
#include "platform/win/dosdrives.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Reads in binary, so the comparison is byte for byte. A file that cannot be opened gives an empty
// string, which fails against any expected text.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Retrieves to a local file; its host path (the DMS answers a DOS path).
std::string retrieveLocal(CVDOC doc)
{
    // Mode 2 writes the copy's path into name. The checks are EXPECT and not ASSERT because a
    // function that returns a value cannot use ASSERT; a failed retrieval therefore goes on to the
    // later checks and is reported there as well.
    char name[128] = {};
    EXPECT_EQ(CVRETRIEVE(doc, name, sizeof name, 2), CV_OK);
    EXPECT_EQ(name[1], ':') << name;
    std::string host;
    EXPECT_EQ(PdResolvePath(name, host), 0) << name;
    return host;
}

}  // namespace

TEST_P(DmsTest, AddRetrieveAndEndRetrieve)
{
    const CVDOC doc = addDocument("Letter", "Dear reader");
    const std::string local = retrieveLocal(doc);
    EXPECT_EQ(contentOf(local), "Dear reader");
    // rfind with start position 0 can match only at the beginning, so this asks whether the path
    // starts with the work directory.
    EXPECT_EQ(local.rfind(workDir, 0), 0u) << local;
    // A second retrieval never overwrites the first copy.
    const std::string second = retrieveLocal(doc);
    EXPECT_NE(second, local);
    const std::uint16_t zeros[8] = {};
    // One call ends both retrievals and deletes both copies, so the same call made again finds
    // nothing left to end.
    EXPECT_EQ(CVENDRETRIEVE(doc, zeros), CV_OK);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(local)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(second)));
    EXPECT_EQ(CVENDRETRIEVE(doc, zeros), CV_NOTFOUND);

    char small[8];
    // The buffer of 8 bytes is for an existing document here, and for an unknown one on the next
    // line: the missing document is reported rather than the short buffer.
    EXPECT_EQ(CVRETRIEVE(doc, small, sizeof small, 2), CV_STOREFAILED);  // the name does not fit
    EXPECT_EQ(CVRETRIEVE(4711, small, sizeof small, 2), CV_NOTFOUND);
    EXPECT_EQ(CVRETRIEVE(doc, small, sizeof small, 5), CV_STOREFAILED);

    // Mode 1 opens the copy with the document's application, the file as
    // its own argument after the command's fixed ones.
    char unused[128] = {};
    EXPECT_EQ(CVRETRIEVE(doc, unused, sizeof unused, 1), CV_OK);
    const auto lines = launched(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "--edit");
    EXPECT_EQ(contentOf(lines[1]), "Dear reader");
}

TEST_P(DmsTest, AddRefusesAMissingFileInTheFormAndCancelAddsNothing)
{
    answer("profile", [](PdDmsDialog& d) {
        d.field("name")->value = "Ghost";
        d.field("file")->value = "/nonexistent/file.txt";
        d.answer = "ok";
    });
    // The form opens a second time because the file does not exist, now with a message; cancelling
    // it is what ends the call.
    answer("profile", [](PdDmsDialog& d) {
        EXPECT_FALSE(d.message.empty());
        d.answer = "cancel";
    });
    // Starts at 99 so that the 0 expected below can only have been written by CVADD.
    CVDOC doc = 99;
    EXPECT_EQ(CVADD(&doc, 3), CV_CANCELLED);
    EXPECT_EQ(doc, 0);
}

TEST_P(DmsTest, ChangeCommentAndAddInfoAreSaved)
{
    const CVDOC doc = addDocument("Memo", "text");
    answer("profile", [](PdDmsDialog& d) {
        EXPECT_EQ(d.value("name"), "Memo");
        d.field("name")->value = "Memo 2";
        d.answer = "ok";
    });
    EXPECT_EQ(CVCHANGE(doc), CV_OK);
    answer("comment", [](PdDmsDialog& d) {
        d.field("text")->value = "looked at";
        d.answer = "ok";
    });
    EXPECT_EQ(CVCOMMENT(doc), CV_OK);
    answer("addinfo", [](PdDmsDialog& d) {
        d.field("text")->value = "filed in cabinet 3";
        d.answer = "ok";
    });
    EXPECT_EQ(CVADDINFO(doc), CV_OK);
    // The form opens with the saved comment in it, and what was typed as additional info has not
    // got into it.
    answer("comment", [](PdDmsDialog& d) {
        EXPECT_EQ(d.value("text"), "looked at");
        d.answer = "cancel";
    });
    EXPECT_EQ(CVCOMMENT(doc), CV_CANCELLED);
    auto& s = otherStore();
    const auto p = s.profile(doc);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Memo 2");
    EXPECT_EQ(p->comment, "looked at");
    EXPECT_EQ(p->addinfo, "filed in cabinet 3");
    EXPECT_EQ(CVCHANGE(777), CV_NOTFOUND);
}

TEST_P(DmsTest, AChangeMadeMeanwhileByAnotherUserIsOverwrittenOnlyKnowingly)
{
    const CVDOC doc = addDocument("Shared", "text");
    // Another desktop changes the profile while this form is open.
    auto changeMeanwhile = [&](const std::string& name) {
        auto& other = otherStore();
        other.changeProfile(doc, other.profile(doc)->revision, "BOB", {name, "TEXT", "", "", "", ""});
    };
    const std::string told = cvtext::text(cvtext::ChangedMeanwhile);
    // The first pass cancels after the warning and Bob's name stays; the second answers ok again
    // and Alice's name replaces it.
    for (const bool saveOver : {false, true}) {
        answer("profile", [&](PdDmsDialog& d) {
            // Runs from inside the form's answer, after CVCHANGE has read the profile and before
            // it saves. Made any earlier, the change would simply be shown in the form and there
            // would be no conflict.
            changeMeanwhile("Bob's name");
            d.field("name")->value = "Alice's name";
            d.answer = "ok";
        });
        // The form comes back with what was entered, and says why.
        answer("profile", [&](PdDmsDialog& d) {
            EXPECT_EQ(d.message, told);
            EXPECT_EQ(d.value("name"), "Alice's name");
            d.answer = saveOver ? "ok" : "cancel";
        });
        EXPECT_EQ(CVCHANGE(doc), saveOver ? CV_OK : CV_CANCELLED);
        EXPECT_EQ(otherStore().profile(doc)->name, saveOver ? "Alice's name" : "Bob's name");
    }
    // The comment's form the same way.
    answer("comment", [&](PdDmsDialog& d) {
        // This changes the name and not the comment, yet the comment's save is held back as well:
        // the revision covers the whole profile.
        changeMeanwhile("Bob's again");
        d.field("text")->value = "seen";
        d.answer = "ok";
    });
    answer("comment", [&](PdDmsDialog& d) {
        EXPECT_EQ(d.message, told);
        d.answer = "cancel";
    });
    EXPECT_EQ(CVCOMMENT(doc), CV_CANCELLED);
    EXPECT_EQ(otherStore().profile(doc)->comment, "");
}

TEST_P(DmsTest, DeleteOnlyByAuthorOrManagerAfterConfirmation)
{
    const CVDOC doc = addDocument("Old", "text");
    ASSERT_EQ(loadAs("bob"), CV_OK);
    // Bob is refused without a question, so no answer to a confirmation is prepared for him.
    EXPECT_EQ(CVDELETE(doc, 1), CV_DENIED);
    ASSERT_EQ(loadAs("alice"), CV_OK);
    answer("confirm", [](PdDmsDialog& d) { d.answer = "no"; });
    EXPECT_EQ(CVDELETE(doc, 1), CV_CANCELLED);
    ASSERT_EQ(loadAs("admin"), CV_OK);
    answer("confirm", [](PdDmsDialog& d) { d.answer = "yes"; });
    EXPECT_EQ(CVDELETE(doc, 1), CV_OK);
    // The buffer carries the request in and is meant to take the answer, so it must be a writable
    // array and not a literal.
    char name[16] = "%M";
    EXPECT_EQ(CVGETDATA(doc, name, sizeof name), CV_NOTFOUND);
    EXPECT_EQ(CVDELETE(doc, 0), CV_NOTFOUND);
}

TEST_P(DmsTest, CheckOutMarksAreRespectedAndCheckInAddsAVersion)
{
    const CVDOC doc = addDocument("Contract", "first text");
    // The document's number is passed negated in these calls; the second argument 1 checks out and
    // 0 checks in.
    ASSERT_EQ(CVCHECKINOUT(-doc, 1), CV_OK);
    // A second check-out is refused even to the user who holds the document.
    EXPECT_EQ(CVCHECKINOUT(-doc, 1), CV_CHECKEDOUT);
    auto& s = otherStore();
    const std::string working = s.profile(doc)->checkoutPath;
    EXPECT_EQ(contentOf(working), "first text");

    ASSERT_EQ(loadAs("bob"), CV_OK);
    EXPECT_EQ(CVCHECKINOUT(-doc, 1), CV_CHECKEDOUT);
    // Checking in another user's document is denied, while checking out or changing it reports
    // that it is checked out.
    EXPECT_EQ(CVCHECKINOUT(-doc, 0), CV_DENIED);
    EXPECT_EQ(CVCHANGE(doc), CV_CHECKEDOUT);
    EXPECT_EQ(CVCOMMENT(doc), CV_CHECKEDOUT);
    EXPECT_EQ(retrieveLocal(doc).empty(), false);  // reading stays allowed

    ASSERT_EQ(loadAs("admin"), CV_OK);
    EXPECT_EQ(CVDELETE(doc, 0), CV_CHECKEDOUT);  // not even a manager deletes it now

    ASSERT_EQ(loadAs("alice"), CV_OK);
    { std::ofstream(working, std::ios::trunc) << "second text"; }
    // The stream above sits in its own block so that the text is flushed and the file closed
    // before the check-in reads it.
    ASSERT_EQ(CVCHECKINOUT(-doc, 0), CV_OK);
    EXPECT_EQ(CVCHECKINOUT(-doc, 0), CV_CHECKEDOUT);  // not checked out any more
    EXPECT_EQ(contentOf(retrieveLocal(doc)), "second text");
    EXPECT_EQ(s.versions(s.profile(doc)->id).size(), 2u);
}

TEST_P(DmsTest, VersionsListRetrievesTheChosenVersion)
{
    const CVDOC doc = addDocument("Plan", "plan one");
    ASSERT_EQ(CVCHECKINOUT(-doc, 1), CV_OK);
    auto& s = otherStore();
    { std::ofstream(s.profile(doc)->checkoutPath, std::ios::trunc) << "plan two"; }
    ASSERT_EQ(CVCHECKINOUT(-doc, 0), CV_OK);

    answer("versions", [](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 2u);
        // Row 0 is the first version, so the retrieval below must give plan one although plan two
        // is the current text.
        d.selected = {0};
        d.answer = "retrieve";
    });
    CVDOC which = doc;
    EXPECT_EQ(CVACTIVATEVERSIONS(&which, "MAIN"), CV_PICKED);
    EXPECT_EQ(which, doc);
    EXPECT_EQ(contentOf(retrieveLocal(doc)), "plan one");
    EXPECT_EQ(contentOf(retrieveLocal(doc)), "plan two");  // the choice holds for one retrieval
    answer("versions", [](PdDmsDialog& d) { d.answer = "close"; });
    // Closing the list without a choice counts as CV_OK; only a chosen version gives CV_PICKED.
    EXPECT_EQ(CVACTIVATEVERSIONS(&which, "MAIN"), CV_OK);
}

TEST_P(DmsTest, GoToProfileAsksForANumberWhenNoneIsGiven)
{
    const CVDOC doc = addDocument("Invoice", "amount");
    answer("goto", [&](PdDmsDialog& d) {
        d.field("number")->value = std::to_string(doc);
        d.answer = "ok";
    });
    answer("profile", [](PdDmsDialog& d) {
        EXPECT_EQ(d.value("name"), "Invoice");
        EXPECT_TRUE(d.field("name")->readOnly);
        d.answer = "retrieve";
    });
    // Zero means that no document is given, which brings up the number form first. The call fills
    // in the number found, so the next call with the same variable goes straight to the profile.
    CVDOC asked = 0;
    EXPECT_EQ(CVACTIVATE(&asked, "MAIN"), CV_PICKED);
    EXPECT_EQ(asked, doc);
    answer("profile", [](PdDmsDialog& d) { d.answer = "close"; });
    EXPECT_EQ(CVACTIVATE(&asked, "MAIN"), CV_OK);
    answer("goto", [](PdDmsDialog& d) {
        // An entry that is not wholly a number ends as a document not found.
        d.field("number")->value = "12abc";
        d.answer = "ok";
    });
    asked = 0;
    EXPECT_EQ(CVACTIVATE(&asked, "MAIN"), CV_NOTFOUND);
}

TEST_P(DmsTest, GlobalCopyMakesAnIndependentDocumentInTheTarget)
{
    const CVDOC doc = addDocument("Original", "copied words");
    // The variable goes in as the number of the source and comes back as that of the copy. When
    // the target does not exist it keeps the source's number, as the last check shows.
    CVDOC copy = doc;
    ASSERT_EQ(CVGLOBALCOPY(&copy, 3, "OTHER"), CV_OK);
    EXPECT_NE(copy, doc);
    auto& s = otherStore();
    EXPECT_EQ(s.profile(copy)->dataset, "OTHER");
    EXPECT_EQ(contentOf(retrieveLocal(copy)), "copied words");
    CVDOC again = doc;
    EXPECT_EQ(CVGLOBALCOPY(&again, 3, "NOSUCH"), CV_NODATASET);
    EXPECT_EQ(again, doc);
}

TEST_P(DmsTest, PreviewShowsTheTextReadOnly)
{
    const CVDOC doc = addDocument("Notes", "line one\nline two");
    answer("preview", [](PdDmsDialog& d) {
        // ASSERT leaves only this lambda, which is why it can stand here: without it, an empty
        // list would be indexed on the next line.
        ASSERT_EQ(d.fields.size(), 1u);
        EXPECT_EQ(d.fields[0].value, "line one\nline two");
        EXPECT_TRUE(d.fields[0].readOnly);
        d.answer = "close";
    });
    EXPECT_EQ(CVPREVIEW(doc), CV_OK);
    EXPECT_EQ(CVPREVIEW(0), CV_NOTFOUND);

    // A text long enough to be kept deflated shows as its plain words.
    std::string minutes;
    // 400 lines of 22 bytes make 8800 bytes, and only seven different lines occur, so the text
    // deflates well.
    for (int i = 0; i < 400; ++i)
        minutes += "minute " + std::to_string(i % 7) + " of the board\n";
    const CVDOC deflated = addDocument("Minutes", minutes);
    answer("preview", [&](PdDmsDialog& d) {
        EXPECT_EQ(d.fields.at(0).value, minutes);
        d.answer = "close";
    });
    EXPECT_EQ(CVPREVIEW(deflated), CV_OK);
}

TEST_P(DmsTest, LaunchPassesTheMarkedDocumentsAsSeparateArguments)
{
    // The names hold characters a shell would act on. Exactly two lines below, each the path of a
    // readable copy, show that nothing was split or run on the way.
    const CVDOC a = addDocument("First; rm -rf", "one");
    const CVDOC b = addDocument("Second $(x)", "two");
    ASSERT_EQ(CVMARKPROFILE(a, 0), CV_OK);
    ASSERT_EQ(CVMARKPROFILE(b, 0), CV_OK);
    ASSERT_EQ(CVMARKPROFILE(b, 0), CV_OK);  // marked once only
    EXPECT_EQ(CVMARKPROFILE(555, 0), CV_NOTFOUND);
    ASSERT_EQ(CVLAUNCH(b, "LIST"), CV_OK);
    const auto lines = launched(2);
    ASSERT_EQ(lines.size(), 2u);
    // Both marked documents are passed, in the order they were marked, although the launch names
    // only b.
    EXPECT_EQ(contentOf(lines[0]), "one");
    EXPECT_EQ(contentOf(lines[1]), "two");
    ASSERT_EQ(CVCLEARMARKLIST(), CV_OK);
    EXPECT_EQ(CVLAUNCH(a, "NOSUCH"), CV_NOTFOUND);
    // A code that is too long is a different error from a well-formed code that no application
    // has.
    EXPECT_EQ(CVLAUNCH(a, "TOOLONGCODE"), CV_STOREFAILED);
}

TEST_P(DmsTest, AnApplicationThatCannotStartIsReportedByTheDms)
{
    {
        auto& s = otherStore();
        s.addApplication({"GONE", "DA", "Missing program", "/nonexistent/program --flag", "gone"});
    }
    const CVDOC doc = addDocument("Unopenable", "text");
    // The message must name the program that could not be started, so that the user learns which
    // command is wrong; the caller gets CV_NOSTART besides.
    answer("message", [](PdDmsDialog& d) {
        EXPECT_NE(d.message.find("/nonexistent/program"), std::string::npos) << d.message;
        d.answer = "ok";
    });
    EXPECT_EQ(CVLAUNCH(doc, "GONE"), CV_NOSTART);
}
