// dmsadmin builds a store from a directory of text and PDF files, and the
// full-text search finds a word inside the PDF.
#include "cvint/criteria.h"
#include "cvint/store.h"
#include "cvint/text_extract.h"
#include "tests/cvint/store_kinds.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// code is the program's exit code, or -1 when it did not end normally.
struct Result {
    int code;
    std::string out, err;
};

// Runs the built program as a process of its own and waits up to 60 seconds for it. Without a
// working directory the test's own is used.
Result dmsadmin(const QStringList& args, const QString& workingDirectory = {})
{
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(PD_BIN_DIR "/dmsadmin"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    // After a crash the exit code means nothing, so -1 stands in for it and cannot be taken for
    // the 0, 1 or 2 the tests expect.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// The PDF is complete once the function returns: painter is destroyed before pdf, as it was
// declared after it, and so ends the drawing before the writer goes.
void writePdf(const QString& path, const QString& text)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&pdf);
    painter.setFont(QFont(QStringLiteral("Sans"), 14));
    painter.drawText(QRect(200, 200, 8000, 2000), text);
}

class DmsAdmin : public ::testing::Test {
protected:
    // dir comes first, because the two paths below are built from it. They are only names at this
    // point; the tests create what they need.
    QTemporaryDir dir;
    QString store = dir.path() + "/store";
    QString docs = dir.path() + "/docs";
};

// The cases every kind of store passes.
class AnyStoreDmsAdmin : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { SKIP_WITHOUT(target); }
    // Declared before store, which takes its value from it while the members are being
    // initialised.
    TestStore target{GetParam()};
    QTemporaryDir dir;
    QString store = QString::fromStdString(target.value());
    QString docs = dir.path() + "/docs";
};

INSTANTIATE_FOR_BOTH_STORES(AnyStoreDmsAdmin);

}  // namespace

