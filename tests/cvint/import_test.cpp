// Importing files: every file is accounted for, a failure undoes only its
// own document, nothing is imported twice, names keep their characters.
#include "cvint/importer.h"
#include "cvint/records.h"
#include "cvint/store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs imports against a real store created anew under a temporary directory for each test. Tests
// put source files in the docs directory with write(), and most pass paths to import(), which
// expands them with filesToImport and hands the result to importFiles. They then compare the
// report with the rows in profiles and the regular files under the store's documents directory.
// Two tests call extractText directly, to pin down where text is cut.
class Import : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.addDataset("MAIN", "");
        std::filesystem::create_directories(docs);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(docs + "/" + name) << text;
        return docs + "/" + name;
    }
    // Dataset and author are overwritten whatever the caller passes, so tests set only the options
    // they are about. An exception from either step reaches the test.
    cvstore::ImportReport import(const std::vector<std::string>& paths, cvstore::ImportOptions options = {})
    {
        options.dataset = "MAIN";
        options.author = "A";
        std::vector<cvstore::ImportNote> skipped;
        auto files = cvstore::filesToImport(paths, skipped);
        auto report = cvstore::importFiles(store, options, files);
        // Paths skipped during expansion go after the failures of the import itself; the first
        // test relies on this order when it indexes failed.
        report.failed.insert(report.failed.end(), skipped.begin(), skipped.end());
        return report;
    }
    std::size_t storedFiles()
    {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/documents"))
            n += e.is_regular_file();
        return n;
    }
    std::int64_t documents() { return store.db().integer("SELECT count(*) FROM profiles"); }

    // Declaration order matters: dir and docs are built from tmp, and store opens on dir.
    // Destruction runs in reverse, so the store is closed before its directory is removed.
    QTemporaryDir tmp;
    std::string dir = tmp.path().toStdString() + "/store", docs = tmp.path().toStdString() + "/docs";
    cvstore::Store store{dir, true};
};

}  // namespace

