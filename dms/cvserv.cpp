/*
 * Carries the desktop's requests to the DMS and turns its answers into results the desktop objects
 * can use. Most operations on a document go through OnDocument, which switches the dataset, makes
 * the call through CallDms and passes the result to cvShowDmsError. Short texts such as the user
 * code or a document name come through Request, where one buffer carries the question in and the
 * answer out. The busy flag and the cached dataset name are static, so all cvServices objects
 * share them. The change feed at the end stands back while the flag is set.
 */
#include "dms/cvserv.h"

#include "core/dtmsgs.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "cvint/cvint.h"
#include "dms/dmserrors.h"
#include "dms/docstates.h"
#include "objects/cvfolder.h"
#include "platform/win/user.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

// Nonzero while a DMS call is in progress. cvGetChanges tests it and answers CV_BUSY instead of
// calling in a second time.
std::int16_t cvServices::playingintcall = 0;
// The dataset last chosen through cvChangeDataset or read by RefreshCurrentDataset. The switch
// that cvSetDataset makes for a single operation is not recorded here, so the DMS may be on
// another one.
cvText cvServices::CurrentDataset;

// The scope functions copy raw bytes between the two scope types, and the other blocks are handed
// to the DMS at the sizes of this class. A difference in size would overrun a buffer, so it stops
// the build.
static_assert(sizeof(::cvscope_t) == cvServices::scopeSize);
static_assert(cvServices::datasetSize == CV_DATASET_SIZE);
static_assert(cvServices::qbeSize == CV_QBE_SIZE && cvServices::qbeCommentSize == CV_QBECOMMENT_SIZE);
static_assert(cvServices::fullTextSize == CV_FULLTEXT_SIZE);

