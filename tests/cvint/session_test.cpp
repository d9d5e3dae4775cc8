// Loading, identity, the session's data, datasets, records, criteria, scope.
#include "tests/cvint/dms_fixture.h"

#include "cvint/records.h"
#include "platform/win/dosdrives.h"

#include <cstring>
#include <fstream>

namespace {

// Sends a request and returns the answer, which comes back in the same buffer. The request and its
// terminator must fit in size. The 'x' fill leaves no zero byte lying about, so the end of the
// answer is one that was really written.
std::string getData(CVDOC doc, const std::string& request, std::int16_t size = 128)
{
    std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
    std::memcpy(buffer.data(), request.c_str(), request.size() + 1);
    EXPECT_EQ(CVGETDATA(doc, buffer.data(), size), CV_OK) << request;
    return std::string(buffer.data());
}

}  // namespace

TEST_P(DmsTest, LoadsOnlyForEnrolledLoginsAndUnloads)
{
    EXPECT_EQ(CVNOTLOADED(), 0);
    // A refused login does not leave the session loaded before it in place: from here on calls
    // answer CV_NOTLOADED until a load succeeds.
    EXPECT_EQ(loadAs("mallory"), CV_NOTENROLLED);
    EXPECT_NE(CVNOTLOADED(), 0);
    CVDOC doc = 0;
    EXPECT_EQ(CVWORKLIST(&doc), CV_NOTLOADED);
    EXPECT_EQ(loadAs("bob"), CV_OK);
    EXPECT_EQ(getData(0, "%U"), "BOB");
    EXPECT_EQ(getData(0, "%N"), "BOB");  // no full name: the code
    EXPECT_EQ(CVEXITCORVANE(), CV_OK);
    EXPECT_NE(CVNOTLOADED(), 0);
}

TEST_P(DmsTest, BadCommandTextsDoNotLoad)
{
    // The fixture's session is ended first, so that CVNOTLOADED below tells about these commands
    // alone.
    CVEXITCORVANE();
    // In turn: a store that is not there, an unknown key, an unclosed quotation mark, a key
    // without a value, a text of 300 characters, and a dataset missing from a good store.
    for (const std::string& command :
         {std::string("store=") + storeDir + "/missing", std::string("colour=red"), std::string("store=\"/tmp"),
          std::string("store"), std::string(300, 'a'), "store=" + storeDir + " dataset=NOSUCH"}) {
        const CVRESULT r = CVLOADCORVANE(command.c_str());
        EXPECT_LT(r, 0) << command;
        EXPECT_NE(CVNOTLOADED(), 0) << command;
    }
}

TEST_P(DmsTest, DefaultStoreIsMadeOnDriveCForTheCurrentLogin)
{
    CVEXITCORVANE();
    PdSetDmsLogin("");
    installStrings(drives.root('C') + "/CORVANE");
    ASSERT_EQ(CVLOADCORVANE(nullptr), CV_OK);
    EXPECT_TRUE(std::ifstream(drives.root('C') + "/CORVANE/corvane.db").good());
    EXPECT_EQ(getData(0, "%D"), "MAIN");
    std::vector<char> user(cvrec_user::Size, 0);
    const std::string code = getData(0, "%U");
    // The key goes at the start of the record without its terminator, which the zeroed buffer
    // supplies. The call then overwrites the buffer with the record found.
    std::memcpy(user.data(), code.c_str(), code.size());
    ASSERT_EQ(CVGETRECORD(CV_REC_USER, 1, CV_OP_KEYED, user.data(), cvrec_user::Size), CV_OK);
    // The login that caused the store to be made is entered in it as a manager.
    EXPECT_EQ(std::string(user.data() + cvrec_user::Manager, 2), cvrec::ManagerMark);
    EXPECT_STREQ(user.data() + cvrec_user::Access, "STAF");
    // A second load of the same default store finds it and adds nothing.
    CVEXITCORVANE();
    ASSERT_EQ(CVLOADCORVANE(""), CV_OK);
    std::vector<char> app(cvrec_app::Size);
    int apps = 0;
    // The first call starts with CV_OP_FIRST and the later ones go on with CV_OP_NEXT, until a
    // result other than 0 ends the walk.
    for (std::int16_t op = CV_OP_FIRST; CVGETRECORD(CV_REC_APP, 1, op, app.data(), cvrec_app::Size) == 0;
         op = CV_OP_NEXT)
        ++apps;
    // Had the second load entered the store's first records again, more than two would be counted
    // here.
    EXPECT_EQ(apps, 2);
}

