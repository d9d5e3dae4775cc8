// cvDocStates: what this desktop knows of the DMS's documents now (checked
// out, by whom and since when, the version, changed by another user since
// this desktop opened it), kept up to date from the DMS's change feed. One
// per desktop; the folder windows poll it and paint its badges.
#pragma once

#include "dms/cvserv.h"
#include "platform/win/windef.h"

#include <string>
#include <unordered_map>
#include <vector>

struct cvDocState {
    std::string checkedOutBy, checkedOutSince;
    int version = 1;
    LONG editSequence = 0;
    std::string editedBy;
};

class cvDocStates {
public:
    static cvDocStates& Get();

    // Reads the feed once: the documents whose state changed since the last
    // poll. The first poll learns the state of every document and the user.
    std::vector<LONG> Poll();
    // The state of a document that ever changed; null for one that never
    // did (checked in, one version).
    const cvDocState* Find(LONG doc) const;
    // Checked out by this desktop's user.
    bool IsMine(const cvDocState& state) const { return state.checkedOutBy == me; }
    // Another user changed its profile or content since this desktop opened
    // the document (or started, when it has not).
    bool ChangedByOther(LONG doc, const cvDocState& state) const;
    // This desktop opened the document: what came before the next poll is
    // seen.
    void Opened(LONG doc);
    // Forgets everything (the DMS was unloaded, or a test starts over).
    void Reset();

private:
    LONG since = 0;
    LONG startedAt = -1;  // feed position of the first poll
    std::string me;
    std::unordered_map<LONG, cvDocState> states;
    std::unordered_map<LONG, LONG> openedAt;
    std::vector<LONG> opened;  // since the last poll
};