namespace {

// Desktop strings holding the DMS requests for the two parts of the title.
constexpr int titleFirstRequestId = 1549;
constexpr int titleSecondRequestId = 1550;
// Room for 48 characters and the terminator. Each buffer first holds the request string and then
// the answer to it.
constexpr int titleAnswerSize = 49;
constexpr char productInTitle[] = "  Corvane Paperdesk  ";
// DMS string: the manager mark of a system manager's user record.
constexpr int sysMgrMarkId = 3630;
// The user code as the DMS gives it, with its terminator.
constexpr int userCodeSize = CV_USERCODE_MAXLEN + 1;

// Holds the busy flag for the length of one DMS call, or of several that
// belong together. It gives back the value it found, so that a call made
// while another is in progress (from a message handled inside a DMS dialog)
// does not clear the flag of the outer one.
class BusyFlag {
public:
    // Nested use, by example: the outer object finds 0 and sets 1, the inner one finds 1 and puts
    // 1 back, and only the end of the outer one returns the flag to 0.
    BusyFlag() : before(cvServices::playingintcall) { cvServices::playingintcall = 1; }
    ~BusyFlag() { cvServices::playingintcall = before; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    std::int16_t before;
};

// The preparatory calls an operation makes before its own.
enum Preparation : unsigned {
    // The values are separate bits, so that a caller can combine them with |.
    noPreparation = 0,
    checkApp = 1,      // CVDONTCHECKAPP
    dontDisable = 2,   // CVDONTDISABLE
};

// Runs the chosen preparatory calls and then the operation itself, all under one busy flag, and
// returns the operation's result unchanged.
template <class Call>
int CallDms(unsigned preparation, Call call)
{
    BusyFlag busy;
    if (preparation & checkApp)
        CVDONTCHECKAPP();
    if (preparation & dontDisable)
        CVDONTDISABLE();
    return call();
}

// A dataset name as the DMS takes it: at most 12 characters in a zero-filled
// 13-byte block. False for a name no dataset can have (empty or too long),
// which must not reach the DMS: an empty one would run its choosing dialog.
bool ToDatasetBlock(const char* name, char (&block)[cvServices::datasetSize])
{
    // Cleared before any test, so a refused name still leaves a valid empty block for callers that
    // ignore the answer.
    std::memset(block, 0, sizeof block);
    if (name == nullptr)
        return false;
    // Looks at no more than 13 bytes, so a longer text need not be scanned to its end. A name of
    // 12 characters gives 12 and passes; one of 13 or more gives 13 and is refused.
    const std::size_t length = strnlen(name, cvServices::datasetSize);
    if (length == 0 || length > static_cast<std::size_t>(cvServices::datasetMaxLen))
        return false;
    std::memcpy(block, name, length);
    return true;
}

// A buffer size as the DMS's 16-bit size argument.
std::int16_t DmsSize(int size)
{
    // Without the clamp a size of 40000 would wrap to -25536; it is passed as 32767 instead.
    return static_cast<std::int16_t>(std::clamp(size, 0, static_cast<int>(SHRT_MAX)));
}

// One CVGETDATA request: the code goes into the buffer, the answer comes
// back in it. The buffer is left empty when the code does not fit or the
// DMS fails, so that a request code is never taken for an answer.
int Request(LONG doc, const char* code, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return CV_STOREFAILED;
    const std::size_t codeLength = std::strlen(code);
    // The code has to fit with its terminator: "%D" needs a buffer of at least 3 bytes.
    if (codeLength >= static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return CV_STOREFAILED;
    }
    std::memcpy(buffer, code, codeLength + 1);
    const int result = CallDms(noPreparation, [&] { return CVGETDATA(doc, buffer, DmsSize(size)); });
    // On success the last byte is forced to zero, so an answer that fills the whole buffer still
    // ends inside it.
    if (result != 0)
        buffer[0] = '\0';
    else
        buffer[size - 1] = '\0';
    return result;
}

// The common course of an operation on a document of a dataset: switch the
// dataset, then the call under the busy flag, then the error mapping. A
// failed switch is returned as it is; only the searches map it.
template <class Call>
int OnDocument(cvServices& services, const char* dataset, unsigned preparation, cvDmsErrorMapping mapping,
               bool mapSwitchFailure, Call call)
{
    // cvSetDataset shows no message itself. That is why a caller that wants a failed switch
    // reported has to ask for it with mapSwitchFailure.
    const int switched = services.cvSetDataset(dataset);
    if (switched != 0) {
        if (mapSwitchFailure)
            cvShowDmsError(switched, mapping);
        return switched;
    }
    const int result = CallDms(preparation, call);
    // Called for every result, 0 included. The caller still gets the DMS's own number, not a
    // mapped one.
    cvShowDmsError(result, mapping);
    return result;
}

// CVCHECKINOUT takes minus the number, which the lowest number has not.
bool CanNegate(LONG doc) { return doc != INT32_MIN; }

}  // namespace

// Creating an object loads the DMS if it is not loaded yet, so even a short-lived cvServices can
// cause a load.
cvServices::cvServices()
{
    if (cvNotLoaded()) {
        // A load that answers 0 has already refreshed the name. This covers other answers except
        // 1, provided the DMS now says it is loaded.
        if (cvLoadCorvane() != 1 && !cvNotLoaded())
            RefreshCurrentDataset();
    }
    // The cached name is shared, so once it is filled, later objects skip this request.
    if (CurrentDataset.GtTextStrLen() <= 1)
        RefreshCurrentDataset();
}

// ---------------------------------------------------------------- loading

int cvServices::cvNotLoaded()
{
    return CallDms(noPreparation, [] { return CVNOTLOADED(); });
}

// Loads the DMS with the command from cvGlobal. Only the answer 0 refreshes the dataset name and
// has the title of an open main folder window set again.
int cvServices::cvLoadCorvane()
{
    const char* command = cvGlobal::cvGetCVCommand();
    const int result = CallDms(noPreparation, [&] { return CVLOADCORVANE(command); });
    if (result == 0) {
        RefreshCurrentDataset();
        if (cvGlobal::cvGetMainFolder() != nullptr) {
            // SendMessage returns only after the window has handled the message, so the dataset
            // name must be refreshed before this point.
            if (HWND window = cvFolderIcon::AlreadyOpenAs(cvMainFolderNumber))
                SendMessage(window, DM_SETMAINTITLE, 0, 0);
        }
    }
    return result;
}

// A DMS that is not loaded counts as a successful exit.
int cvServices::cvExitCorvane()
{
    if (cvNotLoaded())
        return 0;
    return CallDms(noPreparation, [] { return CVEXITCORVANE(); });
}

// Answers from the cache; GetCVCurrDataset asks the DMS.
const char* cvServices::cvGetCurrentDataset() const { return CurrentDataset.GtTextPtr(); }

// The buffer must hold datasetSize bytes, as no size is passed. After a failed request it is an
// empty string, which equals no valid name, so the comparisons in cvChangeDataset and cvSetDataset
// then go on to switch.
void cvServices::GetCVCurrDataset(char* buffer)
{
    if (buffer != nullptr)
        Request(0, "%D", buffer, datasetSize);
}

void cvServices::RefreshCurrentDataset()
{
    char current[datasetSize];
    GetCVCurrDataset(current);
    // A failed request clears the cache rather than leaving an old name in it.
    if (current[0] == '\0')
        CurrentDataset = cvText();
    else
        CurrentDataset.StTextStr(current);
}

// Switches the dataset for good: unlike cvSetDataset it records the new name in the cache and
// reports errors to the user.
int cvServices::cvChangeDataset(const char* dataset)
{
    char wanted[datasetSize];
    if (!ToDatasetBlock(dataset, wanted)) {
        cvShowDmsError(CV_NODATASET, cvDmsErrorMapping::document);
        return CV_NODATASET;
    }
    char current[datasetSize];
    // Asked of the DMS and not taken from the cache, which does not follow the switches of
    // cvSetDataset.
    GetCVCurrDataset(current);
    if (std::strcmp(current, wanted) == 0)
        return 0;
    const int result = CallDms(noPreparation, [&] { return CVCHANGEDATASET(wanted); });
    cvShowDmsError(result, cvDmsErrorMapping::document);
    if (result == 0)
        CurrentDataset.StTextStr(wanted);
    return result;
}

// The empty name makes the DMS run its choosing dialog. The choice is known only to the DMS, so
// the name is read back afterwards.
int cvServices::cvChangeDataset()
{
    const int result = CallDms(noPreparation, [] { return CVCHANGEDATASET(""); });
    if (result == 0)
        RefreshCurrentDataset();
    return result;
}

int cvServices::cvGetUserCode(char* buffer, int size) { return Request(0, "%U", buffer, size); }

// The request is 13 characters long, so the buffer needs at least 14 bytes even if the answer is
// shorter.
int cvServices::cvGetStringsFile(char* buffer, int size)
{
    return Request(0, "%Ocorvane.ctx", buffer, size);
}

// Builds the title from two DMS answers around the product name. The requests themselves are
// desktop strings. The buffer gets a title even when a request failed; the missing part is then
// empty.
int cvServices::cvGetMainTitle(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return CV_STOREFAILED;
    buffer[0] = '\0';
    char first[titleAnswerSize] = {};
    char second[titleAnswerSize] = {};
    {
        // Both requests are copied while the string object exists, so nothing depends on how long
        // the returned pointers last.
        cvStrings strings;
        const char* request = strings.cvGetString(titleFirstRequestId);
        if (request != nullptr)
            std::strncpy(first, request, titleAnswerSize - 1);
        request = strings.cvGetString(titleSecondRequestId);
        if (request != nullptr)
            std::strncpy(second, request, titleAnswerSize - 1);
    }
    int result;
    {
        // One flag spans both requests; the flags taken inside Request find 1 and leave it at 1.
        BusyFlag busy;
        // Request copies the code into the answer buffer, and source and target of that copy must
        // not overlap, hence the separate strings.
        const std::string firstCode = first;
        const std::string secondCode = second;
        result = Request(0, firstCode.c_str(), first, titleAnswerSize);
        // The second request is made even if the first failed. Of two failures the first is
        // returned.
        const int secondResult = Request(0, secondCode.c_str(), second, titleAnswerSize);
        if (result == 0)
            result = secondResult;
    }
    std::string title = std::string(first) + productInTitle + second;
    // Cut to leave room for the terminator: a buffer of 20 bytes gets at most 19 characters.
    title.resize(std::min(title.size(), static_cast<std::size_t>(size - 1)));
    std::memcpy(buffer, title.c_str(), title.size() + 1);
    return result;
}

int cvServices::cvGetRecord(int kind, int key, int operation, void* record, int size)
{
    if (record == nullptr || size <= 0)
        return CV_STOREFAILED;
    // For a keyed read the caller puts the key at the start of the record first, as ReadUserRecord
    // does; the same memory then receives the record.
    return CallDms(dontDisable, [&] {
        return CVGETRECORD(static_cast<std::int16_t>(kind), static_cast<std::int16_t>(key),
                           static_cast<std::int16_t>(operation), record, DmsSize(size));
    });
}

namespace {

// The user's own record, keyed by the user code; false when it cannot be read.
bool ReadUserRecord(cvServices& services, std::uint8_t (&record)[cvrec_user::Size])
{
    std::memset(record, 0, sizeof record);
    char code[userCodeSize];
    // An empty code is refused, because it would be used as a blank key.
    if (services.cvGetUserCode(code, sizeof code) != 0 || code[0] == '\0')
        return false;
    std::memcpy(record, code, std::strlen(code) + 1);
    return services.cvGetRecord(CV_REC_USER, 1, CV_OP_KEYED, record, sizeof record) == 0;
}

}  // namespace

cvText cvServices::cvGetUserAccessCode()
{
    std::uint8_t record[cvrec_user::Size];
    if (!ReadUserRecord(*this, record))
        return cvText();
    // The field has a fixed width and may be filled to its end without a terminator. The length is
    // therefore bounded, and the string adds the zero that cvText needs.
    const char* access = reinterpret_cast<const char*>(record + cvrec_user::Access);
    const std::string code(access, strnlen(access, cvrec_user::AccessSize));
    return cvText(code.c_str());
}

// Compares the two manager bytes of the user's record with the mark from the DMS strings. A record
// that cannot be read means no manager rights.
bool cvServices::IsUserSysMgr()
{
    std::uint8_t record[cvrec_user::Size];
    if (!ReadUserRecord(*this, record))
        return false;
    cvStrings strings;
    const char* mark = strings.cvGetCorvaneString(sysMgrMarkId);
    // Without a two-character mark nobody is a manager: an empty or missing
    // string must not match the blank mark of every ordinary user.
    if (mark == nullptr || strnlen(mark, 2) < 2)
        return false;
    // Compared as unsigned bytes: where char is signed, a mark byte of 196 would be -60 and never
    // equal the record's byte.
    return record[cvrec_user::Manager] == static_cast<std::uint8_t>(mark[0]) &&
           record[cvrec_user::Manager + 1] == static_cast<std::uint8_t>(mark[1]);
}

// Answers 1 when the DMS is busy, 0 when it is not and -1 when it is not loaded.
int cvServices::cvCheckBusy()
{
    if (cvNotLoaded())
        return -1;
    std::int16_t answer = 0;
    // The call serves only as a probe: the answer is ignored, and any result other than CV_BUSY
    // counts as not busy.
    const int result = CallDms(noPreparation, [&] { return CVVALIDOPTION(145, &answer); });
    return result == CV_BUSY ? 1 : 0;
}

// The quiet switch before a single operation: no message on failure, and CurrentDataset keeps its
// name.
int cvServices::cvSetDataset(const char* dataset)
{
    char wanted[datasetSize];
    if (!ToDatasetBlock(dataset, wanted))
        return CV_NODATASET;
    char current[datasetSize];
    GetCVCurrDataset(current);
    // No switch is needed when the DMS is already on the wanted dataset, or on the one standing
    // for all of them.
    if (std::strcmp(current, wanted) == 0 || std::strcmp(current, allDatasets) == 0)
        return 0;
    return CallDms(noPreparation, [&] { return CVCHANGEDATASET(wanted); });
}

// ---------------------------------------------------------------- documents

int cvServices::cvRetrieveDoc(const char* dataset, LONG doc)
{
    char fileName[128] = {};
    const int result = OnDocument(*this, dataset, checkApp | dontDisable, cvDmsErrorMapping::document, false,
                                  [&] { return CVRETRIEVE(doc, fileName, sizeof fileName, 1); });
    // Only a successful retrieval is noted in cvDocStates; the overload with a buffer leaves this
    // out.
    if (result == 0)
        cvDocStates::Get().Opened(doc);
    return result;
}

int cvServices::cvRetrieveDoc(const char* dataset, LONG doc, char* buffer, int size, int mode)
{
    // Checked before OnDocument, so a call without a usable buffer does not switch the dataset.
    if (buffer == nullptr || size <= 0)
        return CV_STOREFAILED;
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false, [&] {
        return CVRETRIEVE(doc, buffer, DmsSize(size), static_cast<std::int16_t>(mode));
    });
}

