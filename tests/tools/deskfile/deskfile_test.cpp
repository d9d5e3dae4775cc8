// The administrators' tool over files the desktop saved.
#include "tests/core_desk/desk_files_world.h"
#include "tests/core_desk/list_files.h"

#include "alias/aliaslst.h"
#include "objects/cvdocum.h"
#include "objects/cvsearch.h"
#include "platform/win/files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
};

// The exit status of a tool stopped by a sanitizer (built with the sanitizer
// preset), apart from every status of its own.
constexpr int sanitizerReport = 86;

// Runs deskfile with the arguments; its standard output and error together.
// A sanitizer's report fails the test; a tool that hangs is stopped (status
// 124).
ToolRun Deskfile(const std::string& args)
{
    const std::string command =
        "ASAN_OPTIONS=exitcode=" + std::to_string(sanitizerReport) + ":detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:exitcode=" +
        std::to_string(sanitizerReport) + " timeout 60 " + std::string(PD_BIN_DIR) + "/deskfile " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    const int status = pclose(pipe);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_NE(exitStatus, sanitizerReport) << args << "\n" << out;
    return {exitStatus, out};
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DeskfileTool : public ::testing::Test {
protected:
    DeskfileTool()
    {
        DeskFilesWorld::Configure(false);
        EXPECT_EQ(cvGlobal::cvSetToDefault(), 0);
        cvFolderIcon* letters = DeskFilesWorld::AddFolder("Letters \"2026\"");
        cvGlobal::MainFolder->AddFolderDetail(
            300, 40, new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "Memo", 4711, "TEXT", "MAIN"));
        DeskFilesWorld::AddFolder("Old", letters);
        EXPECT_EQ(cvDiskIO().cvSaveAll(), 0);
    }
    DeskFilesWorld w;
};

TEST_F(DeskfileTool, DumpShowsWhatWasSaved)
{
    const ToolRun run = Deskfile("dump " + w.DeskUserDir());
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* expected :
         {"\"version\": 400", "\"file\": \"_______1.FLD\"", "\"file\": \"_______2.FLD\"", "\"file\": \"_______3.FLD\"",
          "\"name\": \"Letters \\\"2026\\\"\"", "\"name\": \"Old\"", "\"number\": 4711", "\"dataset\": \"MAIN\"",
          "\"image\": \"DOCICON\"", "\"confirmToExit\": 1", "\"menuOn\": 1", "\"x\": 300", "\"boxWidth\"",
          "\"openStatus\": 1"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    EXPECT_EQ(Deskfile("check " + w.DeskUserDir()).status, 0);
}

TEST_F(DeskfileTool, CheckRejectsATruncatedFolderFile)
{
    const std::string path = w.DeskUserDir() + "/_______2.FLD";
    const std::string whole = Read(path);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5}, whole.size() / 2, whole.size() - 1}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, size);
        const ToolRun run = Deskfile("check " + w.DeskUserDir());
        EXPECT_EQ(run.status, 1) << size << " " << run.out;
        EXPECT_NE(run.out.find("_______2.FLD"), std::string::npos) << size << " " << run.out;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    // And the desktop file's own records are named too.
    const std::string set = w.DeskUserDir() + "/DESKTOP.SET";
    const std::string desktop = Read(set);
    std::ofstream(set, std::ios::binary | std::ios::trunc) << desktop.substr(0, 10);
    const ToolRun run = Deskfile("check " + w.DeskUserDir());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("DESKTOP.SET: format 0 at offset 6"), std::string::npos) << run.out;
}

TEST_F(DeskfileTool, RewriteKeepsEveryRecord)
{
    // The tool finds the pictures among the program's resources, which this
    // test's saves do not: its first rewrite marks them so.
    ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
    const std::vector<std::string> names = DeskFilesWorld::Files(w.DeskUserDir());
    std::map<std::string, std::string> before;
    for (const std::string& name : names)
        before[name] = Read(w.DeskUserDir() + "/" + name);
    ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
    EXPECT_EQ(DeskFilesWorld::Files(w.DeskUserDir()), names);
    for (const std::string& name : names) {
        std::string after = Read(w.DeskUserDir() + "/" + name);
        if (name == "DESKTOP.SET")
            after.replace(2, 4, before[name].substr(2, 4));  // only the time stamp may differ
        EXPECT_EQ(after, before[name]) << name;
    }
}

