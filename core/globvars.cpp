/*
 * Resets the slots once DeleteDesktopObjects has deleted the formats they held.
 */
#include "core/globvars.h"

void cvGlobalVars::ClearFormats()
{
    for (cvCommonIcon*& format : formats)
        format = nullptr;
}