int cvServices::cvEndRetrieve(const char* dataset, LONG doc)
{
    const std::uint16_t reserved[8] = {};
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVENDRETRIEVE(doc, reserved); });
}

int cvServices::cvPreviewDoc(const char* dataset, LONG doc)
{
    return OnDocument(*this, dataset, checkApp | dontDisable, cvDmsErrorMapping::document, false,
                      [&] { return CVPREVIEW(doc); });
}

int cvServices::cvComment(const char* dataset, LONG doc)
{
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVCOMMENT(doc); });
}

int cvServices::cvAddInfo(const char* dataset, LONG doc)
{
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVADDINFO(doc); });
}

int cvServices::cvCheckIn(const char* dataset, LONG doc)
{
    // The refusal comes before OnDocument, which would otherwise show the error, so it is shown
    // here.
    if (!CanNegate(doc)) {
        cvShowDmsError(CV_NOTFOUND, cvDmsErrorMapping::document);
        return CV_NOTFOUND;
    }
    // Document 1234 goes to the DMS as -1234, with 0 for checking in; cvCheckOut passes 1.
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVCHECKINOUT(-doc, 0); });
}

int cvServices::cvCheckOut(const char* dataset, LONG doc)
{
    if (!CanNegate(doc)) {
        cvShowDmsError(CV_NOTFOUND, cvDmsErrorMapping::document);
        return CV_NOTFOUND;
    }
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVCHECKINOUT(-doc, 1); });
}