TEST_F(DeskfileTool, AliasListDump)
{
    cvFolderIcon list(nullptr, 100, nullptr, nullptr, -1, POINT{1, 1}, cvDefaultFolderColor);
    auto* memo = new cvDocumentIcon(nullptr, 101, "DOCICON", "Shared memo", 77, "TEXT", "MAIN");
    memo->StAliasId(-1);
    list.AddFolderDetail(2, 2, memo);
    cvManagerDetailArray managers;
    managers.add(*new cvManagerDetail("CLERK", 1, 1, 0));
    const HFILE f = _lcreat("C:\\DESKDATA\\TEAM.als", 0);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(cvWriteAliasList(f, cvText("BOSS"), managers, list, 2), 0);
    _lclose(f);
    list.FlushFolderDetail();

    const std::string path = w.world.drives.hostPath("DESKDATA/TEAM.als");
    const ToolRun run = Deskfile("alias " + path);
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* expected : {"\"owner\": \"BOSS\"", "\"name\": \"CLERK\"", "\"modify\": 1", "\"delete\": 0",
                                 "\"name\": \"Shared memo\"", "\"aliasId\": -1", "\"nextAliasId\": 2"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;

    const std::string whole = Read(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 1);
    EXPECT_EQ(Deskfile("alias " + path).status, 1);
}

// The tool reads as the desktop does: a folder shows every entry of its
// list, and the rewrite writes them.
TEST_F(DeskfileTool, RewriteAddsNewListEntries)
{
    std::int32_t team = 0, crew = 0;
    SaveFoldersOfGrownLists(team, crew);
    ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
    const auto file = [&](std::int32_t n) { return w.DeskUserDir() + "/" + cvDeskNames::FolderFileName(n) + ".FLD"; };
    EXPECT_EQ(StoredCount(file(team)), 4);
    EXPECT_EQ(StoredCount(file(crew)), 5);
}

// Alias objects whose picture is a resource name of the program are
// written with the from-disk flag 0.
TEST_F(DeskfileTool, AliasPicturesFromResources)
{
    std::int32_t team = 0, crew = 0;
    SaveFoldersOfGrownLists(team, crew);
    WriteDocumentList("TEAM.ALS", 4, "APPLICON");
    const std::string list = w.world.drives.hostPath("DESKDATA/TEAM.ALS");
    std::string bytes = Read(list);
    SetFromDiskFlags(bytes, "APPLICON", 0);
    std::ofstream(list, std::ios::binary | std::ios::trunc) << bytes;
    const std::string file = w.DeskUserDir() + "/" + cvDeskNames::FolderFileName(team) + ".FLD";
    bytes = Read(file);
    SetFromDiskFlags(bytes, "DOCICON", 1);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
    bytes = Read(file);
    EXPECT_EQ(FromDiskFlagAfter(bytes, "DOCICON"), 0);
    EXPECT_EQ(FromDiskFlagAfter(bytes, "APPLICON"), 0);
}

// The menu words as the desktop reads them: a custom menu is never rebuilt,
// and the tool holds no custom array, so it is off.
TEST_F(DeskfileTool, MenuWordsReadAsTheDesktopReadsThem)
{
    const std::string path = w.DeskUserDir() + "/DESKTOP.MNU";
    const struct {
        std::string words, written;
    } cases[] = {{std::string("\1\0\0\0", 4), std::string("\1\0\0\0", 4)},
                 {std::string("\0\0\0\0", 4), std::string("\0\0\0\0", 4)},
                 {std::string("\1\0\1\0", 4), std::string("\0\0\1\0", 4)},
                 {std::string("\1\0", 2), std::string("\1\0\0\0", 4)}};
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.words;
        ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
        EXPECT_EQ(Read(path), c.written) << c.words.size();
    }
}

// After a save cut off with only its temporary set sealed, the tool reads
// that set and its rewrite finishes the replacement.
TEST_F(DeskfileTool, ReadsTheTemporarySetOfACutOffSave)
{
    const std::string dir = w.DeskUserDir() + "/";
    for (const std::string& name : DeskFilesWorld::Files(dir)) {
        const std::string stem = name.substr(0, name.find('.'));
        const std::string ext = name.substr(name.find('.'));
        const std::string to = ext == ".FLD" ? stem + ".TMP" : "DESKTEMP" + ext;
        fs::rename(dir + name, dir + to);
    }
    const ToolRun check = Deskfile("check " + w.DeskUserDir());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(Deskfile("dump " + w.DeskUserDir()).out.find("\"name\": \"Old\""), std::string::npos);
    ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
    EXPECT_EQ(DeskFilesWorld::Files(dir), (std::vector<std::string>{"DESKTOP.MNU", "DESKTOP.SET", "_______1.FLD",
                                                                   "_______2.FLD", "_______3.FLD"}));
}