TEST_F(Import, EveryFileIsImportedOrNamedWithItsCauseAndRetriesMakeNoDuplicates)
{
    write("a.txt", "alpha");
    write("b.txt", "beta");
    write("bad.txt", "refused by the store");
    // The target is never created, so the link dangles and must be reported rather than silently
    // passed over.
    std::filesystem::create_symlink(docs + "/gone.txt", docs + "/link.txt");
    // Makes the database refuse exactly one document; the injected text must come back as that
    // file's cause.
    store.db().exec("CREATE TRIGGER fail BEFORE INSERT ON versions WHEN NEW.original_name = 'bad.txt' "
                    "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto report = import({docs});
    ASSERT_EQ(report.imported.size(), 2u);
    ASSERT_EQ(report.failed.size(), 2u);
    EXPECT_NE(report.failed[0].file.find("bad.txt"), std::string::npos);
    EXPECT_NE(report.failed[0].what.find("injected"), std::string::npos);
    EXPECT_NE(report.failed[1].file.find("link.txt"), std::string::npos);
    EXPECT_EQ(documents(), 2);
    EXPECT_EQ(storedFiles(), 2u);  // none without its row

    // Again: what is in the store stays out, a changed file comes in anew.
    store.db().exec("DROP TRIGGER fail");
    // Of the three readable files only a.txt is now unchanged in the store, so two come in and the
    // count goes from 2 to 4.
    write("b.txt", "beta, changed");
    report = import({docs});
    EXPECT_EQ(report.alreadyThere.size(), 1u);
    EXPECT_EQ(report.imported.size(), 2u);  // bad.txt and the new b.txt
    EXPECT_EQ(documents(), 4);
    cvstore::ImportOptions again;
    again.again = true;
    report = import({docs + "/a.txt"}, again);
    EXPECT_EQ(report.imported.size(), 1u);
    EXPECT_EQ(documents(), 5);
    EXPECT_EQ(storedFiles(), 5u);
    // A missing path named outright throws, unlike the dangling link found inside a directory,
    // which is only noted as failed.
    EXPECT_THROW(import({docs + "/missing.txt"}), cvstore::RefusedError);
}

TEST_F(Import, EachDocumentIsVisibleToOthersAsSoonAsItsTimeToCommitHasCome)
{
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(write("f" + std::to_string(i) + ".txt", "text"));
    // A second connection sees only committed rows, so its count shows what other users would see.
    cvstore::Store other(dir, false, cvstore::Access::ReadOnly);
    std::vector<std::int64_t> seen;
    cvstore::ImportOptions options;
    options.dataset = "MAIN";
    options.author = "A";
    // With a zero interval a commit is due after each document, so the callback for the third file
    // must already find 3 rows.
    options.commitEvery = std::chrono::milliseconds(0);
    cvstore::importFiles(store, options, files, [&](std::size_t done, const std::string&) {
        seen.push_back(other.db().integer("SELECT count(*) FROM profiles"));
        EXPECT_EQ(seen.back(), static_cast<std::int64_t>(done));
    });
    // Guards against a callback that never runs, which would leave the expectations inside it
    // unchecked.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Import, NamesAreCountedAsTheDesktopShowsThemAndKeepTheirBytes)
{
    const std::string u = "\xc3\xbc";  // ü
    std::string umlauts, long80;
    // 36 characters take 72 bytes: a limit of 70 counted in bytes would cut this name, one counted
    // in characters keeps it whole.
    for (int i = 0; i < 36; ++i)
        umlauts += u;
    for (int i = 0; i < 80; ++i)
        long80 += u;
    write(umlauts + ".txt", "umlaut words");
    write(long80 + ".txt", "a long name");
    write("caf\xe9.txt", "not UTF-8 in its name");  // as an old Windows file name arrives
    const auto report = import({docs});
    ASSERT_EQ(report.imported.size(), 3u);
    ASSERT_TRUE(report.failed.empty()) << report.failed[0].what;
    std::set<std::string> names;
    for (const auto& [file, number] : report.imported)
        names.insert(store.profile(number)->name);
    EXPECT_TRUE(names.count(umlauts));
    // substr counts bytes, so 70 characters of two bytes each are the first 140 of 160 bytes.
    EXPECT_TRUE(names.count(long80.substr(0, 70 * u.size())));
    EXPECT_TRUE(names.count("caf\xef\xbf\xbd"));  // shown with a replacement mark
    // The file itself is read by its own bytes.
    for (const auto& [file, number] : report.imported)
        if (file.find("caf\xe9") != std::string::npos) {
            std::ifstream in(store.versions(store.profile(number)->id)[0].path);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "not UTF-8 in its name");
        }
}

TEST_F(Import, TextUpToTheLimitIsWholeAndAFileThatSaysNoSizeIsReadOn)
{
    // 1019 letters plus the five bytes of " tail" meet the limit exactly; "tail" starts at offset
    // 1020. One more byte, as in over.txt, must set cut and lose the final "s".
    const std::string text = std::string(1019, 'y') + " tail";  // 1024 bytes
    EXPECT_FALSE(cvstore::extractText(write("exact.txt", text), 1024).cut);
    EXPECT_EQ(cvstore::extractText(write("exact.txt", text), 1024).text.substr(1020), "tail");
    const auto over = cvstore::extractText(write("over.txt", text + "s"), 1024);
    EXPECT_TRUE(over.cut);
    EXPECT_EQ(over.text.find("tails"), std::string::npos);
    // The kernel's files say they are empty; their text is there all the same.
    EXPECT_NE(cvstore::extractText("/proc/self/status", 4096).text.find("Name"), std::string::npos);
}

TEST_F(Import, TextBeyondTheLimitIsReportedAndNoLimitTakesAll)
{
    const std::string file = write("big.txt", std::string(3000, 'x') + " needle");
    const auto cut = cvstore::extractText(file, 1024);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.text.find("needle"), std::string::npos);
    const auto whole = cvstore::extractText(file, 0);
    EXPECT_FALSE(whole.cut);
    EXPECT_NE(whole.text.find("needle"), std::string::npos);
    cvstore::ImportOptions limited;
    limited.textLimit = 1024;
    EXPECT_EQ(import({file}, limited).textCut, std::vector<std::string>{file});
    cvstore::ImportOptions unlimited;
    // The file was imported just above; without this it would be left out as already there, and
    // textCut would be empty for the wrong reason.
    unlimited.again = true;
    unlimited.textLimit = 0;
    EXPECT_TRUE(import({file}, unlimited).textCut.empty());
}

TEST_F(Import, EachFileTakesTheApplicationOfItsExtensionUnlessOneIsGiven)
{
    store.addApplication({"TEXT", cvrec::OrdinaryClass, "", "editor", "txt"});
    store.addApplication({"VIEW", cvrec::OrdinaryClass, "", "viewer", "pdf"});
    // Covers an extension in capitals, which still matches "txt", and a name without one, which
    // gets an empty application. The comparison also needs the report to keep the order of this
    // list.
    const std::vector<std::string> files = {write("a.txt", "a"), write("b.TXT", "b"), write("c.pdf", "c"),
                                            write("d", "d"), write("e.txt", "e")};
    auto appsOf = [&](const cvstore::ImportReport& report) {
        std::vector<std::string> apps;
        for (const auto& [file, number] : report.imported)
            apps.push_back(store.profile(number)->app);
        return apps;
    };
    EXPECT_EQ(appsOf(import(files)), (std::vector<std::string>{"TEXT", "TEXT", "VIEW", "", "TEXT"}));
    cvstore::ImportOptions given;
    given.app = "VIEW";
    given.again = true;
    EXPECT_EQ(appsOf(import(files, given)), std::vector<std::string>(5, "VIEW"));
}