TEST_P(DmsTest, GetDataAnswersEveryRequestWithinTheBuffer)
{
    const CVDOC doc = addDocument("Quarterly figures", "numbers");
    EXPECT_EQ(getData(0, "%D"), "MAIN");
    EXPECT_EQ(getData(0, "%U", 9), "ALICE");
    EXPECT_EQ(getData(doc, "%M"), "Quarterly figures");
    EXPECT_EQ(getData(doc, "%L"), "TEXT");
    EXPECT_EQ(getData(0, "%N", 49), "Alice Example");
    EXPECT_EQ(getData(0, "%T", 49), "Dataset MAIN");
    PdMapDrive(26, "/");  // Z: is the host root, as by default
    const std::string strings = getData(0, "%Ocorvane.ctx");
    std::string stringsHost;  // a DOS path, of a file that is there
    ASSERT_EQ(PdResolvePath(strings.c_str(), stringsHost), 0) << strings;
    EXPECT_TRUE(std::ifstream(stringsHost).good()) << strings;
    // The last 12 characters are the backslash and the 11 of "corvane.ctx".
    EXPECT_EQ(strings.substr(strings.size() - 12), "\\corvane.ctx");
    EXPECT_EQ(getData(doc, "%M", 6), "Quart");  // cut to size - 1

    char buffer[16] = "%M";
    EXPECT_EQ(CVGETDATA(99999, buffer, sizeof buffer), CV_NOTFOUND);
    // A failed lookup empties the buffer, so the request is not mistaken for an answer.
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "%Z");
    EXPECT_EQ(CVGETDATA(0, buffer, sizeof buffer), CV_STOREFAILED);
    // %O gives the path of a known file only; other names are refused.
    std::strcpy(buffer, "%Opasswd");
    EXPECT_EQ(CVGETDATA(0, buffer, sizeof buffer), CV_STOREFAILED);
    EXPECT_EQ(CVGETDATA(0, nullptr, 10), CV_STOREFAILED);
    // A request without a terminator inside the buffer is not read past it.
    char unterminated[2] = {'%', 'D'};
    // Two bytes leave room for one character and the terminator, so "MAIN" comes back as "M".
    EXPECT_EQ(CVGETDATA(0, unterminated, 2), CV_OK);
    EXPECT_EQ(unterminated[0], 'M');
    EXPECT_EQ(unterminated[1], 0);
}

TEST_P(DmsTest, ChangeDatasetByNameByChoiceAndAllDatasets)
{
    // The name is found whatever its case, and %D answers with the store's spelling.
    EXPECT_EQ(CVCHANGEDATASET("other"), CV_OK);
    EXPECT_EQ(getData(0, "%D"), "OTHER");
    EXPECT_EQ(CVCHANGEDATASET("NOSUCH"), CV_NODATASET);
    // A name that is too long is refused as unknown and not cut to one that might exist.
    EXPECT_EQ(CVCHANGEDATASET("ABCDEFGHIJKLMNOP"), CV_NODATASET);
    EXPECT_EQ(CVCHANGEDATASET("***"), CV_OK);
    EXPECT_EQ(getData(0, "%D"), "***");
    EXPECT_EQ(getData(0, "%T"), "All datasets");
    answer("datasets", [](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 3u);  // "***", MAIN, OTHER
        // Rows count from 0 and "***" is the first, so 1 is MAIN.
        d.selected = {1};
        d.answer = "ok";
    });
    EXPECT_EQ(CVCHANGEDATASET(""), CV_OK);
    EXPECT_EQ(getData(0, "%D"), "MAIN");
    answer("datasets", [](PdDmsDialog& d) { d.answer = "cancel"; });
    EXPECT_EQ(CVCHANGEDATASET(""), CV_CANCELLED);
    // A cancelled choice leaves the current dataset as it was.
    EXPECT_EQ(getData(0, "%D"), "MAIN");
}

