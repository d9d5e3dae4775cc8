// A world for tests of the desktop files: temporary drives with a desk-data
// directory C:\DESKDATA and an echo directory D:\ECHO, a DMS store whose
// login is user CLERK of group CLRK (no system manager), the desktop's
// string file (each text its id) and the message boxes caught.
#pragma once

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/menuitem.h"
#include "core/resetstate.h"
#include "cvint/cvint.h"
#include "cvint/cvint_automation.h"
#include "cvint/store.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"
#include "tests/core_global/desk_world.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class DeskFilesWorld {
public:
    DeskFilesWorld() : world(3700, {{1540, "DOCICON"}, {1541, "FOLDICON"}, {1542, "SRCHICON"},
                                     {1543, "APPLICON"}, {1544, "CVDSKTOP"}, {1548, "Caption"}})
    {
        ResetDesktop();
        PdSetDmsLogin(login);
        {
            cvstore::Store store(world.drives.hostPath("CORVANE"), true);
            store.addDataset("MAIN", "Main");
            store.addGroup({"CLRK", "Clerks"});
            cvstore::User user;
            user.code = "CLERK";
            user.login = login;
            user.fullName = "A Clerk";
            user.group = "CLRK";
            user.dataset = "MAIN";
            store.addUser(user);
        }
        std::filesystem::copy_file(std::string(PD_BIN_DIR) + "/corvane.ctx",
                                   world.drives.hostPath("CORVANE/corvane.ctx"),
                                   std::filesystem::copy_options::overwrite_existing);
        echoRoot = world.drives.map('D');
        // As the new user's set-up left them.
        std::filesystem::create_directories(world.drives.hostPath("DESKDATA/CLERK"));
        std::filesystem::create_directories(echoRoot + "/ECHO/CLERK");
        Configure(true);
    }
    ~DeskFilesWorld()
    {
        ResetDesktop();
        if (!CVNOTLOADED())
            CVEXITCORVANE();
        PdSetDmsLogin("");
    }
    DeskFilesWorld(const DeskFilesWorld&) = delete;
    DeskFilesWorld& operator=(const DeskFilesWorld&) = delete;

    // Directories, user and DMS command as the INI file would give them.
    static void Configure(bool withEcho)
    {
        cvGlobal::DeskDir.StTextStr("C:\\DESKDATA\\");
        cvGlobal::EchoDir = cvText();
        if (withEcho)
            cvGlobal::EchoDir.StTextStr("D:\\ECHO\\");
        cvGlobal::UserCode.StTextStr("CLERK");
        cvGlobal::CorvaneCommand.StTextStr("store=C:\\CORVANE dataset=MAIN work=C:\\CVWORK");
        cvDiskIO::MainLocation = cvText();
        cvDiskIO io;
    }

    // Forgets every object and setting, as a program that starts again.
    // The directories, user and DMS command stay, as the same command line
    // would give them again.
    static void ResetDesktop()
    {
        const cvText desk = cvGlobal::DeskDir, echo = cvGlobal::EchoDir, user = cvGlobal::UserCode,
                     command = cvGlobal::CorvaneCommand;
        PdResetDesktopState();
        cvGlobal::DeskDir = desk;
        cvGlobal::EchoDir = echo;
        cvGlobal::UserCode = user;
        cvGlobal::CorvaneCommand = command;
    }

    // A sub-folder titled title in folder (the main folder by default).
    static cvFolderIcon* AddFolder(const char* title, cvFolderIcon* in = nullptr)
    {
        if (in == nullptr)
            in = cvGlobal::MainFolder;
        auto* folder = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", title,
                                        cvFolderIcon::GtNextFolderNum(), POINT{77, 69}, cvDefaultFolderColor);
        in->AddFolderDetail(10 + 80 * in->GtNumFldrDtls(), 10, folder);
        return folder;
    }

    // The titles of the main folder's entries, depth first, a folder's own
    // in brackets when it has any ("a[b,c],d").
    static std::string Shape(const cvFolderIcon* folder = nullptr)
    {
        if (folder == nullptr)
            folder = cvGlobal::MainFolder;
        if (folder == nullptr)
            return "<none>";
        std::string s;
        for (int i = 0; i < folder->GtNumFldrDtls(); ++i) {
            const cvCommonIcon* object = const_cast<cvFolderIcon*>(folder)->GtDetailIcon(i);
            if (!s.empty())
                s += ',';
            s += object->GtIconText() != nullptr ? object->GtIconText() : "";
            if (const auto* sub = dynamic_cast<const cvFolderIcon*>(object); sub != nullptr && sub->GtNumFldrDtls() > 0)
                s += "[" + Shape(sub) + "]";
        }
        return s;
    }

    // The names of the files of a host directory, sorted.
    static std::vector<std::string> Files(const std::string& hostDir)
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(hostDir))
            for (const auto& e : std::filesystem::directory_iterator(hostDir))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string DeskUserDir() const { return world.drives.hostPath("DESKDATA/CLERK"); }
    std::string EchoUserDir() const { return echoRoot + "/ECHO/CLERK"; }

    // The captions of the boxes shown so far, then forgets them.
    std::vector<std::string> TakeCaptions()
    {
        std::vector<std::string> c;
        for (const CaughtBox& b : world.boxes)
            c.push_back(b.caption);
        world.boxes.clear();
        return c;
    }

    static constexpr const char* login = "clerk";
    DeskWorld world;
    std::string echoRoot;
};
