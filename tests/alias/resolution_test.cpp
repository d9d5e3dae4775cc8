// Alias objects: resolving alias entries of folder files against their
// lists, bringing every list entry into the folder that shows the list, and
// adding and removing a list's objects.
#include "core/dtmsgs.h"
#include "objects/objmsgs.h"
#include "alias/aliastmp.h"
#include "objects/cvdocum.h"
#include "objects/deskserv.h"
#include "tests/alias/alias_world.h"
#include "tests/objects_kinds/recording_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

cvFolderIcon* NewFolder(std::int32_t number)
{
    return new cvFolderIcon(nullptr, 200 + number, nullptr, "folder", number, POINT{77, 69}, cvDefaultFolderColor);
}

// Owns the folder while the start array is given the bare pointer, so the owner must stay in scope
// for as long as the calls below use the folder.
struct FolderOwner {
    explicit FolderOwner(std::int32_t number) : folder(NewFolder(number)) {}
    std::unique_ptr<cvFolderIcon> folder;
};

// The alias objects a folder shows, as "list:id" in contents order.
std::vector<std::string> Aliases(const cvFolderIcon& folder)
{
    std::vector<std::string> out;
    for (int i = 0; i < folder.GtNumFldrDtls(); ++i) {
        const cvCommonIcon* o = folder.GtDetailIcon(i);
        // An object that belongs to no list appears as "-:0".
        out.push_back(std::string(o->GtAliasListName() ? o->GtAliasListName() : "-") + ":" +
                      std::to_string(o->GtAliasId()));
    }
    return out;
}

// An alias entry of a folder file: the common part of an object of that
// kind bound to the list.
std::unique_ptr<cvCommonIcon> AliasRecord(const char* caption, const char* list, int aliasId)
{
    // The document number here is 0, so a real number in a resolved object can only have come from
    // the list.
    cvDocumentIcon shape(nullptr, 300, nullptr, caption, 0, "", "");
    return std::make_unique<cvCommonIcon>(301, shape, list, aliasId);
}

class AliasResolution : public ::testing::Test {
protected:
    // Each test starts with TEAM.ALS on disk and an empty start array, so no list has been read
    // yet.
    void SetUp() override { aliases.WriteTeamList(); }
    AliasWorld aliases;
    AliasStartArray start;
};

TEST_F(AliasResolution, AliasEntryTakesItsBodyFromTheList)
{
    // Folders name an entry by the positive form of its id in the list file: 2 stands for the
    // entry stored with -2, which is Brief, document 12 in LAW.
    auto record = AliasRecord("My brief", "TEAM.ALS", 2);
    std::unique_ptr<cvCommonIcon> object(cvFolderIcon::ReadAliasIcon(*record, &start));
    ASSERT_NE(object, nullptr);
    auto* doc = dynamic_cast<cvDocumentIcon*>(object.get());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->GtIconText(), "My brief");  // the folder's caption
    EXPECT_STREQ(doc->GtDocDataset(), "LAW");      // the list's document
    EXPECT_EQ(doc->GtDocNum(), 12);
    EXPECT_EQ(doc->GtAliasId(), 2);
    EXPECT_STREQ(doc->GtAliasListName(), "TEAM.ALS");
    EXPECT_EQ(doc->GtIconDisplayMode(), 0x0200);
    // The resolved object has a detail id of its own and does not reuse the one of the record.
    EXPECT_NE(doc->GtDetailId(), record->GtDetailId());

    // A service entry gives a service.
    auto serviceRecord = AliasRecord("Print", "TEAM.ALS", 3);
    std::unique_ptr<cvCommonIcon> service(cvFolderIcon::ReadAliasIcon(*serviceRecord, &start));
    ASSERT_NE(dynamic_cast<cvServiceIcon*>(service.get()), nullptr);
    EXPECT_EQ(static_cast<cvServiceIcon*>(service.get())->GtMenuCommand(), CM_PRINT);
}

