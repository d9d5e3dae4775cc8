/*
 * Keeps a search's criteria, scope and kind in a desktop object and hands them back to the DMS
 * when the object is opened. They come from the caller and the DMS, from a file, or from another
 * search, and a failure on the way marks the object invalid. The profile search flag steers the
 * rest: whether comment criteria are stored, how the criteria become text and which call passes
 * them on. The DMS's scope is shared state, so the methods that put this object's scope in place
 * save the old one first.
 */
#include "objects/cvsearch.h"

#include "dialogs/propdlgs.h"
#include "core/cvdiskio.h"
#include "core/recordio.h"
#include "objects/objmsgs.h"
#include "platform/owl/window.h"
#include "platform/win/files.h"
#include "platform/win/user.h"

#include <cstring>
#include <new>

namespace {

// Files before this version have no scope in a search's body.
constexpr int kScopeVersion = 110;

} // namespace

cvSearchIcon::cvSearchIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* name,
                           std::int32_t folderNumber, POINT space, COLORREF colour, int profileSearch,
                           const char* criteriaBytes, const char* commentCriteria, cvIconInfo* look, int lookStatus)
    : cvFolderIcon(parent, id, imageName, name, folderNumber, space, colour)
{
    StIconType(cvSearchType);
    if (look != nullptr)
        StIconLookStatus(lookStatus, look);
    else
        StIconLookStatus(0, DefaultLookOf(cvSearchType));
    // The flag member is still 0 here, so a profile search takes the branch in StSearchCriteria
    // that makes the comment criteria. Null criteria are no failure: the object stays valid but
    // has nothing to run.
    if (StSearchCriteria(criteriaBytes, commentCriteria, profileSearch) != 0) {
        InvalidateObject();
        return;
    }
    cvServices().cvGetSearchScope(scope);
}

cvSearchIcon::cvSearchIcon(std::int32_t id, HFILE file) : cvSearchIcon(id, file, cvDiskIO::cvGetFileVersion()) {}

// A search shows no alias list, so the folder part enters none.
cvSearchIcon::cvSearchIcon(std::int32_t id, HFILE file, int fileVersion)
    : cvFolderIcon(id, file, nullptr, fileVersion)
{
    // After a failed folder part the file position means nothing, so the body is read only into a
    // valid object.
    if (AmIValid() && ReadBody(file, fileVersion) != 0)
        InvalidateObject();
}

cvSearchIcon::cvSearchIcon(std::int32_t id, const cvSearchIcon& source) : cvFolderIcon(id, source)
{
    CopySearchOf(source);
}

cvSearchIcon::cvSearchIcon(std::int32_t id, const cvSearchIcon& source, const cvCommonIcon& common,
                           const char* aliasListName, int aliasId)
    : cvFolderIcon(id, source, common, aliasListName, aliasId)
{
    StIconType(cvSearchType);
    CopySearchOf(source);
}

cvSearchIcon::~cvSearchIcon() = default;

// Runs from constructors, where both texts are still null, so a text missing in source stays
// missing here. A failed allocation is caught and leaves an invalid object for the caller to
// check.
void cvSearchIcon::CopySearchOf(const cvSearchIcon& source)
{
    displaylook = source.displaylook;
    profilesearch = source.profilesearch;
    scope = source.scope;
    try {
        if (source.criteria)
            criteria = std::make_unique<cvText>(*source.criteria);
        if (source.commentcriteria)
            commentcriteria = std::make_unique<cvText>(*source.commentcriteria);
    } catch (const std::bad_alloc&) {
        InvalidateObject();
    }
}

int cvSearchIcon::ReadBody(HFILE file, int fileVersion)
{
    // For a file older than the scope the test stops before _lread, so no bytes are consumed and
    // the fields that follow still line up.
    if (fileVersion >= kScopeVersion && _lread(file, scope.bytes, sizeof scope.bytes) != sizeof scope.bytes)
        return -1;
    if (!cvReadInt16(file, displaylook) || !cvReadInt16(file, profilesearch))
        return -1;
    auto read = [file](std::unique_ptr<cvText>& into) {
        into.reset(new (std::nothrow) cvText(file));
        return into && into->AmIValid();
    };
    if (!read(criteria))
        return -1;
    // The flag just read tells whether a second text follows; reading one for a full-text search
    // would take bytes of the next record.
    if (profilesearch != 0 && !read(commentcriteria))
        return -1;
    return 0;
}

// A profile block is copied by its fixed length, full-text criteria as a string. The result is
// null when the text cannot be made or filled; StSearchCriteria deals with null bytes before it
// calls this.
std::unique_ptr<cvText> cvSearchIcon::NewCriteria(const char* bytes, int profileSearch)
{
    std::unique_ptr<cvText> text(new (std::nothrow) cvText(nullptr, profileSearch ? cvServices::qbeSize : 0));
    if (!text)
        return nullptr;
    const int status = profileSearch ? text->StTextStr(bytes, cvServices::qbeSize) : text->StTextStr(bytes);
    return status == 0 ? std::move(text) : nullptr;
}

int cvSearchIcon::GtDoesReceive() { return 0; }

