// KERNEL and the run-time library in one include: files, drives and DOS
// paths, run-time services, profile files, global memory, the module.
#pragma once

#include "platform/win/dosdrives.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/globalmem.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