TEST_F(AliasResolution, EntriesThatAreGoneAreDropped)
{
    // The list has entries 1 to 3. An unknown id, 0, the negative form used inside the list file,
    // a list that does not exist and a name with a path all give no object.
    for (auto [list, id] : {std::pair{"TEAM.ALS", 7}, {"TEAM.ALS", 0}, {"TEAM.ALS", -1}, {"OTHER.ALS", 1},
                            {"..\\DESK\\TEAM.ALS", 1}}) {
        auto record = AliasRecord("x", list, id);
        EXPECT_EQ(cvFolderIcon::ReadAliasIcon(*record, &start), nullptr) << list << " " << id;
    }
    auto record = AliasRecord("x", "TEAM.ALS", 1);
    // Entry 1 exists, so the null start array is the only reason for the null result.
    EXPECT_EQ(cvFolderIcon::ReadAliasIcon(*record, nullptr), nullptr);
}

TEST_F(AliasResolution, ListIsReadOnceAndTheLastFolderNamingItIsAttached)
{
    FolderOwner first(10), second(11);
    start.AddToFolderAliasList("TEAM.ALS", first.folder.get());
    start.AddToFolderAliasList("TEAM.ALS", second.folder.get());
    ASSERT_NE(start.ReadAliasListItem("TEAM.ALS", 1), nullptr);
    // With the file gone, entry 2 can only come from what the first read kept in memory.
    std::filesystem::remove(aliases.world.drives.hostPath("DESK/TEAM.ALS"));
    EXPECT_NE(start.ReadAliasListItem("TEAM.ALS", 2), nullptr);
    // Both folders named the same list, so it has one item, and the later folder has taken the
    // place of the first.
    EXPECT_EQ(start.getItemsInContainer(), 1);
    EXPECT_EQ(start.FindList("TEAM.ALS")->GtAttachedFolder(), second.folder.get());
}

TEST_F(AliasResolution, AttachedFolderShowsEveryEntryOfItsList)
{
    // The folder saved one alias object (entry 2); entries 1 and 3 were
    // added to the list since. Another folder read before it took entry 1.
    FolderOwner other(12), folder(13);
    start.AddToFolderAliasList("TEAM.ALS", other.folder.get());
    auto taken = AliasRecord("x", "TEAM.ALS", 1);
    other.folder->AddFolderDetail(cvFolderIcon::ReadAliasIcon(*taken, &start));
    // Naming the list again moves the attachment from the other folder to this one, although the
    // other already shows entry 1.
    start.AddToFolderAliasList("TEAM.ALS", folder.folder.get());
    auto saved = AliasRecord("Brief", "TEAM.ALS", 2);
    folder.folder->AddFolderDetail(300, 300, cvFolderIcon::ReadAliasIcon(*saved, &start));

    // Adds entries 1 and 3 to the attached folder without adding 2 a second time. The other folder
    // is no longer attached and keeps its single entry.
    start.UpdateAttachedFolders();
    std::vector<std::string> shown = Aliases(*folder.folder);
    // Sorted because the order in which missing entries are added is not part of this test.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"TEAM.ALS:1", "TEAM.ALS:2", "TEAM.ALS:3"}));
    EXPECT_EQ(Aliases(*other.folder), std::vector<std::string>{"TEAM.ALS:1"});
    // The entry the folder showed kept its place.
    bool found = false;
    for (int i = 0; i < folder.folder->GtNumFldrDtls(); ++i)
        if (folder.folder->GtDetailIcon(i)->GtAliasId() == 2) {
            found = true;
            EXPECT_EQ(folder.folder->GtFolderDetail(i)->x, 300);
        }
    EXPECT_TRUE(found);
}

TEST_F(AliasResolution, FolderThatNamedAListWithoutShowingAnyOfItGetsThemAll)
{
    FolderOwner folder(14);
    start.AddToFolderAliasList("TEAM.ALS", folder.folder.get());
    start.UpdateAttachedFolders();
    EXPECT_EQ(folder.folder->GtNumFldrDtls(), 3);
}

TEST_F(AliasResolution, MissingListFileLeavesTheListEmpty)
{
    FolderOwner folder(15);
    start.AddToFolderAliasList("GONE.ALS", folder.folder.get());
    EXPECT_EQ(start.ReadAliasListItem("GONE.ALS", 1), nullptr);
    // The list was named but could not be read, so the update has nothing to add and must leave
    // the folder empty.
    start.UpdateAttachedFolders();
    EXPECT_EQ(folder.folder->GtNumFldrDtls(), 0);
}

