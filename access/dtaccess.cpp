/*
 * Refreshes the current user's global rights by asking the DMS who the user is, searching the
 * stored groups for that code and falling back to the defaults.
 */
#include "access/dtaccess.h"

#include "access/cvaccess.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/menuitem.h"
#include "dms/cvserv.h"
#include "platform/win/files.h"

void ReadUserInformation(int rebuildMenu)
{
    cvServices services;
    cvGlobal::issysmgr = services.IsUserSysMgr() ? 1 : 0;
    const cvText code = services.cvGetUserAccessCode();

    cvDiskIO io;
    bool found = false;
    // A code of one character or none is not looked up and goes to the defaults.
    if (code.GtTextStrLen() > 1) {
        const HFILE file = io.OpenAccessFile(0, 0);
        if (file != HFILE_ERROR) {
            cvAccessArray groups;
            groups.cvRead(file);
            _lclose(file);
            if (const cvGroupAccess* group = groups.FindGroup(code)) {
                // Copied, because the group dies with the local array.
                cvGlobal::groupaccess = cvText(group->GtRights(), cvRightsLength);
                found = true;
            }
        }
    }
    if (!found) {
        cvText defaults;
        // Unreadable defaults grant nothing: one zero byte.
        if (io.GtDefaultAccess(defaults) != 0 || defaults.GtTextStrLen() == 0) {
            defaults = cvText(nullptr, cvRightsLength);
            defaults.StTextStr("");
        }
        cvGlobal::groupaccess = cvText(defaults, cvRightsLength);
    }
    // Comes last, since the menu depends on the rights just set.
    if (rebuildMenu)
        cvGlobalMenu::BuildMenuBar();
}
