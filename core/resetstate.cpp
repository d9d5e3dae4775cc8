/*
 * Resets the desktop by calling the reset function of each class that has one and assigning the
 * remaining static members directly; new program-wide state needs its own line here to be cleared
 * between starts.
 */
#include "core/resetstate.h"

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"
#include "windows/dropicon.h"
#include "windows/iconwind.h"

void PdResetDesktopState()
{
    cvGlobal::PdResetGlobals();
    cvFolderIcon::PdResetFolders();
    cvDesktopSettingFlags::PdResetSettings();
    cvDiskIO::MainLocation = cvText();
    cvDiskIO::cvFileVersion = CV_FILEVERSION;
    // A save counts its changes only against a limit of 0 or more, so -1 lets it run through.
    cvDiskIO::StSaveInterruption(-1);
    cvServices::CurrentDataset = cvText();
    cvServices::playingintcall = 0;
    cvIconWindow::PdResetFocusState();
    cvDropIcon::PdResetDragState();
}