TEST_F(AliasResolution, ContentsListWithAliasEntries)
{
    // A folder file naming entries 2 and 7 of the list; 7 is gone.
    auto write = [](HFILE file, cvCommonIcon& record, int x) {
        // The position comes first, then -1 in the place of the kind, which marks an alias entry;
        // the common record follows in the file.
        const std::int16_t words[3] = {static_cast<std::int16_t>(x), 2, -1};
        _lwrite(file, words, sizeof words);
        record.cvSave(file, 0);
    };
    const HFILE file = _lcreat("C:\\DESK\\CONTENTS.FLD", 0);
    const std::int16_t count = 2;
    _lwrite(file, &count, 2);
    auto kept = AliasRecord("Brief", "TEAM.ALS", 2);
    auto gone = AliasRecord("Gone", "TEAM.ALS", 7);
    write(file, *kept, 10);
    write(file, *gone, 90);
    // The same handle is used for reading, so it has to go back to the count at the start.
    _llseek(file, 0, FILE_BEGIN);
    FolderOwner folder(16);
    int read = 0;
    EXPECT_EQ(folder.folder->cvReadIconDetails(file, read, &start, CV_FILEVERSION), 0);
    _lclose(file);
    // One object was kept out of a stored count of 2. The dropped entry is not an error, as the
    // return value above is 0.
    EXPECT_EQ(read, 1);
    EXPECT_EQ(Aliases(*folder.folder), std::vector<std::string>{"TEAM.ALS:2"});
}

TEST_F(AliasResolution, AddingAndRemovingAListsObjects)
{
    FolderOwner folder(17);
    // An object that is not an alias, to show below that removing a list leaves it alone.
    folder.folder->AddFolderDetail(new cvDocumentIcon(nullptr, 400, nullptr, "own", 5, "TEXT", "MAIN"));
    // Without a window the folder takes the objects itself;
    // ListObjectsGoToTheWindowThatShowsTheFolder covers the other path.
    folder.folder->cvAddAliasIcons("TEAM.ALS", nullptr, 0);
    std::vector<std::string> shown = Aliases(*folder.folder);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"-:0", "TEAM.ALS:1", "TEAM.ALS:2", "TEAM.ALS:3"}));
    for (int i = 0; i < folder.folder->GtNumFldrDtls(); ++i)
        EXPECT_EQ(folder.folder->GtDetailIcon(i)->GtIconDisplayMode(), 0x0200);

    // Given in lower case, so removal must match the list name without regard to case.
    folder.folder->cvRemoveAliasIcons("team.als");
    EXPECT_EQ(Aliases(*folder.folder), std::vector<std::string>{"-:0"});

    // Names that could lead outside the desk-data directory read nothing.
    aliases.world.drives.writeFile("OUT.ALS", aliases.ListBytes());
    // OUT.ALS is a sound list one level above DESK, so only the check of the name keeps its
    // entries out. The next call names a list that does not exist; after both the folder still
    // holds just its own object.
    folder.folder->cvAddAliasIcons("..\\OUT.ALS", nullptr, 0);
    folder.folder->cvAddAliasIcons("NONE.ALS", nullptr, 0);
    EXPECT_EQ(folder.folder->GtNumFldrDtls(), 1);
}

TEST_F(AliasResolution, ListObjectsGoToTheWindowThatShowsTheFolder)
{
    RecordingWindow window;
    FolderOwner folder(18);
    // With a window given, each of the three entries is sent to it as a message and the folder's
    // own contents stay empty.
    folder.folder->cvAddAliasIcons("TEAM.ALS", window.hwnd, 1);
    ASSERT_EQ(window.received.size(), 3u);
    for (const RecordedMessage& m : window.received) {
        EXPECT_EQ(m.msg, static_cast<UINT>(DM_ADDWINDOWDTL));
        EXPECT_EQ(m.wParam, 1u);
        // The receiver of the message becomes the owner of the object, so the test has to delete
        // it.
        std::unique_ptr<cvCommonIcon> object(AddWindowDtlObject(m.lParam));
        EXPECT_GT(object->GtAliasId(), 0);
        EXPECT_STREQ(object->GtAliasListName(), "TEAM.ALS");
    }
    EXPECT_EQ(folder.folder->GtNumFldrDtls(), 0);
}

} // namespace
