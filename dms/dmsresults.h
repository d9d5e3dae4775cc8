// The DMS's result codes, under the interface library's own names, for the
// desktop above dms/: it compares results with these and calls nothing of
// the interface library itself (only cvServices does).
#pragma once

#include "cvint/cvint.h"
