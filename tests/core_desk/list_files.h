// Alias lists for tests of whole desktops: list files written with the list
// writer into the desk-data directory C:\DESKDATA of DeskFilesWorld.
#pragma once

#include "alias/aliaslst.h"
#include "core/cvdiskio.h"
#include "tests/core_desk/desk_files_world.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "platform/win/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Writes list file name holding documents titled "Entry 1" .. "Entry n"
// with ids -1 .. -n and the picture image.
inline void WriteDocumentList(const std::string& name, int entries, const char* image = "DOCICON")
{
    cvFolderIcon list(nullptr, 90, nullptr, nullptr, -1, POINT{77, 69}, cvDefaultFolderColor);
    for (int i = 1; i <= entries; ++i) {
        const std::string title = "Entry " + std::to_string(i);
        auto* doc = new cvDocumentIcon(nullptr, 90 + i, image, title.c_str(), 10 + i, "TEXT", "MAIN");
        doc->StAliasId(-i);
        list.AddFolderDetail(2 + 80 * (i - 1), 2, doc);
    }
    cvManagerDetailArray managers;
    const HFILE file = _lcreat(("C:\\DESKDATA\\" + name).c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(cvWriteAliasList(file, cvText("OWNER"), managers, list, -(entries + 1)), 0);
    _lclose(file);
    list.FlushFolderDetail();
}

// The number of entries a contents file says it holds, -1 when unreadable.
inline int StoredCount(const std::string& hostPath)
{
    FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (f == nullptr)
        return -1;
    unsigned char b[2] = {};
    const bool read = std::fread(b, 1, 2, f) == 2;
    std::fclose(f);
    return read ? static_cast<std::int16_t>(b[0] | (b[1] << 8)) : -1;
}

// The from-disk word of the picture record named image in bytes, -1 when
// the name is not there.
inline int FromDiskFlagAfter(const std::string& bytes, const std::string& image)
{
    const std::size_t at = bytes.find(image + '\0');
    if (at == std::string::npos || at + image.size() + 3 > bytes.size())
        return -1;
    const std::size_t flag = at + image.size() + 1;
    return static_cast<unsigned char>(bytes[flag]) | (static_cast<unsigned char>(bytes[flag + 1]) << 8);
}

// Sets every from-disk word of the picture records named image in bytes.
inline void SetFromDiskFlags(std::string& bytes, const std::string& image, int flag)
{
    for (std::size_t at = bytes.find(image + '\0'); at != std::string::npos; at = bytes.find(image + '\0', at + 1)) {
        bytes[at + image.size() + 1] = static_cast<char>(flag & 0xFF);
        bytes[at + image.size() + 2] = static_cast<char>(flag >> 8);
    }
}

// A saved desktop of two folders showing the lists TEAM.ALS (saved with 2
// entries) and CREW.ALS (3 entries), whose lists have since grown to 4 and
// 5 entries. Entry 1 of TEAM.ALS is at x 300. The folders' numbers go to
// team and crew.
inline void SaveFoldersOfGrownLists(std::int32_t& team, std::int32_t& crew)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    WriteDocumentList("TEAM.ALS", 2);
    WriteDocumentList("CREW.ALS", 3);
    cvFolderIcon* teamFolder = nullptr;
    for (const char* list : {"TEAM.ALS", "CREW.ALS"}) {
        cvFolderIcon* folder = DeskFilesWorld::AddFolder(list);
        folder->StAliasName(list);
        folder->cvAddAliasIcons(list, nullptr, 0);
        (teamFolder == nullptr ? team : crew) = folder->GtFolderNum();
        if (teamFolder == nullptr)
            teamFolder = folder;
    }
    ASSERT_EQ(teamFolder->GtNumFldrDtls(), 2);
    teamFolder->GtFolderDetail(0)->x = 300;
    teamFolder->ReSortDetails();
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    WriteDocumentList("TEAM.ALS", 4);
    WriteDocumentList("CREW.ALS", 5);
}

// A saved desktop that opens one file of each kind it reads from the
// desk-data directory: DESKTOP.SET, DESKTOP.MNU, a folder file, an alias
// list and a picture file named by an object. Their paths below the
// desk-data directory.
inline std::vector<std::string> SaveDesktopOfEveryFileKind(DeskFilesWorld& w)
{
    EXPECT_EQ(cvGlobal::cvSetToDefault(), 0);
    WriteDocumentList("TEAM.ALS", 2);
    w.world.drives.writeFile("DESKDATA/PIC.ICO", "not a picture");
    cvFolderIcon* folder = DeskFilesWorld::AddFolder("Team");
    folder->StAliasName("TEAM.ALS");
    folder->cvAddAliasIcons("TEAM.ALS", nullptr, 0);
    cvGlobal::MainFolder->AddFolderDetail(
        300, 40,
        new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "C:\\DESKDATA\\PIC.ICO", "Memo", 4711, "TEXT", "MAIN"));
    EXPECT_EQ(cvDiskIO().cvSaveAll(), 0);
    return {"CLERK/DESKTOP.SET", "CLERK/DESKTOP.MNU",
            "CLERK/" + cvDeskNames::FolderFileName(folder->GtFolderNum()) + ".FLD", "TEAM.ALS", "PIC.ICO"};
}

// Alias id mark for SetAliasIdWithoutList: an object saved with this alias
// id (which no alias has) is written as an ordinary entry.
inline constexpr int aliasIdMark = -0x1234;

// Gives the record saved with aliasIdMark alias id 5 and an empty list name,
// as another program may write it; false when the mark is not in bytes.
inline bool SetAliasIdWithoutList(std::string& bytes)
{
    const std::string mark("\xcc\xed", 2);
    const std::size_t at = bytes.find(mark);
    if (at == std::string::npos)
        return false;
    bytes.replace(at, mark.size(), std::string("\x05\0\0\0\0\0", 6));
    return true;
}
