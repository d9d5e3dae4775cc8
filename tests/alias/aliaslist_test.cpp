// Alias list files: writing and reading them, damaged files, and the names
// that may name a list.
#include "alias/aliaslst.h"
#include "tests/alias/alias_world.h"
#include "tests/objects_kinds/record_bytes.h"
#include "tests/support/power_cut.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <fstream>
#include <iterator>

namespace {

// The head of a list file: version, time 0, owner "O", manager count.
struct RecordBytesForList {
    // A 16-bit word, low byte first: 401 becomes 91 01 and -1 becomes FF FF, which is how the
    // cases below store negative counts.
    static std::string Word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
    std::string Head(int version, int managers) const
    {
        // The owner is a zero word, a length word of 2 that counts the terminator, and the bytes O
        // and 0. With the version, the time and the manager count the head is 14 bytes long.
        return Word(version) + std::string(4, '\0') + Word(0) + Word(2) + "O" + '\0' + Word(managers);
    }
};

// Turns a text without a buffer into an empty string, since building a std::string from a null
// pointer is undefined.
std::string Name(const cvText& t) { return t.GtTextPtr() != nullptr ? t.GtTextPtr() : ""; }

// Passes any bytes through the reader by way of a real file. Owner, managers and next id are kept
// in members, so a test can look at them after ReadBytes has returned.
class AliasListFile : public ::testing::Test {
protected:
    // Reads bytes as a list file: the result of the whole reader.
    int ReadBytes(const std::string& bytes)
    {
        aliases.world.drives.writeFile("DESK/READ.ALS", bytes);
        const HFILE file = _lopen("C:\\DESK\\READ.ALS", READ);
        EXPECT_NE(file, HFILE_ERROR);
        cvFolderIcon list(nullptr, 80, nullptr, nullptr, -1, POINT{77, 69}, cvDefaultFolderColor);
        const int result = cvReadAliasList(file, &owner, &managers, list, &nextId);
        // Counted while the folder still exists; it is local to this call.
        entries = list.GtNumFldrDtls();
        _lclose(file);
        return result;
    }

    AliasWorld aliases;
    cvText owner;
    cvManagerDetailArray managers;
    std::int32_t nextId = 0;
    int entries = 0;
};

TEST_F(AliasListFile, WrittenAndReadBack)
{
    // Taken before the write, so the time in the file must lie between this moment and the check.
    // Equal values pass, as the clock counts whole seconds.
    const std::time_t before = std::time(nullptr);
    aliases.WriteTeamList();
    const std::string bytes = aliases.ListBytes();
    ASSERT_GE(bytes.size(), 6u);
    // The version word is stored low byte first: 90 01 is 0x0190, which is 400.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8), 400);
    std::uint32_t stamp = 0;
    // Bytes 2 to 5 hold the time, lowest byte first. The cast to unsigned char stops a byte of
    // 0x80 or more from being sign-extended over the higher bits.
    for (int i = 0; i < 4; ++i)
        stamp |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 + i])) << (8 * i);
    EXPECT_GE(static_cast<std::time_t>(stamp), before);
    EXPECT_LE(static_cast<std::time_t>(stamp), std::time(nullptr));

    ASSERT_EQ(ReadBytes(bytes), 0);
    EXPECT_EQ(Name(owner), "OWNER");
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(nextId, -4);
    // The manager without any right is not kept.
    ASSERT_EQ(managers.cvGetTotal(), 2);
    EXPECT_EQ(Name(managers.GtManager(0)->GtName()), "ALICE");
    // ALICE was made from a name alone, which gives the create right but not the modify right.
    EXPECT_TRUE(managers.GtManager(0)->CanCreate());
    EXPECT_FALSE(managers.GtManager(0)->CanModify());
    EXPECT_EQ(Name(managers.GtManager(1)->GtName()), "CAROL");
    EXPECT_TRUE(managers.GtManager(1)->CanDelete());
    EXPECT_EQ(managers.FindManager("BOB"), nullptr);
}

TEST_F(AliasListFile, DamagedFilesFailCleanly)
{
    aliases.WriteTeamList();
    const std::string good = aliases.ListBytes();
    // Every prefix of a sound file is a damaged file.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(ReadBytes(good.substr(0, cut)), -1) << "cut at " << cut;

    RecordBytesForList head;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Byte strings with zeros in them need their length given, or they would end at the first
    // zero. In the owner cases FF FF is a length of -1 and FF 7F is 32767 with two bytes behind
    // it; 30 75 is a contents count of 30000. The literal before "ab" is split because a and b
    // would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"version above 400", head.Head(401, 0)},
        {"negative version", head.Head(-1, 0)},
        {"negative manager count", head.Head(400, -1)},
        {"manager count beyond the file", head.Head(400, 30000)},
        {"owner with a negative length", std::string("\x90\x01\0\0\0\0\0\0\xff\xff", 10)},
        {"owner longer than the file", std::string("\x90\x01\0\0\0\0\0\0\xff\x7f" "ab", 12)},
        {"contents count beyond the file", head.Head(400, 0) + std::string("\x30\x75", 2)},
        {"unknown kind in the contents", head.Head(400, 0) + std::string("\x01\0\x02\0\x02\0\x09\0", 8)},
        {"negative contents count", head.Head(400, 0) + std::string("\xff\xff\xff\xff\xff\xff", 6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), -1) << c.what;
    // The sound file is read last, through the same members, to show that the failed reads do not
    // spoil a later one.
    EXPECT_EQ(ReadBytes(good), 0);
}

