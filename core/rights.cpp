/*
 * Answers whether the user holds a numbered right, looked up in a bit string that is either passed
 * in or the user's own group access.
 */
#include "core/dtglob.h"
#include "dms/cvserv.h"

namespace {

// The one right the all-datasets view does not grant.
constexpr int deniedInAllDatasets = 63;

}  // namespace

BOOL cvGlobal::DoIHaveAccess(int right, const char* bits, int length)
{
    // Passing explicit bits skips this shortcut, so a system manager can be tested against them
    // too.
    if (issysmgr && bits == nullptr)
        return TRUE;
    if (cvServices::CurrentDataset == cvServices::allDatasets)
        return right != deniedInAllDatasets ? TRUE : FALSE;
    if (right <= 0)
        return FALSE;
    if (bits == nullptr) {
        bits = groupaccess.GtTextPtr();
        length = groupaccess.GtTextStrLen();
        if (bits == nullptr)
            return FALSE;
    }
    // Rights count from 1, highest bit first: right 10 gives byte 1 and mask 0x40. Rights beyond
    // the string's length are refused.
    const int byte = (right - 1) / 8;
    if (byte >= length)
        return FALSE;
    const unsigned mask = 0x80u >> ((right - 1) % 8);
    return (static_cast<unsigned char>(bits[byte]) & mask) != 0 ? TRUE : FALSE;
}