TEST_P(AnyStoreDmsAdmin, BuildsADemoStoreAndFindsAWordInsideAPdf)
{
    ASSERT_TRUE(QDir().mkpath(docs + "/sub"));
    writePdf(docs + "/airship.pdf", QStringLiteral("The zeppelin landed at dawn"));
    { std::ofstream(QString(docs + "/notes.txt").toStdString()) << "minutes of the meeting about budgets"; }
    { std::ofstream(QString(docs + "/sub/plan.txt").toStdString()) << "a plan for the zeppelin hangar"; }
    // Tests the extraction by itself first, so that a later search without the airship points to
    // the import or the search and not to the PDF.
    ASSERT_NE(cvstore::extractText((docs + "/airship.pdf").toStdString()).find("zeppelin"), std::string::npos);

    // The defaults include the dataset MAIN, which the import below uses without adding it.
    EXPECT_EQ(dmsadmin({"--store", store, "create", "--defaults"}).code, 0);
    EXPECT_NE(dmsadmin({"--store", store, "create"}).code, 0);  // never over an existing store
    const Result imported = dmsadmin({"--store", store, "import", "MAIN", docs});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // The import goes down into sub as well: airship, notes and plan make 3.
    EXPECT_NE(imported.out.find("3 documents imported"), std::string::npos);

    const Result found = dmsadmin({"--store", store, "search", "text", "zeppelin"});
    ASSERT_EQ(found.code, 0) << found.err;
    // A document takes the file's name without its extension, and the tab in front makes sure that
    // the match starts a column.
    EXPECT_NE(found.out.find("\tairship"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\tplan"), std::string::npos) << found.out;
    // The inner quotes belong to the query and ask for the two words side by side. plan has
    // "zeppelin hangar", so it matched the single word but must not match the phrase.
    const Result phrase = dmsadmin({"--store", store, "search", "text", "\"zeppelin landed\""});
    EXPECT_NE(phrase.out.find("\tairship"), std::string::npos);
    EXPECT_EQ(phrase.out.find("\tplan"), std::string::npos);

    const Result byName = dmsadmin({"--store", store, "search", "profile", "--name", "no*"});
    EXPECT_NE(byName.out.find("\tnotes"), std::string::npos) << byName.out;
    // The first column, up to the tab, is the document's number, which export takes to name the
    // document.
    const std::string number = byName.out.substr(0, byName.out.find('\t'));
    const QString exported = dir.path() + "/out.txt";
    ASSERT_EQ(dmsadmin({"--store", store, "export", QString::fromStdString(number), exported}).code, 0);
    std::ifstream in(exported.toStdString());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "minutes of the meeting about budgets");
}

TEST_P(AnyStoreDmsAdmin, ManagesTablesAndRefusesBadInput)
{
    ASSERT_EQ(dmsadmin({"--store", store, "create"}).code, 0);
    EXPECT_EQ(dmsadmin({"--store", store, "dataset", "add", "LEGAL", "Legal department"}).code, 0);
    EXPECT_EQ(dmsadmin({"--store", store, "group", "add", "LAW", "Lawyers"}).code, 0);
    // The group LAW has to be there first: a user in an unknown group is refused, as the row for
    // AMY below shows.
    EXPECT_EQ(dmsadmin({"--store", store, "user", "add", "JDOE", "jdoe", "LAW", "--manager", "--name", "J Doe"}).code,
              0);
    EXPECT_EQ(dmsadmin({"--store", store, "app", "add", "VIEW", "marklist", "viewer --all", "--ext", "pdf"}).code, 0);
    // The columns are parted by tabs; the 0 is the number of documents in the dataset, which has
    // just been added.
    EXPECT_NE(dmsadmin({"--store", store, "dataset", "list"}).out.find("LEGAL\t0\tLegal department"),
              std::string::npos);
    EXPECT_NE(dmsadmin({"--store", store, "user", "list"}).out.find("JDOE\tjdoe\tLAW\tmanager\tJ Doe"),
              std::string::npos);
    // The class is given as the word marklist and listed by its code ML.
    EXPECT_NE(dmsadmin({"--store", store, "app", "list"}).out.find("VIEW\tML\tpdf\tviewer --all"),
              std::string::npos);
    EXPECT_NE(dmsadmin({"--store", store, "group", "list"}).out.find("LAW\tLawyers"), std::string::npos);

    // The rows cover names that are too long or hold forbidden characters, a name already taken,
    // unknown groups, classes, datasets, commands and options, an unclosed quote, a document
    // number that does not exist and a directory without a store.
    const QStringList bad[] = {
        {"--store", store, "dataset", "add", "TOOLONGNAME"},
        {"--store", store, "dataset", "add", "X'; DROP"},
        {"--store", store, "dataset", "add", "LEGAL"},  // exists
        {"--store", store, "user", "add", "AMY", "amy", "NOGROUP"},
        {"--store", store, "app", "add", "ED", "strange", "ed"},
        {"--store", store, "import", "NOSUCH", docs},
        {"--store", store, "import", "LEGAL", dir.path() + "/missing"},
        {"--store", store, "search", "text", "\"unclosed"},
        {"--store", store, "export", "99", dir.path() + "/x"},
        {"--store", store, "frobnicate"},
        {"--store", store, "dataset", "list", "--bogus", "1"},
        {"--store", dir.path() + "/nothing", "dataset", "list"},
    };
    for (const auto& args : bad) {
        const Result r = dmsadmin(args);
        EXPECT_NE(r.code, 0) << args.join(' ').toStdString();
        // A crash gives -1 and would pass the check above as well; the program's own message shows
        // that it refused the input in an orderly way.
        EXPECT_NE(r.err.find("dmsadmin: "), std::string::npos) << args.join(' ').toStdString();
    }
    // After all the refusals the store still opens and still has its dataset.
    EXPECT_NE(dmsadmin({"--store", store, "dataset", "list"}).out.find("LEGAL"), std::string::npos);
}

TEST_F(DmsAdmin, ReadingCommandsGoOnWhileAnotherProcessHoldsTheWriteLock)
{
    ASSERT_EQ(dmsadmin({"--store", store, "create", "--defaults"}).code, 0);
    ASSERT_TRUE(QDir().mkpath(docs));
    { std::ofstream(QString(docs + "/a.txt").toStdString()) << "lighthouse keeper"; }
    ASSERT_EQ(dmsadmin({"--store", store, "import", "MAIN", docs}).code, 0);
    // This process writes, as a long import does, and holds the lock.
    cvstore::Database writer((store + "/corvane.db").toStdString(), cvstore::Database::Mode::ReadWrite);
    // The transaction stays open to the end of the test, so both commands below run while the lock
    // is held. They are separate processes and must manage with reading alone.
    cvstore::Transaction importing(writer);
    writer.exec("INSERT INTO datasets(name) VALUES('BUSY')");
    const Result list = dmsadmin({"--store", store, "dataset", "list"});
    EXPECT_EQ(list.code, 0) << list.err;
    // The one imported document is counted although the other process has a change to the same
    // table under way.
    EXPECT_NE(list.out.find("MAIN\t1"), std::string::npos);
    const Result found = dmsadmin({"--store", store, "search", "text", "lighthouse"});
    EXPECT_EQ(found.code, 0) << found.err;
    EXPECT_NE(found.out.find("\ta"), std::string::npos);
}

TEST_F(DmsAdmin, FollowsTheConventionsOfTheCommandLine)
{
    ASSERT_TRUE(QDir().mkpath(docs));
    // A null in out or err means that this stream is not checked for the row.
    struct Case {
        QStringList args;
        int code;
        const char* out;  // expected in standard output, or
        const char* err;  // in standard error
    };
    // A malformed command line exits with 2 and explains itself on standard error, while help and
    // the version exit with 0 and go to standard output. A command in good form that the store
    // refuses exits with 1, as the second adding of MAIN does further down.
    const Case noStore[] = {
        {{}, 2, nullptr, "usage:"},
        {{"--version"}, 0, "dmsadmin ", nullptr},
        {{"help"}, 0, "import DATASET PATH", nullptr},
        {{"help", "search"}, 0, "search text", nullptr},
        {{"search"}, 2, nullptr, "search text"},
        {{"search", "text", "--help"}, 0, "search text", nullptr},
        {{"search", "text"}, 2, nullptr, "wrong number of arguments"},
        {{"dataset", "list", "--bogus"}, 2, nullptr, "unknown option --bogus"},
        {{"frobnicate"}, 2, nullptr, "unknown command"},
    };
    for (const auto& c : noStore) {
        // The directory holds no store, so these calls have to be answered without one.
        const Result r = dmsadmin(c.args, dir.path());
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        if (c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args.join(' ').toStdString() << r.out;
        }
        if (c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args.join(' ').toStdString() << r.err;
        }
    }
    // None of the calls above may have made a store in the working directory.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/store"));

    // A relative store is below the current directory; "--" ends the options.
    ASSERT_EQ(dmsadmin({"--store", "store", "create", "--defaults"}, dir.path()).code, 0);
    // The relative name was given with dir as the working directory, so it must have led to the
    // same place as the fixture's absolute path.
    ASSERT_TRUE(QFileInfo::exists(store + "/corvane.db"));
    for (const char* name : {"--odd.txt", "b.txt", "c.txt"})
        std::ofstream((docs + "/" + name).toStdString()) << "harbour pilot";
    // --odd.txt is reached twice, once by its own name and once through docs. That makes four
    // finds for three files: 3 imported and 1 already there.
    const Result imported = dmsadmin({"--store=store", "import", "MAIN", "--", "docs/--odd.txt", "docs"}, dir.path());
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.out.find("3 documents imported, 1 file already in the store"), std::string::npos)
        << imported.out;
    // After "--" the text -lighthouse reaches the query as an excluded word and is not taken for
    // an option. Three documents match and two are shown; the note on this goes to standard error,
    // apart from the results.
    const Result some = dmsadmin({"--store", store, "search", "text", "--limit", "2", "--", "harbour -lighthouse"});
    EXPECT_EQ(some.code, 0) << some.err;
    EXPECT_NE(some.err.find("first 2 of 3 documents"), std::string::npos) << some.err;
    const Result twice = dmsadmin({"--store", store, "dataset", "add", "MAIN"});
    EXPECT_EQ(twice.code, 1);
    EXPECT_NE(twice.err.find("dataset MAIN exists already"), std::string::npos) << twice.err;
}

