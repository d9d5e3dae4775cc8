// cvUserAppIcon: an application. Opening it starts its program; documents
// dropped on it are handed to the DMS to be opened with a DMS application,
// either one launch per group of marked documents (a mark-list application)
// or by opening them in the window they came from.
//
// Body (after the base body of cvServOrApp): execution dataset, execution
// application, execute command, drop command, working directory, accepted
// application (six stored cvTexts), run minimized, DMS application and,
// from file version 110 on, documents per launch (int16 each). Older files
// take the maximum items value for the documents per launch.
#pragma once

#include "core/cvtext.h"
#include "objects/servapp.h"

#include <cstdint>

class cvUserAppIcon : public cvServOrApp {
public:
    // A new application: empty texts, not minimized, a DMS application, all
    // documents in one launch, maximum items 0.
    cvUserAppIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* name,
                  cvIconInfo* look = nullptr, int lookStatus = 0);
    // Reads the whole record (file version from the desktop file being read).
    cvUserAppIcon(std::int32_t id, HFILE file);
    cvUserAppIcon(std::int32_t id, HFILE file, int fileVersion);
    // A copy of source under a new id.
    cvUserAppIcon(std::int32_t id, const cvUserAppIcon& source);
    // The alias form: common part from common, bound to the alias list.
    cvUserAppIcon(std::int32_t id, const cvUserAppIcon& source, const cvCommonIcon& common,
                  const char* aliasListName, int aliasId);
    ~cvUserAppIcon() override;

    // Starts the execute command as the user's program (no shell), in the
    // working directory when it names a drive. Reports a failed start.
    void OpenIcon() override;
    // The application properties dialog: 0 after OK, -1 otherwise or without a parent
    // window.
    int IconProperties() override;
    int cvSave(HFILE file, int mode) override;
    // Checks the dropped icons against the accepted application and dataset,
    // then hands the matching documents to the DMS application. 0 when they
    // were handed over.
    int ReceiveDrops(HWND dragWindow, const cvDropList& items) override;

    const char* GtExecDataSet() const { return execdataset.GtTextPtr(); }
    const char* GtExecApp() const { return execapp.GtTextPtr(); }
    const char* GtExecCommand() const { return execcommand.GtTextPtr(); }
    const char* GtDropCommand() const { return dropcommand.GtTextPtr(); }
    const char* GtWorkingDir() const { return workingdir.GtTextPtr(); }
    const char* GtAcceptApps() const { return acceptapps.GtTextPtr(); }
    int GtRunMinimized() const { return runminimized; }
    int GtIsCVApp() const { return iscvapp; }
    int GtDocsPerLaunch() const { return docsperlaunch; }
    // The text setters answer 0, or 1 when memory runs out (old text kept).
    int StExecDataSet(const char* text) { return Set(execdataset, text); }
    int StExecApp(const char* text) { return Set(execapp, text); }
    int StExecCommand(const char* text) { return Set(execcommand, text); }
    int StDropCommand(const char* text) { return Set(dropcommand, text); }
    int StWorkingDir(const char* text) { return Set(workingdir, text); }
    int StAcceptApps(const char* text) { return Set(acceptapps, text); }
    void StRunMinimized(int value) { runminimized = static_cast<std::int16_t>(value); }
    void StIsCVApp(int value) { iscvapp = static_cast<std::int16_t>(value); }
    void StDocsPerLaunch(int value) { docsperlaunch = static_cast<std::int16_t>(value); }

private:
    // An empty or null text empties the field.
    static int Set(cvText& field, const char* text);
    // The texts in record order.
    cvText* TextsInRecordOrder(int index);
    // Starts the execute command; the WinExec result (below 32: failure).
    unsigned StartProgram();
    // Marks the matching documents and launches them in groups of
    // documents per launch.
    void LaunchWithMarkList(const cvDropList& matching);

    cvText execdataset;
    cvText execapp;
    cvText execcommand;
    cvText dropcommand;
    cvText workingdir;
    cvText acceptapps;
    std::int16_t runminimized = 0;
    std::int16_t iscvapp = 1;
    std::int16_t docsperlaunch = 0;
};