int cvServices::cvChangeProfile(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVCHANGE(*doc); });
}

int cvServices::cvDeleteProfile(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVDELETE(*doc, 1); });
}

int cvServices::cvAddProfile(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_STOREFAILED;
    // CVADD takes the pointer itself, not the number as in cvChangeProfile, so doc must stay valid
    // until the call returns.
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVADD(doc, 3); });
}

int cvServices::cvGotoProfile(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    // A name the block cannot hold is refused by the switch before the call.
    char block[datasetSize];
    ToDatasetBlock(dataset, block);
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVACTIVATE(doc, block); });
}

int cvServices::cvVersCtrl(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    // A name the block cannot hold is refused by the switch before the call.
    char block[datasetSize];
    ToDatasetBlock(dataset, block);
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVACTIVATEVERSIONS(doc, block); });
}

int cvServices::cvGlobalCopy(const char* dataset, const char* target, LONG* doc)
{
    char targetBlock[datasetSize];
    if (doc == nullptr)
        return CV_NOTFOUND;
    // Only the source dataset is switched to; the target is just named in the call. It is checked
    // first, so that a bad target leaves the current dataset alone.
    if (!ToDatasetBlock(target, targetBlock)) {
        cvShowDmsError(CV_NODATASET, cvDmsErrorMapping::document);
        return CV_NODATASET;
    }
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::document, false,
                      [&] { return CVGLOBALCOPY(doc, 3, targetBlock); });
}

