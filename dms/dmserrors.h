// The message boxes that DMS failure codes turn into.
#pragma once

enum class cvDmsErrorMapping {
    none,          // no message
    document,      // document operations (caption 3050)
    search,        // searches and worklists (caption 3060)
    searchResult,  // the last results again: "none kept" has its own text
};

// Shows the box for a negative result under the mapping; codes the mapping
// does not list show nothing.
void cvShowDmsError(int result, cvDmsErrorMapping mapping);

// The caption and text string ids of that box, or false when none is shown.
bool cvDmsErrorIds(int result, cvDmsErrorMapping mapping, int& captionId, int& textId);
