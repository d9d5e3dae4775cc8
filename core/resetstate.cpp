#include "core/resetstate.h"

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"

void PdResetDesktopState()
{
    cvGlobal::PdResetGlobals();
    cvFolderIcon::PdResetFolders();
    cvDesktopSettingFlags::PdResetSettings();
    cvDiskIO::MainLocation = cvText();
    cvDiskIO::cvFileVersion = CV_FILEVERSION;
    cvDiskIO::StSaveInterruption(-1);
    cvServices::CurrentDataset = cvText();
    cvServices::playingintcall = 0;
}
