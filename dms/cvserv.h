// cvServices: the one place where the desktop talks to the DMS. Made on the
// stack wherever a DMS operation is needed; it has no state of its own.
//
// Every operation on a document first switches the DMS to the document's
// dataset, holds the busy flag while the DMS runs, makes the preparatory
// calls and turns failure codes into message boxes. Results are the DMS's:
// 0 success, 2 the user picked a document to retrieve, negative failure
// (named in dms/dmsresults.h).
// A document is named by (dataset name, 32-bit document number).
#pragma once

#include "core/cvtext.h"
#include "dms/dmsresults.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cvServices {
public:
    // Block sizes of the DMS's buffers.
    static constexpr int datasetSize = 13;
    static constexpr int datasetMaxLen = datasetSize - 1;
    static constexpr int qbeSize = 573;
    static constexpr int qbeCommentSize = 65;
    static constexpr int fullTextSize = 225;
    static constexpr int scopeSize = 65;
    // The DMS's name for the view over all datasets.
    static constexpr const char* allDatasets = "***";

    // The search scope block, kept and passed back unread.
    struct cvscope_t {
        std::uint8_t bytes[scopeSize];
    };

    // Loads the DMS when it is not loaded, and learns the current dataset
    // when it is not known yet.
    cvServices();

    // ---- loading, datasets and the user ----

    // Non-zero while the DMS is not loaded.
    int cvNotLoaded();
    // Loads the DMS with the configured command text; on 0 learns the
    // current dataset and has the main window rebuild its title.
    int cvLoadCorvane();
    // Unloads the DMS; 0 without a call when it is not loaded.
    int cvExitCorvane();
    // The dataset the user works in (no DMS call); null when not known.
    const char* cvGetCurrentDataset() const;
    // The DMS's current dataset into a 13-byte buffer (empty when the DMS
    // cannot answer); nothing for a null buffer.
    void GetCVCurrDataset(char* buffer);
    // Makes dataset current: 0 when it already is; else the DMS's answer,
    // mapped like a document operation, and on 0 the user's dataset.
    int cvChangeDataset(const char* dataset);
    // The user picks the dataset; on 0 the user's dataset is learnt anew.
    int cvChangeDataset();
    // The user code ("%U") and the full name of the DMS's string file.
    int cvGetUserCode(char* buffer, int size);
    int cvGetStringsFile(char* buffer, int size);
    // The main window's title: two DMS answers around the product name,
    // cut to size - 1 characters.
    int cvGetMainTitle(char* buffer, int size);
    // One DMS record (no dataset switch, no message).
    int cvGetRecord(int kind, int key, int operation, void* record, int size);
    // The user's access code, empty when the user's record cannot be read.
    cvText cvGetUserAccessCode();
    // True when the DMS marks the user as a system manager.
    bool IsUserSysMgr();
    // -1 when the DMS is not loaded, 1 while it is inside a call, else 0.
    int cvCheckBusy();

    // Switches the DMS to the dataset unless it already works in it or in
    // the all-datasets view. The user's dataset is not changed. 0, or the
    // DMS's answer; a name that no dataset can have gives -64.
    int cvSetDataset(const char* dataset);

    // ---- document operations ----

    // Opens the document with its application.
    int cvRetrieveDoc(const char* dataset, LONG doc);
    // Retrieves into buffer by mode (2: a local copy whose file name is
    // written to the buffer).
    int cvRetrieveDoc(const char* dataset, LONG doc, char* buffer, int size, int mode);
    int cvEndRetrieve(const char* dataset, LONG doc);
    int cvPreviewDoc(const char* dataset, LONG doc);
    int cvComment(const char* dataset, LONG doc);
    int cvAddInfo(const char* dataset, LONG doc);
    int cvCheckIn(const char* dataset, LONG doc);
    int cvCheckOut(const char* dataset, LONG doc);
    int cvChangeProfile(const char* dataset, LONG* doc);
    int cvDeleteProfile(const char* dataset, LONG* doc);
    // A new profile; *doc becomes its number (0: none made).
    int cvAddProfile(const char* dataset, LONG* doc);
    // The profile form; 2 when the user asks to retrieve *doc.
    int cvGotoProfile(const char* dataset, LONG* doc);
    // The versions list; 2 when a version is to be retrieved.
    int cvVersCtrl(const char* dataset, LONG* doc);
    // Copies the profile into target; *doc becomes the copy.
    int cvGlobalCopy(const char* dataset, const char* target, LONG* doc);
    // Launches the DMS application with the document (or the mark list).
    int cvLaunchApp(const char* dataset, LONG doc, const char* application);
    // The document's name and application code (no message).
    int cvGetDocName(const char* dataset, LONG* doc, char* buffer, int size);
    int cvGetAppCode(const char* dataset, LONG* doc, char* buffer, int size);
    // flag 0 marks the document, 1 unmarks it.
    int cvAddToMarkList(const char* dataset, LONG doc, int flag);
    int cvClearMarkList(const char* dataset);

    // ---- searches; *doc receives the document picked, 0 = none ----

    // flag non-zero: runs at once with the criteria set before.
    int cvProfileSearch(const char* dataset, LONG* doc, int flag);
    int cvSearch(const char* dataset, LONG* doc, const char* criteria, int flag);
    // The last results again.
    int cvSearchResult(const char* dataset, LONG* doc);
    int cvWorklist(const char* dataset, LONG* doc);
    // The DMS's scope dialog; setting and reading the scope.
    int cvSearchScope();
    int cvSearchScope(cvscope_t scope);
    int cvGetSearchScope(cvscope_t& scope);

    // ---- criteria blocks (no dataset switch) ----

    // The DMS's current profile criteria (573 bytes) and comment criteria
    // (65 bytes); nothing when either pointer is null.
    void cvGtQBECrit(char* criteria, char* comment);
    // The DMS's current full-text criteria (225 bytes).
    void cvGtFullTextCrit(char* criteria);
    // Sets them; nothing for null criteria. Null comment criteria count as
    // empty ones.
    void cvStQBECrit(const char* criteria, const char* comment);
    void cvStFullTextCrit(const char* criteria);
    // The full-text rendering of profile criteria as a new 225-byte block,
    // zero-filled when the DMS cannot convert them; null when memory runs
    // out. The DMS's own criteria are left as they were.
    std::unique_ptr<char[]> cvQBEToFull(const char* criteria, const char* comment);

    // ---- the change feed (an extension of ours) ----

    // A document's state after it changed in the DMS.
    struct cvDocChange {
        LONG doc = 0;
        int version = 0;  // current version; 0 when the document is gone
        std::string checkedOutBy, checkedOutSince;  // user code, UTC time; empty when checked in
        LONG editSequence = 0;  // feed position of its last profile or content change
        std::string editedBy;
    };
    // The documents that changed after feed position since, whoever changed
    // them; since moves past them. Never loads the DMS and shows no message:
    // -61 when it is not loaded, -57 while a DMS call runs.
    static int cvGetChanges(LONG& since, std::vector<cvDocChange>& changes);

    // 1 while a call into the DMS runs, else 0. Commands that would call the
    // DMS refuse while it is set.
    static std::int16_t playingintcall;
    // The dataset the user works in: new profiles, searches and worklists.
    static cvText CurrentDataset;

private:
    // Learns CurrentDataset from the DMS.
    void RefreshCurrentDataset();
};