int cvServices::cvLaunchApp(const char* dataset, LONG doc, const char* application)
{
    // One byte longer than the longest code and zero-filled, so the copy always ends in a zero. A
    // longer code is cut, and a null one is passed as an empty code.
    char code[CV_APPCODE_MAXLEN + 1] = {};
    if (application != nullptr)
        std::memcpy(code, application, strnlen(application, CV_APPCODE_MAXLEN));
    return OnDocument(*this, dataset, checkApp | dontDisable, cvDmsErrorMapping::none, false,
                      [&] { return CVLAUNCH(doc, code); });
}

int cvServices::cvGetDocName(const char* dataset, LONG* doc, char* buffer, int size)
{
    if (doc == nullptr || buffer == nullptr || size <= 0)
        return CV_STOREFAILED;
    // Done without OnDocument: errors are returned but not shown, and Request takes the busy flag
    // itself. After a failed switch the buffer is untouched.
    const int switched = cvSetDataset(dataset);
    if (switched != 0)
        return switched;
    return Request(*doc, "%M", buffer, size);
}

int cvServices::cvGetAppCode(const char* dataset, LONG* doc, char* buffer, int size)
{
    if (doc == nullptr || buffer == nullptr || size <= 0)
        return CV_STOREFAILED;
    const int switched = cvSetDataset(dataset);
    if (switched != 0)
        return switched;
    return Request(*doc, "%L", buffer, size);
}

int cvServices::cvAddToMarkList(const char* dataset, LONG doc, int flag)
{
    return OnDocument(*this, dataset, noPreparation, cvDmsErrorMapping::none, false,
                      [&] { return CVMARKPROFILE(doc, static_cast<std::int16_t>(flag)); });
}