// A store directory copied into a PostgreSQL store: every document with its
// versions, profile, check-out and text, and the numbers go on from there.
TEST(DmsAdminCopy, CopiesAStoreDirectoryIntoPostgres)
{
    TestStore target(StoreKind::Postgres);
    SKIP_WITHOUT(target);
    QTemporaryDir dir;
    const QString from = dir.path() + "/store", docs = dir.path() + "/docs";
    const QString into = QString::fromStdString(target.value());
    ASSERT_TRUE(QDir().mkpath(docs));
    // Long enough that the store directory keeps them deflated.
    const auto note = [](int i) {
        std::string text = "note " + std::to_string(i) + " about the zeppelin";
        for (int k = 0; k < 300; ++k)
            text += " and the harbour";
        return text;
    };
    for (int i = 0; i < 5; ++i)
        std::ofstream(QString(docs + "/note%1.txt").arg(i).toStdString()) << note(i);
    ASSERT_EQ(dmsadmin({"--store", from, "create", "--defaults"}).code, 0);
    ASSERT_EQ(dmsadmin({"--store", from, "dataset", "add", "OLD", "Archive"}).code, 0);
    ASSERT_EQ(dmsadmin({"--store", from, "import", "MAIN", docs}).code, 0);
    {
        // A second version and a check-out to carry over.
        cvstore::Store s(from.toStdString(), false);
        // Makes sure that the copy really meets a deflated version; with plain ones only, the test
        // would say nothing about them.
        ASSERT_TRUE(s.versions(s.profile(1)->id)[0].deflated);
        const std::string user = s.users().front().code;
        // note0.txt to note4.txt became documents 1 to 5. Document 2 is checked out to note4.txt,
        // so its second version gets that file's content, while the text given to checkIn is what
        // the search will find. The checks on "zeppelin" and on the exported file rest on this
        // difference.
        s.checkOut(2, user, (docs + "/note4.txt").toStdString());
        s.checkIn(2, user, "note two rewritten");
        // Left checked out, so that the copy has a check-out to carry over.
        s.checkOut(3, user, (docs + "/note3.txt").toStdString());
    }
    // The block above has closed its connection, so the program copies a store with both changes
    // finished.
    const Result copied = dmsadmin({"--store", from, "copy", into});
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_NE(copied.out.find("5 documents copied"), std::string::npos) << copied.out;
    EXPECT_NE(dmsadmin({"--store", from, "copy", into}).code, 0) << "never into a store that holds documents";

    const auto pg = target.open();
    EXPECT_EQ(pg->dataset("MAIN")->count, 5);
    EXPECT_TRUE(pg->dataset("OLD"));
    EXPECT_EQ(pg->users().size(), 1u);
    EXPECT_EQ(pg->applications().size(), 2u);
    EXPECT_EQ(pg->profile(3)->checkedOutBy, pg->users().front().code);
    // Keyed by document number, so that the checks do not depend on the order of the feed.
    std::map<std::int32_t, cvfeed::Change> feed;
    for (const auto& c : pg->changes(0, 10))
        feed[c.number] = c;
    ASSERT_EQ(feed.size(), 2u) << "the new version of 2 and the check-out of 3";
    EXPECT_EQ(feed[2].version, 2);
    EXPECT_EQ(feed[3].checkedOutBy, pg->users().front().code);
    const auto versions = pg->versions(pg->profile(2)->id);
    // Versions come oldest first: the first still bears the name of the file that was imported as
    // document 2.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].originalName, "note1.txt");
    // Four and not five: the current text of document 2 is "note two rewritten", without the
    // zeppelin.
    EXPECT_EQ(pg->searchText(*cvcrit::parseFullText("zeppelin"), {}, 10).size(), 4u);
    EXPECT_EQ(pg->searchText(*cvcrit::parseFullText("rewritten"), {}, 10).front().number, 2);
    // Notes of equal score rank as in the store they came from.
    const auto ranking = [](cvstore::DocumentStore& s) {
        std::vector<std::int32_t> numbers;
        for (const auto& h : s.searchText(*cvcrit::parseFullText("harbour"), {}, 10))
            numbers.push_back(h.number);
        return numbers;
    };
    cvstore::Store source(from.toStdString(), false, cvstore::Access::ReadOnly);
    EXPECT_EQ(ranking(*pg), ranking(source));
    // Two empty rankings would be equal too, so the number of results is checked as well.
    EXPECT_EQ(ranking(*pg).size(), 4u);
    const QString exported = dir.path() + "/out.txt";
    ASSERT_EQ(dmsadmin({"--store", into, "export", "2", exported, "--version", "2"}).code, 0);
    std::ifstream in(exported.toStdString());
    // Version 2 holds the content of note4.txt, the file it was checked out to, and must come back
    // in full from the copied store.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), note(4));
    // The path a document was imported from is carried over along with the document.
    EXPECT_EQ(pg->importedFrom("MAIN", (docs + "/note0.txt").toStdString()).size(), 1u);
    std::ofstream(QString(docs + "/new.txt").toStdString()) << "x";
    // The highest number copied is 5, so the next must be 6. Had the copy left the counter at its
    // start, the new document would be given a number already taken.
    EXPECT_EQ(pg->addProfile("MAIN", "X", {"new", "", "", "", "", ""}, (docs + "/new.txt").toStdString(), "x"), 6);
}
