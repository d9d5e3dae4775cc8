/*
 * Looks a negative DMS result up in one table and shows the caption and text found there. The
 * mapping chooses the caption and the table column, one for documents and one for both kinds of
 * search. cvShowDmsError asks cvDmsErrorIds first, so the two agree on when there is no box.
 */
#include "dms/dmserrors.h"

#include "core/dtstring.h"
#include "dms/dmsresults.h"
#include "platform/win/user.h"
#include "resources/strings/cvdsktop_ids.h"

namespace {

struct ErrorText {
    int result;
    int documentText;  // 0: no message
    int searchText;
};

constexpr ErrorText errorTexts[] = {
    {CV_NOTFOUND, IDS_DOCNOTFOUND, IDS_NOMATCH},
    {CV_DENIED, IDS_DOCDENIED, IDS_DOCDENIED},
    {CV_CHECKEDOUT, IDS_DOCCHECKEDOUT, IDS_DOCCHECKEDOUT},
    {CV_STOREFAILED, IDS_STOREFAILED, IDS_STOREFAILED},
    {CV_NODATASET, IDS_NODATASET, 0},
};

constexpr int noResultsKept = CV_NOTFOUND;

}  // namespace

bool cvDmsErrorIds(int result, cvDmsErrorMapping mapping, int& captionId, int& textId)
{
    if (result >= 0 || mapping == cvDmsErrorMapping::none)
        return false;
    // Must come before the table, whose CV_NOTFOUND row would give this mapping the IDS_NOMATCH
    // text.
    if (mapping == cvDmsErrorMapping::searchResult && result == noResultsKept) {
        captionId = IDS_SEARCH;
        textId = IDS_NORESULTSKEPT;
        return true;
    }
    for (const ErrorText& e : errorTexts) {
        if (e.result != result)
            continue;
        const bool document = mapping == cvDmsErrorMapping::document;
        captionId = document ? IDS_DOCUMENT : IDS_SEARCH;
        textId = document ? e.documentText : e.searchText;
        // A listed code can still be silent: CV_NODATASET under a search mapping finds text 0 and
        // gives false, though both ids have been written.
        return textId != 0;
    }
    return false;
}

void cvShowDmsError(int result, cvDmsErrorMapping mapping)
{
    int captionId = 0;
    int textId = 0;
    if (cvDmsErrorIds(result, mapping, captionId, textId))
        cvMessage().cvShowMessage(captionId, textId, MB_TASKMODAL | MB_ICONEXCLAMATION);
}
