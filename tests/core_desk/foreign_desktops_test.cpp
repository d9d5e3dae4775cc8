// Desktops that the desktop did not write itself, read with cvReadAll: lists
// changed by others, hostile files, records at the edges of their ranges.
#include "tests/core_desk/desk_files_world.h"
#include "tests/core_desk/list_files.h"

#include "core/cvdiskio.h"
#include "core/menuitem.h"
#include "objects/cvdocum.h"
#include "objects/kindfactory.h"
#include "platform/win/dosdrives_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ForeignDesktops : public ::testing::Test {
protected:
    ForeignDesktops() { DeskFilesWorld::Configure(false); }

    int ReadAgain()
    {
        DeskFilesWorld::ResetDesktop();
        return cvDiskIO().cvReadAll(0);
    }
    // The sub-folder of the main folder numbered number, or null.
    static cvFolderIcon* Folder(std::int32_t number)
    {
        for (int i = 0; i < cvGlobal::MainFolder->GtNumFldrDtls(); ++i)
            if (auto* f = dynamic_cast<cvFolderIcon*>(cvGlobal::MainFolder->GtDetailIcon(i));
                f != nullptr && f->GtFolderNum() == number)
                return f;
        return nullptr;
    }
    std::string FolderFile(std::int32_t number) const
    {
        return w.DeskUserDir() + "/" + cvDeskNames::FolderFileName(number) + ".FLD";
    }

    DeskFilesWorld w;
};

// Entries added to a list after a folder showing it was saved come into the
// folder when it is read, and the entries it showed keep their places; the
// next save writes them all.
TEST_F(ForeignDesktops, FolderShowsEntriesAddedToItsList)
{
    std::int32_t team = 0, crew = 0;
    SaveFoldersOfGrownLists(team, crew);
    ASSERT_EQ(ReadAgain(), 0);
    ASSERT_TRUE(w.TakeCaptions().empty());
    ASSERT_NE(Folder(team), nullptr);
    std::vector<std::string> titles;
    for (int i = 0; i < Folder(team)->GtNumFldrDtls(); ++i) {
        titles.emplace_back(Folder(team)->GtDetailIcon(i)->GtIconText());
        if (titles.back() == "Entry 1") {
            EXPECT_EQ(Folder(team)->GtFolderDetail(i)->x, 300);
        }
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Entry 1", "Entry 2", "Entry 3", "Entry 4"}));
    EXPECT_EQ(Folder(crew)->GtNumFldrDtls(), 5);
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    EXPECT_EQ(StoredCount(FolderFile(team)), 4);
    EXPECT_EQ(StoredCount(FolderFile(crew)), 5);

    // Entries whose list lost them, or whose list is gone, are dropped.
    WriteDocumentList("TEAM.ALS", 1);
    fs::remove(w.world.drives.hostPath("DESKDATA/CREW.ALS"));
    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(DeskFilesWorld::Shape(Folder(team)), "Entry 1");
    EXPECT_EQ(Folder(crew)->GtNumFldrDtls(), 0);
}

// An alias object keeps its list entry's from-disk flag when its picture is
// not a file: written back as 0 when the entry says 0.
TEST_F(ForeignDesktops, AliasPictureKeepsItsSource)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    WriteDocumentList("TEAM.ALS", 2, "APPLICON");
    const std::string list = w.world.drives.hostPath("DESKDATA/TEAM.ALS");
    std::string bytes = Read(list);
    SetFromDiskFlags(bytes, "APPLICON", 0);
    std::ofstream(list, std::ios::binary | std::ios::trunc) << bytes;
    cvFolderIcon* team = DeskFilesWorld::AddFolder("Team");
    team->StAliasName("TEAM.ALS");
    team->cvAddAliasIcons("TEAM.ALS", nullptr, 0);
    const std::int32_t number = team->GtFolderNum();
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    ASSERT_EQ(FromDiskFlagAfter(Read(FolderFile(number)), "APPLICON"), 0);

    ASSERT_EQ(ReadAgain(), 0);
    ASSERT_EQ(Folder(number)->GtNumFldrDtls(), 2);
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    EXPECT_EQ(FromDiskFlagAfter(Read(FolderFile(number)), "APPLICON"), 0);
}

// The menu words as the desktop reads them: with the custom-menu flag set
// the array is kept, and fewer than 3 items switch the menu off.
TEST_F(ForeignDesktops, MenuWordsAndTheArray)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    const struct {
        char on, custom;
        int items;
        int menuOn;
    } cases[] = {{1, 1, 0, 0}, {1, 1, 2, 0}, {1, 1, 3, 1}, {0, 1, 3, 0}, {0, 0, 3, 0}};
    for (const auto& c : cases) {
        std::ofstream(w.DeskUserDir() + "/DESKTOP.MNU", std::ios::binary | std::ios::trunc)
            << std::string{c.on, 0, c.custom, 0};
        DeskFilesWorld::ResetDesktop();
        auto& array = cvGlobalMenu::menuarray;
        if (c.items >= 1)
            array.add(*new cvMenuPopup(1, 0));
        if (c.items >= 3)
            array.add(*new cvMenuChoice(2, 1126));
        if (c.items >= 2)
            array.add(*new cvMenuItem(static_cast<std::int16_t>(c.items)));
        ASSERT_EQ(cvDiskIO().cvReadAll(0), 0);
        EXPECT_EQ(cvGlobal::menuison, c.menuOn) << int(c.on) << int(c.custom) << c.items;
        EXPECT_EQ(cvGlobal::custommenu, c.custom);
    }
}

