// The installer's application, its start (finding its string file) and the
// directories dialog that asks where to install.
#pragma once

#include "platform/owl/application.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <cstdint>

class cvSetupDlgApp : public TApplication {
public:
    using TApplication::TApplication;
    // The background window, titled with text 1.
    void InitMainWindow() override;
};

// Finds "initdesk.ctx" beside the program or in its "DESKTOP" directory,
// sets driveLoc, registers the string file and reads the hints: 0, or -1
// when the file is in neither place.
int cvFindSetupStrings();

// Creates each missing directory of a path, component by component: 0 when
// the whole path exists afterwards as a directory, else -1.
int cvCreateDir(const char* path);

// The directories dialog "cvSetup_1": ends with TestContinue set once every
// check of Continue has passed and the directories exist.
class cvSetupDlg : public TDialog {
public:
    explicit cvSetupDlg(TWindow* parent, TApplication* module = nullptr);
    ~cvSetupDlg() override;

    void SetupWindow() override;
    BOOL CanClose() override { return TRUE; }
    const TResponseTable& GetResponseTable() const override;

    void cvSetupBrowse(TMessage& msg);
    void cvSetupHelp(TMessage& msg);
    void cvSetupContinue(TMessage& msg);
    void EdProgDir(TMessage& msg);
    void EdDataDir(TMessage& msg);
    void EdEchoProg(TMessage& msg);
    void EdEchoData(TMessage& msg);
    void EdCmdLn(TMessage& msg);
    void FillBuffers();

    static constexpr char helpFile[] = "INITDESK.HLP";

private:
    // A field's focus notification; type 1 to 5.
    void FieldFocus(TMessage& msg, TEdit* field, int type);
    // The checks of Continue on the two directories: 0 when all is well.
    int CheckProgramDir();
    int CheckDataDir();

    TEdit* currentfield = nullptr;
    std::uint8_t currentfieldtype = 0;
    TEdit* progs;
    TEdit* data;
    TEdit* echoprogs;
    TEdit* echodata;
    TEdit* cmdln;
};
