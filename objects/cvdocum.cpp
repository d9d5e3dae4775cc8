/*
 * Keeps a document's application code, dataset and number beside the common icon data and hands
 * them to the DMS: opening passes on dataset and number, while the properties dialog receives the
 * icon itself. A record is saved as common part, application code, dataset and number, and the
 * reading constructor takes the fields back in that order. A constructor that fails invalidates
 * the object, so callers must test AmIValid.
 */
#include "objects/cvdocum.h"

#include "dialogs/propdlgs.h"
#include "core/cvdiskio.h"
#include "dms/cvserv.h"
#include "core/recordio.h"

cvDocumentIcon::cvDocumentIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* description,
                               std::int32_t docNumber, const char* appCode, const char* dataset, cvIconInfo* look,
                               int lookStatus)
    : cvCommonIcon(parent, id, imageName, description), docnumber(docNumber)
{
    StIconType(cvDocumentType);
    if (docapp.StTextStr(appCode) != 0 || docdataset.StTextStr(dataset) != 0) {
        InvalidateObject();
        return;
    }
    if (look != nullptr)
        StIconLookStatus(lookStatus, look);
    else
        StIconLookStatus(0, DefaultLookOf(cvDocumentType));
}

cvDocumentIcon::cvDocumentIcon(std::int32_t id, HFILE file) : cvDocumentIcon(id, file, cvDiskIO::cvGetFileVersion()) {}

cvDocumentIcon::cvDocumentIcon(std::int32_t id, HFILE file, int fileVersion) : cvCommonIcon(id, file, fileVersion)
{
    // The body is read unconditionally after a valid common part, so this constructor does not fit
    // an alias record, which cvSave ends earlier.
    if (!AmIValid())
        return;
    // Read through a temporary, so docapp stays the text built with codeSize and a refusal by
    // StTextStr invalidates the icon.
    cvText app(file);
    if (!app.AmIValid() || docapp.StTextStr(app) != 0) {
        InvalidateObject();
        return;
    }
    cvText dataset(file);
    if (!dataset.AmIValid() || docdataset.StTextStr(dataset) != 0 || !cvReadInt32(file, docnumber))
        InvalidateObject();
}

cvDocumentIcon::cvDocumentIcon(std::int32_t id, const cvDocumentIcon& source)
    : cvCommonIcon(id, source, nullptr, 0), docapp(source.docapp), docdataset(source.docdataset),
      docnumber(source.docnumber)
{
}

cvDocumentIcon::cvDocumentIcon(std::int32_t id, const cvDocumentIcon& source, const cvCommonIcon& common,
                               const char* aliasListName, int aliasId)
    : cvCommonIcon(id, common, aliasListName, aliasId), docapp(source.docapp), docdataset(source.docdataset),
      docnumber(source.docnumber)
{
    // The common part comes from another object, so the type is set here.
    StIconType(cvDocumentType);
}

cvDocumentIcon::~cvDocumentIcon() = default;

int cvDocumentIcon::GtDoesReceive() { return 0; }

int cvDocumentIcon::GtDoesConsume() { return 0; }

void cvDocumentIcon::OpenIcon() { cvServices().cvRetrieveDoc(docdataset.GtTextPtr(), docnumber); }

void cvDocumentIcon::IconInformation() {}

int cvDocumentIcon::IconProperties()
{
    return GtParentPtr() != nullptr ? cvDocumentProperties(GtParentPtr(), *this) : -1;
}

int cvDocumentIcon::cvSave(HFILE file, int mode)
{
    // For an alias a successful common part returns 0 here, before any document field is written.
    if (const int result = cvCommonIcon::cvSave(file, mode); result != 0 || GtIsIconAlias())
        return result;
    if (docapp.cvSave(file) != 0 || docdataset.cvSave(file) != 0)
        return -1;
    return cvWriteInt32(file, docnumber) ? 0 : -1;
}
