/*
 * Folds the change feed into a map of document states, with since as the position read so far.
 * Poll does all the reading; Opened only queues a number, which the next successful Poll turns
 * into a feed position. ChangedByOther compares a document's last edit with that position, or with
 * startedAt when there is none.
 */
#include "dms/docstates.h"

#include <cstring>

cvDocStates& cvDocStates::Get()
{
    static cvDocStates states;
    return states;
}

std::vector<LONG> cvDocStates::Poll()
{
    std::vector<cvServices::cvDocChange> changes;
    const int result = cvServices::cvGetChanges(since, changes);
    if (result == CV_NOTLOADED) {
        // Runs once after an unload: Reset puts startedAt back to -1 and since to 0, so a reloaded
        // DMS is read from the beginning.
        if (startedAt >= 0)
            Reset();
        return {};
    }
    if (result != 0)
        return {};
    if (startedAt < 0) {
        char code[16] = {};
        if (cvServices().cvGetUserCode(code, sizeof code) == 0)
            me = code;
        // Taken after the read, so edits already in the store at the first poll do not count as
        // changes by others.
        startedAt = since;
    }
    std::vector<LONG> changed;
    changed.reserve(changes.size());
    for (auto& c : changes) {
        changed.push_back(c.doc);
        if (c.version == 0) {
            // A document that is gone loses its state, but its number is still returned to the
            // caller.
            states.erase(c.doc);
            continue;
        }
        cvDocState& s = states[c.doc];
        s.checkedOutBy = std::move(c.checkedOutBy);
        s.checkedOutSince = std::move(c.checkedOutSince);
        s.version = c.version;
        s.editSequence = c.editSequence;
        s.editedBy = std::move(c.editedBy);
    }
    // An opening counts from what the store holds now, read just above.
    for (LONG doc : opened) {
        openedAt[doc] = since;
        changed.push_back(doc);
    }
    opened.clear();
    return changed;
}

const cvDocState* cvDocStates::Find(LONG doc) const
{
    const auto it = states.find(doc);
    return it == states.end() ? nullptr : &it->second;
}

bool cvDocStates::ChangedByOther(LONG doc, const cvDocState& state) const
{
    if (state.editSequence == 0 || state.editedBy.empty() || state.editedBy == me)
        return false;
    const auto it = openedAt.find(doc);
    // Opened at position 40, an edit by another user at 40 is seen and one at 41 is a change.
    return state.editSequence > (it == openedAt.end() ? startedAt : it->second);
}

void cvDocStates::Opened(LONG doc)
{
    opened.push_back(doc);
}

void cvDocStates::Reset()
{
    since = 0;
    startedAt = -1;
    me.clear();
    states.clear();
    openedAt.clear();
    opened.clear();
}