TEST_P(DmsTest, NamesCrossInTheDesktopsCodePageAndAreCountedThere)
{
    const CVDOC mixed = addDocument("Caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5", "x");  // "Café € 日"
    // In the Windows-1252 code page é is E9 and € is 80. The last character has no place there and
    // becomes a question mark.
    EXPECT_EQ(getData(mixed, "%M"), "Caf\xe9 \x80 ?");
    std::string umlauts;
    for (int i = 0; i < 70; ++i)
        umlauts += "\xc3\xbc";
    const CVDOC full = addDocument(umlauts, "y");  // 140 bytes of UTF-8, 70 characters
    // The size of 71 is exactly 70 characters and the terminator. Counting the UTF-8 bytes instead
    // would cut the name to 35 characters.
    EXPECT_EQ(getData(full, "%M", 71), std::string(70, '\xfc'));
}

TEST_P(DmsTest, RecordsComeInTheirLayouts)
{
    // The buffer is larger than the largest record read here, which takes 505 bytes.
    std::vector<char> r(600, 0);
    std::vector<std::string> names;
    for (std::int16_t op = CV_OP_FIRST; CVGETRECORD(CV_REC_DATASET, 1, op, r.data(), 96) == 0; op = CV_OP_NEXT)
        names.emplace_back(r.data() + cvrec_dataset::Name);
    EXPECT_EQ(names, (std::vector<std::string>{"MAIN", "OTHER"}));

    std::memset(r.data(), 0, r.size());
    std::strcpy(r.data(), "admin");
    ASSERT_EQ(CVGETRECORD(CV_REC_USER, 1, CV_OP_KEYED, r.data(), 252), CV_OK);
    EXPECT_STREQ(r.data(), "ADMIN");
    // Offsets and sizes are written as numbers from here on, so the test notices when a constant
    // in the header moves a field.
    EXPECT_STREQ(r.data() + 51, "MGMT");
    EXPECT_EQ(std::string(r.data() + 66, 2), cvrec::ManagerMark);
    std::strcpy(r.data(), "ALICE");
    ASSERT_EQ(CVGETRECORD(CV_REC_USER, 1, CV_OP_KEYED, r.data(), 252), CV_OK);
    // For a user who is no manager the field holds two blanks, not zero bytes.
    EXPECT_EQ(std::string(r.data() + 66, 2), "  ");

    std::memset(r.data(), 0, r.size());
    std::strcpy(r.data(), "LIST");
    ASSERT_EQ(CVGETRECORD(CV_REC_APP, 1, CV_OP_KEYED, r.data(), 505), CV_OK);
    EXPECT_EQ(std::string(r.data() + 372, 2), cvrec::MarkListClass);

    std::vector<std::pair<std::string, std::string>> groups;
    for (std::int16_t op = CV_OP_FIRST; CVGETRECORD(CV_REC_GROUP, 1, op, r.data(), 101) == 0; op = CV_OP_NEXT)
        groups.emplace_back(r.data(), r.data() + 5);
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::string>>{{"MGMT", "Management"}, {"STAF", "Staff"}}));

    std::strcpy(r.data(), "NOBODY");
    EXPECT_EQ(CVGETRECORD(CV_REC_USER, 1, CV_OP_KEYED, r.data(), 252), CV_NOTFOUND);
    // The record takes 252 bytes; one byte less is refused outright and not filled in part.
    EXPECT_EQ(CVGETRECORD(CV_REC_USER, 1, CV_OP_FIRST, r.data(), 251), CV_STOREFAILED);  // too small
    EXPECT_EQ(CVGETRECORD(5, 1, CV_OP_FIRST, r.data(), 300), CV_STOREFAILED);            // unknown kind
    EXPECT_EQ(CVGETRECORD(CV_REC_USER, 1, 9, r.data(), 252), CV_STOREFAILED);             // unknown operation
}

