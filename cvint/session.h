// The state of the loaded DMS (one per process) and the frame every
// interface call runs in: not loaded, busy count, store failures turned into
// result codes.
#pragma once

#include "cvint/criteria.h"
#include "cvint/cvint.h"
#include "cvint/document_store.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvsess {

struct Session {
    std::unique_ptr<cvstore::DocumentStore> store;
    cvstore::User user;
    std::string dataset;  // current dataset, or "***"
    std::string workDir;  // host directory for retrieved and checked-out files

    cvcrit::QbeBlock qbe{};
    cvcrit::CommentBlock qbeComment{};
    cvcrit::FullTextBlock fullText{};
    cvscope_t scope{};

    std::optional<std::vector<cvstore::Hit>> lastResults;
    std::vector<CVDOC> marks;
    std::map<CVDOC, std::vector<std::string>> localCopies;  // of mode-2 retrievals, removed at their end
    std::map<CVDOC, int> chosenVersion;                      // from the versions list, for the next retrieval
    std::map<std::int16_t, std::vector<std::vector<char>>> recordLists;
    std::map<std::int16_t, std::size_t> recordCursors;
};

// The session, null while the DMS is not loaded.
Session* current();
void install(std::unique_ptr<Session> session);
void remove();

// Number of interface calls running (a DMS dialog lets the caller's message
// loop call in again).
int depth();

CVRESULT codeOf(cvstore::Refusal why);

// Runs body(session) as one interface call: CV_NOTLOADED without a session,
// a store failure becomes its result code.
template <class Body>
CVRESULT call(Body&& body);

// A bounded text argument: nullopt when it is null or has no terminator
// within maxLength + 1 bytes.
std::optional<std::string> textArg(const char* text, std::size_t maxLength);

// Copies text into an answer buffer (cut to size - 1, terminated).
void answer(char* buffer, std::int16_t size, const std::string& text);
// The same for a name the desktop shows: in its code page (1252).
void answerName(char* buffer, std::int16_t size, const std::string& utf8);

// The profile of doc, or a NotFound refusal.
cvstore::Profile requireProfile(Session& s, CVDOC doc);

// The file of a version (0: the chosen one, else the latest) copied to a
// new name in the work directory; returns its host path.
std::string copyToWork(Session& s, const cvstore::Profile& p, int version);

// The name the caller's DOS world knows a host file by (the host path when
// no drive covers it).
std::string dosName(const std::string& hostPath);

// The datasets a search of `dataset` covers under the session's scope.
std::vector<std::string> searchDatasets(Session& s, const std::string& dataset);

// The results list: the user picks a hit. CV_PICKED with *doc to retrieve,
// 0 with *doc (0 when none was picked).
CVRESULT pickFromList(const char* kind, const std::string& title, const std::vector<cvstore::Hit>& hits,
                      CVDOC* doc, char* pickedDataset);

class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

template <class Body>
CVRESULT call(Body&& body)
{
    Session* s = current();
    if (!s)
        return CV_NOTLOADED;
    CallScope scope;
    try {
        return body(*s);
    } catch (const cvstore::RefusedError& e) {
        return codeOf(e.why());
    } catch (const std::exception&) {
        return CV_STOREFAILED;
    }
}

}  // namespace cvsess