int cvSearchIcon::GtDoesConsume() { return 0; }

int cvSearchIcon::GtDisplayLook() const { return displaylook; }

int cvSearchIcon::GtProfSearch() const { return profilesearch; }

// Changes the flag alone and leaves the texts as they are. OpenIcon, cvSave and GtCriteriaAsText
// choose their path by this flag, so a real change of kind goes through StSearchCriteria.
void cvSearchIcon::StProfSearch(int profileSearch) { profilesearch = static_cast<std::int16_t>(profileSearch); }

const char* cvSearchIcon::GtSearchCriteria() const { return criteria ? criteria->GtTextPtr() : nullptr; }

const char* cvSearchIcon::GtCommentCriteria() const
{
    return commentcriteria ? commentcriteria->GtTextPtr() : nullptr;
}

int cvSearchIcon::GtSearchCriteriaSize() const { return criteria ? criteria->GtTextStrLen() : 0; }

int cvSearchIcon::GtCommentCriteriaSize() const { return commentcriteria ? commentcriteria->GtTextStrLen() : 0; }

std::unique_ptr<char[]> cvSearchIcon::GtCriteriaAsText() const
{
    const char* bytes = GtSearchCriteria();
    if (bytes == nullptr)
        return nullptr;
    if (profilesearch != 0)
        return cvServices().cvQBEToFull(bytes, GtCommentCriteria());
    return std::unique_ptr<char[]>(criteria->GtCopyOfStr());
}

void cvSearchIcon::StDisplayLook(int value) { displaylook = static_cast<std::int16_t>(value); }

int cvSearchIcon::StSearchCriteria(const char* criteriaBytes, const char* commentCriteria, int profileSearch)
{
    // A search that is already a profile search and has comment criteria keeps them; the
    // commentCriteria argument is then ignored.
    if (profileSearch != 0 && (profilesearch == 0 || !commentcriteria)) {
        std::unique_ptr<cvText> comment(new (std::nothrow) cvText(nullptr, cvServices::qbeCommentSize));
        if (!comment)
            return 1;
        if (commentCriteria != nullptr && comment->StTextStr(commentCriteria, cvServices::qbeCommentSize) != 0)
            return 1;
        commentcriteria = std::move(comment);
    } else if (profileSearch == 0) {
        commentcriteria.reset();
    }
    profilesearch = static_cast<std::int16_t>(profileSearch);
    if (criteriaBytes == nullptr) {
        criteria.reset();
        return 0;
    }
    // The new text is complete before it replaces the old one, so a failure here leaves the old
    // criteria in place.
    std::unique_ptr<cvText> text = NewCriteria(criteriaBytes, profileSearch);
    if (!text)
        return 1;
    criteria = std::move(text);
    return 0;
}

void cvSearchIcon::OpenIcon()
{
    TWindow* parent = GtParentPtr();
    if (parent == nullptr)
        return;
    cvServices services;
    cvServices::cvscope_t saved{};
    services.cvGetSearchScope(saved);
    services.cvSearchScope(scope);

    const bool profile = profilesearch != 0;
    if (GtSearchCriteria() == nullptr || (profile && GtCommentCriteria() == nullptr)) {
        // Nothing runs, so nothing else would give the DMS its scope back.
        services.cvSearchScope(saved);
        return;
    }
    if (profile)
        services.cvStQBECrit(GtSearchCriteria(), GtCommentCriteria());
    else
        services.cvStFullTextCrit(GtSearchCriteria());
    // The saved scope goes along with the request, as this path does not restore it here.
    SendRunSearch(parent->HWindow, profile, &saved);
}

// Borrows the DMS's scope for the dialog: save it, put this object's in, run the dialog, read the
// outcome back, restore. The call without an argument is the dialog, those with one set the scope.
// The outcome is read back whatever the dialog's result.
int cvSearchIcon::cvChangeSearchScope()
{
    cvServices services;
    cvServices::cvscope_t saved{};
    services.cvGetSearchScope(saved);
    services.cvSearchScope(scope);
    const int result = services.cvSearchScope();
    services.cvGetSearchScope(scope);
    services.cvSearchScope(saved);
    return result;
}

void cvSearchIcon::IconInformation() {}

int cvSearchIcon::IconProperties()
{
    return GtParentPtr() != nullptr ? cvSearchProperties(GtParentPtr(), *this) : -1;
}

int cvSearchIcon::cvSave(HFILE file, int mode)
{
    if (const int result = cvFolderIcon::cvSave(file, mode); result != 0 || GtIsIconAlias())
        return result;
    if (_lwrite(file, scope.bytes, sizeof scope.bytes) != sizeof scope.bytes)
        return -1;
    if (!cvWriteInt16(file, displaylook) || !cvWriteInt16(file, profilesearch))
        return -1;
    // An empty text stands in for missing criteria, because ReadBody expects one text in any case
    // and a second whenever the flag is non-zero.
    const cvText none;
    if ((criteria ? *criteria : none).cvSave(file) != 0)
        return -1;
    if (profilesearch != 0 && (commentcriteria ? *commentcriteria : none).cvSave(file) != 0)
        return -1;
    return 0;
}