// A folder with the largest number reads, keeps its number, and new
// folders still get numbers of their own.
TEST_F(ForeignDesktops, LargestFolderNumber)
{
    constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    DeskFilesWorld::AddFolder("Two");
    cvGlobal::MainFolder->AddFolderDetail(
        300, 10, new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "Top", largest, POINT{77, 69},
                                  cvDefaultFolderColor));
    DeskFilesWorld::AddFolder("In top", Folder(largest));
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);

    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_TRUE(w.TakeCaptions().empty());
    ASSERT_EQ(DeskFilesWorld::Shape(), "Two,Top[In top]");
    ASSERT_NE(Folder(largest), nullptr);
    std::set<std::int32_t> numbers;
    for (const cvFolderIcon* f : cvFolderTree(*cvGlobal::MainFolder, true))
        numbers.insert(f->GtFolderNum());
    ASSERT_EQ(numbers.size(), 4u);
    for (const char* title : {"New 1", "New 2"})
        EXPECT_TRUE(numbers.insert(DeskFilesWorld::AddFolder(title)->GtFolderNum()).second) << title;
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    ASSERT_EQ(ReadAgain(), 0);
    EXPECT_EQ(DeskFilesWorld::Shape(), "Two,New 1,New 2,Top[In top]");
}

// A FIFO in place of any file the desktop reads is refused at once, as a
// file that cannot be opened; the desktop still starts.
TEST_F(ForeignDesktops, FifosAreRefusedWithoutWaiting)
{
    for (const std::string& name : SaveDesktopOfEveryFileKind(w)) {
        const std::string path = w.world.drives.hostPath("DESKDATA/" + name);
        fs::rename(path, path + ".aside");
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);  // a reader that waits on the FIFO fails the test instead of hanging it
            _exit(ReadAgain() == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " " << status;
        fs::remove(path);
        fs::rename(path + ".aside", path);
    }
}

// Links put in place of any file of the set, or of a temporary file, are
// replaced or removed by a save, never written through: the files they lead
// to stay as they were.
TEST_F(ForeignDesktops, SaveNeverWritesThroughALink)
{
    const std::string outside = w.world.drives.hostPath("OUTSIDE");
    fs::create_directory(outside);
    for (const char* name : {"_______2.FLD", "DESKTOP.MNU", "DESKTOP.SET", "DESKTEMP.SET", "DESKTEMP.MNU",
                             "_______2.TMP", "DESKCOPY.NEW", "_______9.FLD", "_______9.TMP"}) {
        DeskFilesWorld::ResetDesktop();
        ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
        DeskFilesWorld::AddFolder("Letters");
        ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
        // The link leads to what the name held, so that the desktop reads.
        const std::string link = w.DeskUserDir() + "/" + name;
        const std::string held = fs::exists(link) ? Read(link) : "precious";
        fs::remove(link);
        std::ofstream(outside + "/kept", std::ios::binary | std::ios::trunc) << held;
        fs::create_symlink(outside + "/kept", link);
        // And a link that leads nowhere under the name the new folder's file gets.
        fs::create_symlink(outside + "/nowhere", w.DeskUserDir() + "/_______3.FLD");
        ASSERT_EQ(ReadAgain(), 0) << name;
        ASSERT_EQ(DeskFilesWorld::Shape(), "Letters") << name;
        ASSERT_EQ(DeskFilesWorld::AddFolder("New")->GtFolderNum(), 3);
        ASSERT_EQ(cvDiskIO().cvSaveAll(), 0) << name;
        EXPECT_EQ(Read(outside + "/kept"), held) << name;
        EXPECT_FALSE(fs::exists(outside + "/nowhere")) << name;
        EXPECT_FALSE(fs::is_symlink(link)) << name;
        EXPECT_FALSE(fs::is_symlink(w.DeskUserDir() + "/_______3.FLD")) << name;
        ASSERT_EQ(ReadAgain(), 0) << name;
        EXPECT_EQ(DeskFilesWorld::Shape(), "Letters,New") << name;
        EXPECT_TRUE(w.TakeCaptions().empty()) << name;
    }
}

// A record that is no alias entry but carries an alias id and an empty list
// name reads, and is written back as it was read, so it never vanishes.
TEST_F(ForeignDesktops, AliasIdWithoutListNameIsKept)
{
    for (const bool storedZero : {false, true}) {
        DeskFilesWorld::ResetDesktop();
        ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
        cvFolderIcon* letters = DeskFilesWorld::AddFolder("Letters");
        auto* memo = new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "Memo", 4711, "TEXT", "MAIN");
        memo->StAliasId(aliasIdMark);
        letters->AddFolderDetail(2, 2, memo);
        ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
        // As another program wrote it: alias id 5 and an empty list name in
        // a document entry.
        const std::string file = FolderFile(letters->GtFolderNum());
        std::string bytes = Read(file);
        ASSERT_TRUE(SetAliasIdWithoutList(bytes, storedZero));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(ReadAgain(), 0) << round;
            EXPECT_TRUE(w.TakeCaptions().empty()) << round;
            EXPECT_EQ(DeskFilesWorld::Shape(), "Letters[Memo]") << storedZero << round;
            ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
            EXPECT_EQ(Read(file), bytes) << storedZero << round;
        }
    }
}

// A save reads each directory a few times, not once per folder file.
TEST_F(ForeignDesktops, SaveReadsDirectoriesAFewTimes)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    for (int i = 0; i < 60; ++i)
        DeskFilesWorld::AddFolder("F");
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    const unsigned long before = pdwin::directoriesListed();
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    EXPECT_LT(pdwin::directoriesListed() - before, 30u) << pdwin::directoriesListed() - before;
}

}  // namespace
