// A running desktop for the command tests: the DMS store of the desktop
// files world with a few documents, the five default looks, a main folder
// with document icons, and its main window, driven through the real
// message path (WM_COMMAND at the main window, as the menu sends it).
#pragma once

#include "core/globvars.h"
#include "cvint/cvint_automation.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "platform/win/window.h"
#include "tests/core_desk/desk_files_world.h"
#include "tests/dialogs/dialog_driver.h"
#include "windows/cvwindow.h"
#include "windows/visicon.h"
#include "tests/support/plain_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Builds a desktop with three stored documents and a real main window, and lets a test drive it by
// messages. The constructor fills the store before anything else is shown, because the profile
// numbers it returns go into the document icons, and makes the window last. Commands are sent to
// that window, and the queue is then emptied until PeekMessage finds nothing, so posted follow-up
// work is done before a test looks at results. DMS dialogs met on the way are answered from the
// answers map and their kinds recorded.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

class CommandsWorld : public ::testing::Test {
protected:
    CommandsWorld()
    {
        cvServices::CurrentDataset.StTextStr("MAIN");
        {
            // The block closes this store before the window exists; Stored opens a fresh one
            // later.
            cvstore::Store store(w.world.drives.hostPath("CORVANE"), true);
            store.addApplication({"TEXT", "ED", "Text editor", "true", "TXT"});
            for (const char* name : {"Annual report", "Minutes of May", "Invoice 17"}) {
                const std::string file = w.world.drives.hostPath(std::string(name) + ".txt");
                w.world.drives.writeFile(std::string(name) + ".txt", std::string("text of ") + name);
                cvstore::ProfileFields fields;
                fields.name = name;
                fields.app = "TEXT";
                numbers.push_back(store.addProfile("MAIN", "CLERK", fields, file, name));
            }
        }
        InstallPlainFormats();
        cvGlobal::issysmgr = 1;
        cvGlobal::MainFolder = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", "Main",
                                                cvMainFolderNumber, POINT{80, 70}, cvDefaultFolderColor);
        cvGlobal::MainFolder->StLastOpenPos({50, 50});
        cvGlobal::MainFolder->StLastOpenSize({700, 500});
        // Icon i carries numbers[i], so content order is the order of the names above; the x
        // positions come out as 10, 100 and 190.
        for (std::size_t i = 0; i < numbers.size(); ++i)
            cvGlobal::MainFolder->AddFolderDetail(10 + 90 * static_cast<int>(i), 10,
                                                  new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON",
                                                                     ("doc" + std::to_string(i)).c_str(), numbers[i],
                                                                     "TEXT", "MAIN"));
        // Respond is virtual, but until this constructor ends a call reaches the version here, not
        // an override in a derived fixture.
        PdSetDmsDialogResponder([this](PdDmsDialog& d) { Respond(d); });
        main = new cvWindow(nullptr, const_cast<LPSTR>("Main"), cvGlobal::MainFolder);
        // The fatal ASSERT forms return from the function and so cannot stand in a constructor;
        // after a failure here the setup goes on.
        EXPECT_TRUE(main->Create());
        PumpMessages();
    }
    ~CommandsWorld() override
    {
        // The responder holds this, so it is taken out before the fixture goes away.
        PdSetDmsDialogResponder({});
        if (main != nullptr && IsWindow(main->HWindow))
            delete main;
        PumpMessages();
        // The formats are reached through globvariable and must be deleted before it.
        for (int kind = 0; kind < cvGlobalVars::formatCount; ++kind)
            delete cvGlobal::globvariable->GetFormats(kind);
        delete cvGlobal::globvariable;
        cvGlobal::globvariable = nullptr;
        cvIconWindow::PdResetFocusState();
        cvDropIcon::PdResetDragState();
    }

    // The DMS's dialogs answered: its first button, the first row of a list.
    virtual void Respond(PdDmsDialog& d)
    {
        dmsDialogs.push_back(d.kind);
        if (!d.rows.empty() && d.selected.empty())
            d.selected = {0};
        // Counting first keeps the look-up from inserting an empty answer for a kind the test did
        // not set. A dialog without buttons gets an empty key.
        d.answer = answers.count(d.kind) ? answers[d.kind] : (d.buttons.empty() ? "" : d.buttons.front().key);
    }

    // The command as the menu sends it to the main window.
    void Command(UINT id)
    {
        // SendMessage returns only when the command is handled, so a dialog run inside it needs
        // its driver step queued beforehand.
        SendMessage(main->HWindow, WM_COMMAND, id, 0);
        PumpMessages();
    }
    void SelectAll()
    {
        for (int i = 0; i < cvGlobal::MainFolder->GtNumFldrDtls(); ++i)
            if (cvVisibleIcon* icon = main->IconOf(cvGlobal::MainFolder->GtDetailIcon(i)))
                main->SelectAnIcon(icon, 0, 0);
    }
    // Document numbers shown in the main folder, in content order.
    std::vector<std::int32_t> DocumentsShown() const
    {
        std::vector<std::int32_t> shown;
        for (int i = 0; i < cvGlobal::MainFolder->GtNumFldrDtls(); ++i) {
            const cvCommonIcon* o = cvGlobal::MainFolder->GtDetailIcon(i);
            // The type check comes first because it justifies the cast. Only the low byte of the
            // mode counts: 0x100 is listed, 0x101 is not.
            if (o->GtIconType() == cvDocumentType && (o->GtIconDisplayMode() & 0xFF) == 0)
                shown.push_back(static_cast<const cvDocumentIcon*>(o)->GtDocNum());
        }
        return shown;
    }
    cvstore::Profile Stored(std::int32_t number)
    {
        cvstore::Store store(w.world.drives.hostPath("CORVANE"), false);
        // An unknown number gives a default Profile, not a failure.
        return store.profile(number).value_or(cvstore::Profile{});
    }

    // Declared first, so the drives exist before the constructor uses them and outlast the other
    // members.
    DeskFilesWorld w;
    std::vector<std::int32_t> numbers;
    std::vector<std::string> dmsDialogs;
    std::map<std::string, std::string> answers;
    cvWindow* main = nullptr;
    DialogDriver driver;
};