int cvServices::cvClearMarkList(const char* dataset)
{
    return OnDocument(*this, dataset, noPreparation, cvDmsErrorMapping::none, false,
                      [] { return CVCLEARMARKLIST(); });
}

// ---------------------------------------------------------------- searches

int cvServices::cvProfileSearch(const char* dataset, LONG* doc, int flag)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    // A name the block cannot hold is refused by the switch before the call.
    char block[datasetSize];
    ToDatasetBlock(dataset, block);
    // The call needs places for these values, but they are dropped on return; the caller sees only
    // the result and doc.
    std::int16_t count = 0;
    std::int32_t total = 0;
    char picked[9] = {};
    // Here and in cvSearch a failed switch is shown to the user as a search error too.
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::search, true, [&] {
        return CVSEARCHPROFILE2(doc, block, &count, &total, picked, flag != 0 ? 1 : 0);
    });
}

int cvServices::cvSearch(const char* dataset, LONG* doc, const char* criteria, int flag)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    // A name the block cannot hold is refused by the switch before the call.
    char block[datasetSize];
    ToDatasetBlock(dataset, block);
    // The DMS reads at most a block's worth of criteria.
    char text[fullTextSize] = {};
    // At most fullTextSize - 1 bytes are copied, so the zero at the end of the block stays. Null
    // criteria search with an empty text.
    if (criteria != nullptr)
        std::memcpy(text, criteria, strnlen(criteria, fullTextSize - 1));
    std::int16_t count = 0;
    std::int32_t total = 0;
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::search, true, [&] {
        return CVSEARCHTEXT2(doc, block, &count, &total, text, flag != 0 ? 1 : 0);
    });
}

int cvServices::cvSearchResult(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    // Unlike the two searches above, this one and cvWorklist return a failed switch without
    // showing it.
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::searchResult, false,
                      [&] { return CVSEARCHRES(doc); });
}

int cvServices::cvWorklist(const char* dataset, LONG* doc)
{
    if (doc == nullptr)
        return CV_NOTFOUND;
    return OnDocument(*this, dataset, checkApp, cvDmsErrorMapping::search, false,
                      [&] { return CVWORKLIST(doc); });
}

int cvServices::cvSearchScope()
{
    // The scope is not tied to a dataset, so no switch is made. Here 1 goes without a record; the
    // overload below passes 0 with one.
    return CallDms(checkApp, [] { return CVSETSEARCHSCOPE(1, nullptr); });
}

int cvServices::cvSearchScope(cvscope_t scope)
{
    ::cvscope_t record;
    // Copied rather than cast, because the byte array need not be aligned for the DMS's structure.
    // The sizes are equal by the assertion at the top.
    std::memcpy(&record, scope.bytes, sizeof record);
    return CallDms(checkApp, [&] { return CVSETSEARCHSCOPE(0, &record); });
}

int cvServices::cvGetSearchScope(cvscope_t& scope)
{
    ::cvscope_t record{};
    // The record is copied out even when the call fails, so the caller's scope is overwritten
    // either way and the result must be checked.
    const int result = CallDms(checkApp, [&] { return CVGETSEARCHSCOPE(&record); });
    std::memcpy(scope.bytes, &record, sizeof record);
    return result;
}

// ---------------------------------------------------------------- criteria

void cvServices::cvGtQBECrit(char* criteria, char* comment)
{
    if (criteria == nullptr || comment == nullptr)
        return;
    // The DMS writes into zeroed blocks of full size, which are then copied whole: the caller's
    // buffers must hold qbeSize and qbeCommentSize bytes. When memory runs out both come back
    // zeroed instead of keeping old contents.
    std::unique_ptr<char[]> qbe(new (std::nothrow) char[qbeSize]());
    std::unique_ptr<char[]> note(new (std::nothrow) char[qbeCommentSize]());
    if (!qbe || !note) {
        std::memset(criteria, 0, qbeSize);
        std::memset(comment, 0, qbeCommentSize);
        return;
    }
    CallDms(noPreparation, [&] { return CVGETQBE(qbe.get(), note.get()); });
    std::memcpy(criteria, qbe.get(), qbeSize);
    std::memcpy(comment, note.get(), qbeCommentSize);
}

