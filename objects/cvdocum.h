// cvDocumentIcon: the desktop's representative of one DMS profile. It names
// the document by (dataset, document number) and opens it through the DMS;
// the desktop never holds the document's content. The caption is the
// document's description.
//
// Body (after the common part; not written for an alias): application code
// and dataset as stored cvTexts (at most 8 characters each), document number
// int32.
#pragma once

#include "core/cvtext.h"
#include "objects/cvcomico.h"
#include "platform/win/windef.h"

#include <cstdint>

class cvDocumentIcon : public cvCommonIcon {
public:
    // Longest application code and dataset, terminator included.
    static constexpr int codeSize = 9;

    // From a DMS result: the document look unless look is given.
    cvDocumentIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* description,
                   std::int32_t docNumber, const char* appCode, const char* dataset, cvIconInfo* look = nullptr,
                   int lookStatus = 0);
    // Reads the whole record (file version from the desktop file being read).
    cvDocumentIcon(std::int32_t id, HFILE file);
    cvDocumentIcon(std::int32_t id, HFILE file, int fileVersion);
    // A copy of source under a new id.
    cvDocumentIcon(std::int32_t id, const cvDocumentIcon& source);
    // The alias form: common part from common, bound to the alias list;
    // the document from source.
    cvDocumentIcon(std::int32_t id, const cvDocumentIcon& source, const cvCommonIcon& common,
                   const char* aliasListName, int aliasId);
    ~cvDocumentIcon() override;

    // 0: a document takes no drops.
    int GtDoesReceive() override;
    int GtDoesConsume() override;
    // Retrieves the document through the DMS.
    void OpenIcon() override;
    void IconInformation() override;
    // The document properties dialog: 0 after OK, -1 otherwise or without a parent
    // window.
    int IconProperties() override;
    int cvSave(HFILE file, int mode) override;

    const char* GtDocApp() const { return docapp.GtTextPtr(); }
    const char* GtDocDataset() const { return docdataset.GtTextPtr(); }
    std::int32_t GtDocNum() const { return docnumber; }

private:
    cvText docapp{nullptr, codeSize};
    cvText docdataset{nullptr, codeSize};
    std::int32_t docnumber = 0;
};
