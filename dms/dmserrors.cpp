#include "dms/dmserrors.h"

#include "core/dtstring.h"
#include "dms/dmsresults.h"
#include "platform/win/user.h"

namespace {

constexpr int documentCaption = 3050;
constexpr int searchCaption = 3060;

struct ErrorText {
    int result;
    int documentText;  // 0: no message
    int searchText;
};

constexpr ErrorText errorTexts[] = {
    {CV_NOTFOUND, 3051, 3061},
    {CV_DENIED, 3052, 3052},
    {CV_CHECKEDOUT, 3053, 3053},
    {CV_STOREFAILED, 3054, 3054},
    {CV_NODATASET, 3055, 0},
};

constexpr int noResultsKept = CV_NOTFOUND;
constexpr int noResultsKeptText = 3062;

}  // namespace

bool cvDmsErrorIds(int result, cvDmsErrorMapping mapping, int& captionId, int& textId)
{
    if (result >= 0 || mapping == cvDmsErrorMapping::none)
        return false;
    if (mapping == cvDmsErrorMapping::searchResult && result == noResultsKept) {
        captionId = searchCaption;
        textId = noResultsKeptText;
        return true;
    }
    for (const ErrorText& e : errorTexts) {
        if (e.result != result)
            continue;
        const bool document = mapping == cvDmsErrorMapping::document;
        captionId = document ? documentCaption : searchCaption;
        textId = document ? e.documentText : e.searchText;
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
