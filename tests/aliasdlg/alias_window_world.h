// The running desktop of the command tests with the alias list window on
// top: a second DMS user BOB, list files in the desk-data directory, drops
// from the main window into an alias window, and the list file read back.
#pragma once

#include "alias/aliasids.h"
#include "alias/aliassave.h"
#include "alias/aliaswnd.h"
#include "objects/kindfactory.h"
#include "tests/commands/commands_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class AliasWindowWorld : public CommandsWorld {
protected:
    AliasWindowWorld()
    {
        cvstore::Store store(w.world.drives.hostPath("CORVANE"), true);
        cvstore::User bob;
        bob.code = "BOB";
        bob.login = "bob";
        bob.fullName = "Bob";
        bob.group = "CLRK";
        bob.dataset = "MAIN";
        store.addUser(bob);
    }
    ~AliasWindowWorld() override
    {
        PdSetDmsLogin(DeskFilesWorld::login);
        // A test that started the desktop again leaves the base its globals.
        if (cvGlobal::globvariable == nullptr)
            cvGlobal::globvariable = new cvGlobalVars;
    }

    // The DMS runs for that login from now on (its next load).
    static void BecomeUser(const char* login)
    {
        cvServices().cvExitCorvane();
        PdSetDmsLogin(login);
    }

    // Command 1189 from the menu; the window it opened.
    cvAliasWindow* OpenAliasWindow()
    {
        std::vector<TWindow*> before(main->ChildList.begin(), main->ChildList.end());
        Command(CM_ALIASLIST);
        for (TWindow* child : main->ChildList)
            if (auto* alias = dynamic_cast<cvAliasWindow*>(child);
                alias != nullptr && std::find(before.begin(), before.end(), child) == before.end()) {
                SetActiveWindow(alias->HWindow);
                PumpMessages();
                return alias;
            }
        return nullptr;
    }

    // Drags the objects of from (the main window by default) with these
    // captions into window, as a drop placed automatically.
    void Drop(cvIconWindow& into, const std::vector<std::string>& captions, cvIconWindow* from = nullptr)
    {
        if (from == nullptr)
            from = main;
        from->DeselectAnIcon(nullptr, 1);
        for (const std::string& caption : captions)
            for (int i = 0; i < from->GtFolder()->GtNumFldrDtls(); ++i)
                if (cvCommonIcon* o = from->GtFolder()->GtDetailIcon(i); o->GtIconText() != nullptr && o->GtIconText() == caption)
                    from->SelectAnIcon(from->IconOf(o), 0, 0);
        from->StartTheDrop(from, &from->GtSelection(), from->HWindow);
        SendMessage(into.HWindow, DM_DROPPEDHERE, 0, static_cast<LPARAM>(-1));
        from->EndTheDrop();
        PumpMessages();
    }

    // The window's menu command, as its menu bar sends it.
    static void AliasCommand(cvAliasWindow& window, UINT id)
    {
        SendMessage(window.HWindow, WM_COMMAND, id, 0);
        PumpMessages();
    }

    // Writes list name owned by owner with the given managers and entries
    // (copies of the main folder's documents at indexes, ids -1, -2, ...).
    void WriteList(const char* name, const char* owner, const std::vector<cvManagerDetail>& managers,
                   const std::vector<int>& indexes)
    {
        auto list = cvNewAliasListFolder();
        cvManagerDetailArray array;
        for (const cvManagerDetail& m : managers)
            array.add(*new cvManagerDetail(m.GtName().GtTextPtr(), m.CanCreate(), m.CanModify(), m.CanDelete()));
        int id = -1;
        for (int i : indexes) {
            cvCommonIcon* copy = cvCopyDesktopObject(*cvGlobal::MainFolder->GtDetailIcon(i), cvFolderIcon::GtNextDtlId());
            copy->StAliasId(id--);
            list->AddFolderDetail(copy);
        }
        cvAliasListData data{cvText(owner), &array, list.get(), id};
        std::unique_ptr<cvFolderIcon> merged;
        ASSERT_EQ(cvSaveAliasFile(name, data, nullptr, merged), cvAliasSaveResult::saved);
    }

    // The captions and names of a list file's entries, and its next id.
    struct ListFile {
        std::string owner;
        std::vector<std::string> names;
        std::vector<int> ids;
        std::int32_t nextid = 0;
        std::vector<std::string> managers;
    };
    static ListFile ReadList(const char* name)
    {
        ListFile file;
        auto list = cvNewAliasListFolder();
        cvManagerDetailArray managers;
        cvAliasListData data{cvText(), &managers, list.get(), 0};
        EXPECT_EQ(cvReadAliasFile(name, data), 0);
        file.owner = data.owner.GtTextPtr() != nullptr ? data.owner.GtTextPtr() : "";
        for (int i = 0; i < list->GtNumFldrDtls(); ++i) {
            file.names.emplace_back(list->GtDetailIcon(i)->GtIconText());
            file.ids.push_back(list->GtDetailIcon(i)->GtAliasId());
        }
        for (int i = 0; i < managers.cvGetTotal(); ++i)
            file.managers.emplace_back(managers.GtManager(i)->GtName().GtTextPtr());
        std::sort(file.names.begin(), file.names.end());
        std::sort(file.ids.begin(), file.ids.end());
        file.nextid = data.nextid;
        return file;
    }

    // Captions of the objects a folder shows, sorted.
    static std::vector<std::string> Captions(const cvFolderIcon& folder)
    {
        std::vector<std::string> names;
        for (int i = 0; i < folder.GtNumFldrDtls(); ++i)
            if (const cvCommonIcon* o = folder.GtDetailIcon(i); o != nullptr && !o->IsIconHidden())
                names.emplace_back(o->GtIconText() != nullptr ? o->GtIconText() : "");
        std::sort(names.begin(), names.end());
        return names;
    }

    // The (caption, text) ids of the message boxes shown so far, then
    // forgets them.
    std::vector<std::pair<std::string, std::string>> TakeBoxes()
    {
        std::vector<std::pair<std::string, std::string>> shown;
        for (const CaughtBox& b : w.world.boxes)
            shown.emplace_back(b.caption, b.text);
        w.world.boxes.clear();
        return shown;
    }

    bool DeskFileExists(const std::string& name) const
    {
        return std::filesystem::exists(w.world.drives.hostPath("DESKDATA/" + name));
    }
};
