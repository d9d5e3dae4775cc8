/*
 * Checks folder trees stored with one contents file per folder, which is what cvSaveDetails and
 * cvReadDetails do when the file handle is 0. Saving writes .TMP files and reading takes .FLD
 * files, so a test renames them in between or writes the final ones itself through WriteFinal. The
 * location and the user code are global and decide where the files lie.
 */
#include "objects_world.h"

#include "objects/cvdocum.h"

#include <filesystem>
#include <memory>

namespace {

// Folder trees saved into and read from one contents file per folder.
class FolderFilesTest : public ObjectsWorld {
protected:
    void SetUp() override
    {
        ObjectsWorld::SetUp();
        // Kept so that TearDown can put the global values back for tests that run later in the
        // same process.
        savedLocation = cvDiskIO::MainLocation;
        savedUser = cvGlobal::UserCode;
        cvDiskIO::MainLocation.StTextStr("C:\\DESK\\");
        cvGlobal::UserCode.StTextStr("TESTER");
        drives.writeFile("DESK/TESTER/.keep", "");
    }
    void TearDown() override
    {
        folders.clear();
        cvDiskIO::MainLocation = savedLocation;
        cvGlobal::UserCode = savedUser;
        ObjectsWorld::TearDown();
    }

    cvFolderIcon* NewFolder(std::int32_t number)
    {
        folders.push_back(std::make_unique<cvFolderIcon>(nullptr, cvFolderIcon::GtNextDtlId(), "F.ICO", "folder",
                                                         number, POINT{77, 69}, cvDefaultFolderColor));
        return folders.back().get();
    }

    static cvFolderIcon* SubFolder(cvFolderIcon& parent, std::int32_t number, int x)
    {
        auto* sub = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "F.ICO", "sub", number, POINT{77, 69},
                                     cvDefaultFolderColor);
        parent.AddFolderDetail(x, 2, sub);
        return sub;
    }

    // The host path of a folder's contents file with that extension.
    std::string HostFile(std::int32_t number, const char* extension)
    {
        const cvText dos = cvDiskIO::cvGetFolderFile(number, extension);
        std::string host;
        // Turns the DOS path into one that std::filesystem can use.
        PdResolvePath(dos.GtTextPtr(), host);
        return host;
    }

    // Writes folder's own contents list as the final contents file of number.
    void WriteFinal(std::int32_t number, cvFolderIcon& folder)
    {
        const cvText dos = cvDiskIO::cvGetFolderFile(number, ".FLD");
        HFILE file = _lcreat(dos.GtTextPtr(), 0);
        ASSERT_NE(file, HFILE_ERROR);
        // Writes this one list only and does not descend, so each file of a broken tree can be
        // made separately.
        EXPECT_EQ(folder.cvSaveIconDetails(file, 0), 0);
        _lclose(file);
    }

    std::vector<std::unique_ptr<cvFolderIcon>> folders;
    cvText savedLocation, savedUser;
};

TEST_F(FolderFilesTest, EveryFolderGetsItsOwnFile)
{
    cvFolderIcon* root = NewFolder(1);
    cvFolderIcon* a = SubFolder(*root, 2, 2);
    SubFolder(*a, 36, 2);
    a->AddFolderDetail(79, 2, new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "D", "doc", 5, "W", "M"));
    SubFolder(*root, 3, 79)->StIconDisplayMode(cvModeRemoved);
    ASSERT_EQ(root->cvSaveDetails(0, 0), 0);
    for (std::int32_t n : {1, 2, 36})
        EXPECT_TRUE(std::filesystem::exists(HostFile(n, ".TMP"))) << n;
    EXPECT_FALSE(std::filesystem::exists(HostFile(3, ".TMP"))) << "a removed folder is not saved";
    // The name is the folder number in base 36, filled up with underscores to eight characters: 36
    // is 10 in that base, so six underscores go before it.
    EXPECT_EQ(std::filesystem::path(HostFile(36, ".TMP")).filename(), "______10.TMP");

    for (std::int32_t n : {1, 2, 36})
        std::filesystem::rename(HostFile(n, ".TMP"), HostFile(n, ".FLD"));
    // Clears the known folders, as a number met before would be taken for a cycle.
    cvFolderIcon::PdResetFolders();
    cvFolderIcon* back = NewFolder(1);
    ASSERT_EQ(back->cvReadDetails(nullptr, 0), 0);
    ASSERT_EQ(back->GtNumFldrDtls(), 1);
    auto* backA = dynamic_cast<cvFolderIcon*>(back->GtDetailIcon(0));
    ASSERT_NE(backA, nullptr);
    ASSERT_EQ(backA->GtNumFldrDtls(), 2);
    EXPECT_EQ(backA->GtDetailIcon(1)->GtIconType(), cvDocumentType);
    EXPECT_EQ(cvFolderIcon::FolderOnParentNumber(36), 2);
}

TEST_F(FolderFilesTest, CyclesOfFolderNumbersAreRefused)
{
    // 1 holds 2, and 2's file holds 1 again
    {
        cvFolderIcon* one = NewFolder(1);
        SubFolder(*one, 2, 2);
        WriteFinal(1, *one);
        cvFolderIcon* two = NewFolder(2);
        SubFolder(*two, 1, 2);
        WriteFinal(2, *two);
    }
    cvFolderIcon::PdResetFolders();
    // The read goes from file 1 to file 2 and there meets 1 again; without the check it would go
    // round without end.
    EXPECT_EQ(NewFolder(1)->cvReadDetails(nullptr, 0), -1);

    // 2's file holds 2 itself
    {
        cvFolderIcon* two = NewFolder(2);
        SubFolder(*two, 2, 2);
        WriteFinal(2, *two);
    }
    cvFolderIcon::PdResetFolders();
    // File 1 from above is still there and leads to the new file 2, which names itself.
    EXPECT_EQ(NewFolder(1)->cvReadDetails(nullptr, 0), -1);
}

TEST_F(FolderFilesTest, AMissingContentsFileFails)
{
    cvFolderIcon* one = NewFolder(1);
    SubFolder(*one, 2, 2);
    WriteFinal(1, *one);
    cvFolderIcon::PdResetFolders();
    EXPECT_EQ(NewFolder(1)->cvReadDetails(nullptr, 0), -1) << "no file for folder 2";
    // Here the missing file is that of the starting folder itself.
    EXPECT_EQ(NewFolder(9)->cvReadDetails(nullptr, 0), -1);
}

} // namespace
