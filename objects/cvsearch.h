// cvSearchIcon: a saved DMS search. It keeps the criteria of a profile
// search or of a full-text search, with the search scope, as opaque blocks
// that only the DMS reads; opening the icon has its folder window run the
// same search again. It is a folder object whose opening runs a search.
//
// Body (after the folder record; not written for an alias): the 65-byte
// search scope (from file version 110 on; zero-filled for older files),
// display look int16, profile search flag int16, the criteria as a stored
// cvText and, when the flag is non-zero, the comment criteria as a stored
// cvText.
#pragma once

#include "core/cvtext.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"

#include <cstdint>
#include <memory>

class cvSearchIcon : public cvFolderIcon {
public:
    // A new search: the criteria copied (a 573-byte block for a profile
    // search, a text for a full-text search), for a profile search also the
    // 65-byte comment criteria; the DMS's current scope; the search look
    // unless look is given.
    cvSearchIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* name,
                 std::int32_t folderNumber, POINT space, COLORREF colour, int profileSearch, const char* criteria,
                 const char* commentCriteria, cvIconInfo* look = nullptr, int lookStatus = 0);
    // Reads the whole record (file version from the desktop file being read).
    cvSearchIcon(std::int32_t id, HFILE file);
    // The same by the rules of the version of the file the record is in,
    // which for an alias list may be older than the desktop file.
    cvSearchIcon(std::int32_t id, HFILE file, int fileVersion);
    // A copy of source under a new id, with texts of its own.
    cvSearchIcon(std::int32_t id, const cvSearchIcon& source);
    // The alias form: common part from common, bound to the alias list;
    // the search from source.
    cvSearchIcon(std::int32_t id, const cvSearchIcon& source, const cvCommonIcon& common,
                 const char* aliasListName, int aliasId);

    // ---- virtual operations, in order of responsibility ----

    ~cvSearchIcon() override;
    // 0: a search takes no drops.
    int GtDoesReceive() override;
    int GtDoesConsume() override;
    virtual int GtDisplayLook() const;
    // 1 for a profile search, 0 for a full-text search.
    virtual int GtProfSearch() const;
    virtual void StProfSearch(int profileSearch);
    // The criteria bytes, or null.
    virtual const char* GtSearchCriteria() const;
    // The comment criteria bytes (profile search only), or null.
    virtual const char* GtCommentCriteria() const;
    // The number of bytes the criteria and the comment criteria hold, as
    // stored (0 when there are none).
    int GtSearchCriteriaSize() const;
    int GtCommentCriteriaSize() const;
    // A new text for display, owned by the caller: a full-text search's
    // criteria, or the DMS's full-text rendering of profile criteria
    // (zero-filled when the DMS cannot convert them); null when there are
    // no criteria or memory runs out.
    virtual std::unique_ptr<char[]> GtCriteriaAsText() const;
    virtual void StDisplayLook(int value);
    // Replaces the criteria; a change to a profile search makes comment
    // criteria from commentCriteria, a change to full text deletes them.
    // 0, or 1 when memory runs out.
    virtual int StSearchCriteria(const char* criteria, const char* commentCriteria, int profileSearch);
    // Has the parent window run the search with this object's criteria and
    // scope (CM_PROFILESEARCH or CM_FULLTEXTSEARCH). The DMS's scope is as
    // before afterwards.
    void OpenIcon() override;
    void IconInformation() override;
    // The search properties dialog: 0 after OK, -1 otherwise or without a parent
    // window.
    int IconProperties() override;
    using cvFolderIcon::IconProperties;
    int cvSave(HFILE file, int mode) override;

    // ---- the scope ----

    void cvGetSearchScope(cvServices::cvscope_t& out) const { out = scope; }
    void cvSetSearchScope(const cvServices::cvscope_t& value) { scope = value; }
    // Runs the DMS's scope dialog on this object's scope and keeps the scope
    // the DMS then reports; the DMS's own scope is as before afterwards. The
    // dialog's result.
    int cvChangeSearchScope();

private:
    // Reads the search body; 0 or -1.
    int ReadBody(HFILE file, int fileVersion);
    // Copies the search part of source.
    void CopySearchOf(const cvSearchIcon& source);
    static std::unique_ptr<cvText> NewCriteria(const char* criteria, int profileSearch);

    std::int16_t displaylook = 0;
    std::int16_t profilesearch = 0;
    std::unique_ptr<cvText> criteria;
    std::unique_ptr<cvText> commentcriteria;
    cvServices::cvscope_t scope{};
};
