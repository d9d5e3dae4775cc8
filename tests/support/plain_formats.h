// The global state with five default looks, one per object kind, each the
// plain default look under the picture name "FORMAT", for the tests of
// objects and windows that need formats but no desktop files.
#pragma once

#include "core/dtglob.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvcomico.h"

inline void InstallPlainFormats()
{
    cvGlobal::globvariable = new cvGlobalVars;
    for (int kind = 0; kind < cvGlobalVars::formatCount; ++kind) {
        auto* format = new cvCommonIcon(nullptr, kind + 1, "FORMAT", "format");
        format->StIconLookStatus(cvOwnLook, new cvIconInfo);
        cvGlobal::globvariable->SetFormats(kind, format);
    }
}