// The largest folder number is a folder like any other.
TEST_F(DeskfileTool, LargestFolderNumber)
{
    cvGlobal::MainFolder->AddFolderDetail(
        300, 10, new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "Top",
                                  std::numeric_limits<std::int32_t>::max(), POINT{77, 69}, cvDefaultFolderColor));
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    const ToolRun run = Deskfile("check " + w.DeskUserDir());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("4 folder files"), std::string::npos) << run.out;
}

// Criteria are shown as the bytes the record holds, however many.
TEST_F(DeskfileTool, CriteriaShownAsStored)
{
    for (const std::size_t length : {std::size_t{20}, std::size_t{300}}) {
        const std::string criteria(length, 'q');
        auto* search = new cvSearchIcon(nullptr, cvFolderIcon::GtNextDtlId(), "SRCHICON", "Find",
                                        cvFolderIcon::GtNextFolderNum(), POINT{77, 69}, cvDefaultFolderColor, 0,
                                        criteria.c_str(), nullptr);
        cvGlobal::MainFolder->AddFolderDetail(500, 10, search);
        ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
        const ToolRun run = Deskfile("dump " + w.DeskUserDir());
        ASSERT_EQ(run.status, 0) << run.out;
        std::string hex;
        for (std::size_t i = 0; i < length; ++i)
            hex += "71";
        EXPECT_NE(run.out.find("\"criteria\": \"" + hex + "00\""), std::string::npos) << length << run.out;
        cvGlobal::MainFolder->DelFolderDetail(search, 1);
    }
}

// A FIFO in place of a file is refused at once: the desktop file and folder
// files as files that cannot be opened, the rest as missing.
TEST_F(DeskfileTool, FifosAreRefusedWithoutWaiting)
{
    for (const std::string& name : SaveDesktopOfEveryFileKind(w)) {
        const std::string path = w.world.drives.hostPath("DESKDATA/" + name);
        fs::rename(path, path + ".aside");
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        const bool needed = name.find(".SET") != std::string::npos || name.find(".FLD") != std::string::npos;
        const ToolRun run = Deskfile("check " + w.DeskUserDir());
        EXPECT_EQ(run.status, needed ? 1 : 0) << name << "\n" << run.out;
        if (name == "TEAM.ALS") {
            EXPECT_EQ(Deskfile("alias " + path).status, 1);
        }
        fs::remove(path);
        fs::rename(path + ".aside", path);
    }
}

// Links that lead out of the directory under the names a rewrite writes are
// replaced, never written through.
TEST_F(DeskfileTool, RewriteNeverWritesThroughALink)
{
    const std::string outside = w.world.drives.hostPath("OUTSIDE");
    fs::create_directory(outside);
    for (const char* name : {"DESKTEMP.SET", "DESKTEMP.MNU", "_______3.TMP", "DESKCOPY.NEW"})
        fs::create_symlink(outside + "/" + name, w.DeskUserDir() + "/" + name);
    const ToolRun run = Deskfile("rewrite " + w.DeskUserDir());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::is_empty(outside));
    for (const std::string& name : DeskFilesWorld::Files(w.DeskUserDir()))
        EXPECT_FALSE(fs::is_symlink(w.DeskUserDir() + "/" + name)) << name;
    EXPECT_EQ(Deskfile("check " + w.DeskUserDir()).status, 0);
}

// A record with an alias id and an empty list name is kept by rewrites.
TEST_F(DeskfileTool, AliasIdWithoutListNameIsKept)
{
    auto* memo = new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", "Kept", 4712, "TEXT", "MAIN");
    memo->StAliasId(aliasIdMark);
    cvGlobal::MainFolder->AddFolderDetail(400, 40, memo);
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    const std::string file = w.DeskUserDir() + "/_______1.FLD";
    std::string bytes = Read(file);
    ASSERT_TRUE(SetAliasIdWithoutList(bytes));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(Deskfile("rewrite " + w.DeskUserDir()).status, 0);
    EXPECT_NE(Deskfile("dump " + w.DeskUserDir()).out.find("\"name\": \"Kept\""), std::string::npos);
}

TEST_F(DeskfileTool, BadArguments)
{
    EXPECT_EQ(Deskfile("").status, 2);
    EXPECT_EQ(Deskfile("frobnicate " + w.DeskUserDir()).status, 2);
    const ToolRun missing = Deskfile("check /nonexistent/dir");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("no such directory"), std::string::npos);
    EXPECT_EQ(Deskfile("alias /nonexistent.als").status, 1);
}

}  // namespace
