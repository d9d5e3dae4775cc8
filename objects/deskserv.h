// cvServiceIcon: a menu command turned into an icon. Opening it runs the
// command in the active window; icons dropped on it have the command run on
// them in the window they came from. A print service (CM_PRINT) carries
// the printer it prints on.
//
// Body (after the base body of cvServOrApp): extra data as a stored cvText
// (not in version-100 files), menu command int16.
#pragma once

#include "core/cvtext.h"
#include "core/dtmsgs.h"
#include "objects/servapp.h"

#include <cstdint>
#include <memory>

class cvServiceIcon : public cvServOrApp {
public:
    // A new service for menuCommand: maximum items 1, no extra data, the
    // service look unless look is given.
    cvServiceIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* name, int menuCommand,
                  cvIconInfo* look = nullptr, int lookStatus = 0);
    // Reads the whole record (file version from the desktop file being read).
    cvServiceIcon(std::int32_t id, HFILE file);
    cvServiceIcon(std::int32_t id, HFILE file, int fileVersion);
    // A copy of source under a new id.
    cvServiceIcon(std::int32_t id, const cvServiceIcon& source);
    // The alias form: common part from common, bound to the alias list.
    cvServiceIcon(std::int32_t id, const cvServiceIcon& source, const cvCommonIcon& common,
                  const char* aliasListName, int aliasId);
    ~cvServiceIcon() override;

    // Sends the menu command (parameters 0) to the active window.
    void OpenIcon() override;
    // The service properties dialog: 0 after OK, -1 otherwise or without a parent
    // window.
    int IconProperties() override;
    int cvSave(HFILE file, int mode) override;
    // Checks the count, then sends the menu command to dragWindow, which runs
    // it on its selection. 0 when the command was sent. (The print service's
    // printer is not yet handed to the printing code.)
    int ReceiveDrops(HWND dragWindow, const cvDropList& items) override;

    int GtMenuCommand() const { return menucommand; }
    // A new copy of the extra data for the caller, or null when it is empty.
    std::unique_ptr<char[]> cvGetCopyOfExtraData() const;
    // 0, or 1 when memory runs out (the old text stays).
    int cvSetExtraData(const char* text);
    const cvText& GtExtraData() const { return extradata; }

private:
    std::int16_t menucommand = 0;
    cvText extradata;
};