void cvServices::cvGtFullTextCrit(char* criteria)
{
    if (criteria == nullptr)
        return;
    // The same course as for the QBE criteria, with one block of fullTextSize bytes.
    std::unique_ptr<char[]> text(new (std::nothrow) char[fullTextSize]());
    if (!text) {
        std::memset(criteria, 0, fullTextSize);
        return;
    }
    CallDms(noPreparation, [&] { return CVGETFULLTEXT(text.get()); });
    std::memcpy(criteria, text.get(), fullTextSize);
}

void cvServices::cvStQBECrit(const char* criteria, const char* comment)
{
    if (criteria == nullptr)
        return;
    // A missing comment is replaced by a zeroed block of full size. Null criteria, in contrast,
    // leave the DMS's criteria as they are.
    const char noComment[qbeCommentSize] = {};
    CallDms(noPreparation, [&] { return CVSETQBE(criteria, comment != nullptr ? comment : noComment); });
}

void cvServices::cvStFullTextCrit(const char* criteria)
{
    if (criteria == nullptr)
        return;
    CallDms(noPreparation, [&] { return CVSETFULLTEXT(criteria); });
}

// Converts by way of the DMS's own current criteria: saves them, sets the given ones, has them
// converted and puts the saved ones back. The result is null only when its own block cannot be
// allocated; other failures give an empty text.
std::unique_ptr<char[]> cvServices::cvQBEToFull(const char* criteria, const char* comment)
{
    std::unique_ptr<char[]> fullText(new (std::nothrow) char[fullTextSize]());
    if (!fullText || criteria == nullptr)
        return fullText;
    std::unique_ptr<char[]> savedQbe(new (std::nothrow) char[qbeSize]());
    std::unique_ptr<char[]> savedComment(new (std::nothrow) char[qbeCommentSize]());
    // Without room to save the current criteria nothing is converted, since they could not be put
    // back.
    if (!savedQbe || !savedComment)
        return fullText;
    const char noComment[qbeCommentSize] = {};
    // One flag covers the whole sequence, so a change poll running in between is turned away while
    // the borrowed criteria are set.
    BusyFlag busy;
    CVGETQBE(savedQbe.get(), savedComment.get());
    CVSETQBE(criteria, comment != nullptr ? comment : noComment);
    CVDONTCHECKAPP();
    // A failed conversion may have written part of a text, so the block is cleared.
    if (CVQBETOFULLTEXT(fullText.get()) != 0)
        std::memset(fullText.get(), 0, fullTextSize);
    // Runs after a failed conversion too, so the user's criteria are back in either case.
    CVSETQBE(savedQbe.get(), savedComment.get());
    return fullText;
}

// ---------------------------------------------------------------- change feed

int cvServices::cvGetChanges(LONG& since, std::vector<cvDocChange>& changes)
{
    if (CVNOTLOADED())
        return CV_NOTLOADED;
    // Has to be tested before CallDms, which sets the flag itself.
    if (playingintcall)
        return CV_BUSY;
    // Enough for a tick's changes in one read; more come in further pages.
    constexpr std::int16_t page = 256;
    // Static to keep 256 records off the stack. A nested call during the read is stopped by the
    // busy test above before it reaches the buffer.
    static cvchange_t buffer[page];
    // The DMS advances this copy; since keeps its value until the page has been added to changes.
    std::int32_t at = since;
    for (;;) {
        std::int16_t count = 0;
        const int result = CallDms(noPreparation, [&] { return CVCHANGES(&at, buffer, page, &count); });
        if (result != 0)
            return result;
        for (int i = 0; i < count; ++i) {
            const cvchange_t& c = buffer[i];
            cvDocChange& out = changes.emplace_back();
            out.doc = c.doc;
            out.version = c.version;
            // These texts have a fixed width and may lack a terminator, so each length is bounded
            // by its field.
            out.checkedOutBy.assign(c.checkedOutBy, strnlen(c.checkedOutBy, sizeof c.checkedOutBy));
            out.checkedOutSince.assign(c.checkedOutSince, strnlen(c.checkedOutSince, sizeof c.checkedOutSince));
            out.editSequence = c.editSequence;
            out.editedBy.assign(c.editedBy, strnlen(c.editedBy, sizeof c.editedBy));
        }
        // Moved on page by page: if a later page fails, since matches the changes already added,
        // and the next call goes on from there without repeating them.
        since = at;
        // A page that is not full is the last. 300 changes come as 256 and 44; exactly 256 take a
        // second read that brings none.
        if (count < page)
            return 0;
    }
}