TEST_P(DmsTest, CriteriaAndScopeAreKeptAndChecked)
{
    char qbe[CV_QBE_SIZE] = {}, comment[CV_QBECOMMENT_SIZE] = {}, full[CV_FULLTEXT_SIZE];
    std::strcpy(qbe + cvqbe::Name, "Annual rep*");
    std::strcpy(qbe + cvqbe::Keywords, "budget");
    std::strcpy(comment, "draft");
    ASSERT_EQ(CVSETQBE(qbe, comment), CV_OK);
    char back[CV_QBE_SIZE], backComment[CV_QBECOMMENT_SIZE];
    ASSERT_EQ(CVGETQBE(back, backComment), CV_OK);
    // The whole block is compared, so the bytes behind each field's text must come back unchanged
    // too.
    EXPECT_EQ(std::memcmp(back, qbe, sizeof qbe), 0);
    EXPECT_STREQ(backComment, "draft");
    ASSERT_EQ(CVQBETOFULLTEXT(full), CV_OK);
    // The fields that are filled in are joined by single blanks, and the comment comes last.
    EXPECT_STREQ(full, "Annual rep* budget draft");

    std::strcpy(qbe + cvqbe::CreatedFrom, "2026-13-01");  // no such month
    EXPECT_EQ(CVSETQBE(qbe, comment), CV_STOREFAILED);
    char empty[CV_QBE_SIZE] = {}, emptyComment[CV_QBECOMMENT_SIZE] = {};
    ASSERT_EQ(CVSETQBE(empty, emptyComment), CV_OK);
    EXPECT_NE(CVQBETOFULLTEXT(full), 0);  // nothing to render

    ASSERT_EQ(CVSETFULLTEXT("\"exact phrase\" word"), CV_OK);
    ASSERT_EQ(CVGETFULLTEXT(full), CV_OK);
    EXPECT_STREQ(full, "\"exact phrase\" word");
    // This is one character too many, since a buffer of CV_FULLTEXT_SIZE must also hold the
    // terminator.
    std::string tooLong(CV_FULLTEXT_SIZE, 'w');
    EXPECT_EQ(CVSETFULLTEXT(tooLong.c_str()), CV_STOREFAILED);

    cvscope_t scope{};
    scope.mode = CV_SCOPE_LISTED;
    // Only the five letters are copied; the zeros from scope{} fill the rest of the name.
    std::memcpy(scope.datasets[0], "OTHER", 5);
    ASSERT_EQ(CVSETSEARCHSCOPE(0, &scope), CV_OK);
    cvscope_t got{};
    ASSERT_EQ(CVGETSEARCHSCOPE(&got), CV_OK);
    EXPECT_EQ(std::memcmp(&got, &scope, sizeof scope), 0);
    scope.mode = 7;
    // The refused mode must not disturb the scope in force: the dialog below still opens with
    // OTHER selected.
    EXPECT_EQ(CVSETSEARCHSCOPE(0, &scope), CV_STOREFAILED);
    answer("scope", [](PdDmsDialog& d) {
        ASSERT_EQ(d.rows.size(), 3u);
        EXPECT_EQ(d.selected, std::vector<int>{2});  // OTHER, from the scope set above
        d.selected = {1, 2};
        d.answer = "ok";
    });
    // Flag 1 asks the user through the dialog, so no scope is passed.
    ASSERT_EQ(CVSETSEARCHSCOPE(1, nullptr), CV_OK);
    ASSERT_EQ(CVGETSEARCHSCOPE(&got), CV_OK);
    EXPECT_EQ(got.mode, CV_SCOPE_LISTED);
    // A name may fill its 8 bytes without a terminator. The copy is therefore limited to 8, and
    // c_str() then ends it at the first zero.
    EXPECT_STREQ(std::string(got.datasets[0], 8).c_str(), "MAIN");
    EXPECT_STREQ(std::string(got.datasets[1], 8).c_str(), "OTHER");
}

TEST_P(DmsTest, ValidOptionAnswersBusyWhileInsideACall)
{
    std::int16_t ok = 0;
    EXPECT_EQ(CVVALIDOPTION(145, &ok), CV_OK);
    EXPECT_EQ(ok, 1);
    CVRESULT inside = 0;
    // The handler runs while CVWORKLIST is still waiting for its dialog, so the call in it is made
    // from inside another. Its result is kept and checked after the dialog is done.
    answer("worklist", [&](PdDmsDialog& d) {
        std::int16_t dummy = 0;
        inside = CVVALIDOPTION(145, &dummy);  // the desktop asks from its message loop
        d.answer = "close";
    });
    CVDOC doc = 0;
    EXPECT_EQ(CVWORKLIST(&doc), CV_OK);
    EXPECT_EQ(inside, CV_BUSY);
    // The busy state ends with the call that caused it.
    EXPECT_EQ(CVVALIDOPTION(145, &ok), CV_OK);
    EXPECT_EQ(CVDONTCHECKAPP(), 0);
    EXPECT_EQ(CVDONTDISABLE(), 0);
}
