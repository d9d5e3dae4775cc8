// The change feed of the interface.
#include "cvint/cvint.h"

#include "cvint/session.h"

#include <cstring>

using namespace cvsess;

// Copies the store's changes into the caller's array, with *count serving as both write index and
// result. The index is not checked against max, so the store must return no more entries than
// asked for.
CVRESULT CVCHANGES(std::int32_t* since, cvchange_t* changes, std::int16_t max, std::int16_t* count)
{
    return call([&](Session& s) -> CVRESULT {
        if (!since || !changes || !count || max < 1)
            return CV_STOREFAILED;
        *count = 0;
        // A negative position is read as 0, the start of the feed.
        const auto read = s.store->changes(*since < 0 ? 0 : *since, max);
        for (const auto& c : read) {
            cvchange_t& out = changes[*count];
            std::memset(&out, 0, sizeof out);
            out.sequence = static_cast<std::int32_t>(c.sequence);
            out.doc = c.number;
            out.version = c.version;
            out.editSequence = static_cast<std::int32_t>(c.editSequence);
            answer(out.checkedOutBy, sizeof out.checkedOutBy, c.checkedOutBy);
            answer(out.editedBy, sizeof out.editedBy, c.editedBy);
            answer(out.checkedOutSince, sizeof out.checkedOutSince, c.checkedOutSince);
            ++*count;
        }
        // Moves the position to the last entry copied, so the next call continues behind it. With
        // nothing read, *since keeps its value.
        if (!read.empty())
            *since = static_cast<std::int32_t>(read.back().sequence);
        return CV_OK;
    });
}