TEST_F(AliasListFile, ListOfEveryKindFromAFixture)
{
    std::ifstream in(std::string(PD_FIXTURES_DIR) + "/kinds/team.als", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fixture that cannot be opened gives no bytes, and stops here instead of looking like a
    // reader failure.
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(ReadBytes(bytes), 0);
    EXPECT_EQ(entries, 4);  // a document, a service, an application, a search
    EXPECT_EQ(managers.cvGetTotal(), 2);
    EXPECT_EQ(nextId, -5);
}

TEST_F(AliasListFile, OlderListsAreReadByTheirOwnVersion)
{
    // A version-110 list: its records have no display mode words, whatever
    // the version of the desktop file read last.
    RecordBytes list;
    // After the owner come no managers and one entry, placed at 2, 2, whose third word 0 makes it
    // a document.
    list.i16(110).i32(0).text("OWNER").i16(0).i16(1).i16(2).i16(2).i16(0);
    list.common(110, 0, "Memo");
    // The common part ends with the alias id word, so its last two bytes are overwritten.
    list.bytes.replace(list.bytes.size() - 2, 2, std::string("\xff\xff", 2));  // alias id -1
    // The document's own fields end with its number 11; the -2 after it is the list's next id.
    list.text("TEXT", 9).text("MAIN", 9).i32(11).i32(-2);
    ASSERT_EQ(ReadBytes(list.bytes), 0);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(nextId, -2);
}

TEST(AliasListNames, OnlyPlainListFileNames)
{
    // The extension matches in any case, and a space in the name is accepted.
    for (const char* good : {"TEAM.ALS", "team.als", "a.Als", "LONG NAME.als"})
        EXPECT_TRUE(cvIsAliasListName(good)) << good;
    // A name is refused when it has no stem, another or no extension, a drive, or a separator of
    // either kind.
    for (const char* bad : {"", ".als", "TEAM.TXT", "TEAM", "..\\TEAM.ALS", "C:TEAM.ALS", "C:\\DESK\\TEAM.ALS",
                            "sub/team.als", "USER\\..\\TEAM.ALS"})
        EXPECT_FALSE(cvIsAliasListName(bad)) << bad;
    EXPECT_FALSE(cvIsAliasListName(nullptr));
    // 84 characters with a valid extension, so the length alone is the reason to refuse it.
    EXPECT_FALSE(cvIsAliasListName((std::string(80, 'x') + ".als").c_str()));
}

} // namespace

namespace {

// A list saved over an old one, cut by a power loss at any moment, reads as
// the old list or the new one; a new list is there whole or not at all.
TEST(AliasListSave, EveryCutLeavesTheOldOrTheNewList)
{
    AliasWorld aliases;
    aliases.WriteTeamList();
    const std::string dir = aliases.world.drives.hostPath("DESK");
    // Gives the number of entries, -1 when the file is not there and -2 when it is there but
    // cannot be read, so a half-written list is told apart from one not yet saved.
    const auto entriesOf = [](const char* path) {
        const HFILE file = _lopen(path, READ);
        if (file == HFILE_ERROR)
            return -1;
        cvText owner;
        cvManagerDetailArray managers;
        std::int32_t next = 0;
        cvFolderIcon list(nullptr, 80, nullptr, nullptr, -1, POINT{77, 69}, cvDefaultFolderColor);
        const int r = cvReadAliasList(file, &owner, &managers, list, &next);
        _lclose(file);
        const int entries = list.GtNumFldrDtls();
        list.FlushFolderDetail();
        return r == 0 ? entries : -2;
    };
    ASSERT_EQ(entriesOf("C:\\DESK\\TEAM.ALS"), 3);

    cvFolderIcon list(nullptr, 90, nullptr, nullptr, -1, POINT{77, 69}, cvDefaultFolderColor);
    // Four documents against the three of the old list, so the count alone tells which version was
    // read.
    for (int i = 1; i <= 4; ++i) {
        auto* doc = new cvDocumentIcon(nullptr, 90 + i, nullptr, "Memo", i, "TEXT", "MAIN");
        doc->StAliasId(-i);
        list.AddFolderDetail(2 + 80 * i, 2, doc);
    }
    cvManagerDetailArray managers;
    // Started after the old list is on disk, so that list belongs to the state every cut starts
    // from.
    PowerCutRecorder recorder(dir);
    ASSERT_EQ(cvSaveAliasListFile("TEAM.ALS", cvText("OWNER"), managers, list, -5), 0);
    ASSERT_EQ(cvSaveAliasListFile("CREW.ALS", cvText("OWNER"), managers, list, -5), 0);
    recorder.stop();
    list.FlushFolderDetail();
    EXPECT_EQ(cvSaveAliasListFile("..\\OUT.ALS", cvText("OWNER"), managers, list, -5), -1);

    // Kept because the loop overwrites the directory with each possible state; the last line puts
    // this one back.
    const TreeState saved = PowerCutRecorder::snapshot(dir);
    std::set<std::pair<int, int>> seen;
    for (const TreeState& state : recorder.possibleStates()) {
        PowerCutRecorder::materialize(state, dir);
        const int team = entriesOf("C:\\DESK\\TEAM.ALS"), crew = entriesOf("C:\\DESK\\CREW.ALS");
        // A result of -2 or any other count means that a cut left a mixture of both lists.
        EXPECT_TRUE(team == 3 || team == 4) << team;
        EXPECT_TRUE(crew == -1 || crew == 4) << crew;
        seen.insert({team, crew});
    }
    // Nothing saved and both lists saved must each turn up, or the checks above could have passed
    // without a cut that mattered.
    EXPECT_TRUE(seen.count({3, -1}) && seen.count({4, 4}));
    PowerCutRecorder::materialize(saved, dir);
}

}  // namespace
