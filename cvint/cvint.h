// The interface library of the Corvane document-management system (DMS).
//
// Every call is synchronous and may run the DMS's own dialogs. Results are
// 16-bit signed: 0 success, 2 the user picked a document to retrieve, a
// negative value a failure (the codes below). Document numbers are 32-bit
// signed. Texts are zero-terminated; a buffer passed with a size is never
// written beyond that size and its answer is always terminated.
//
// The DMS is one user's session over a store (see CVLOADCORVANE); it is not
// thread-safe: call it from the thread that loaded it. A document number
// names one document in the whole store, so the operations on a document work
// whatever the current dataset is; the current dataset is where new profiles,
// searches and the dataset request "%D" go.
#pragma once

#include <cstdint>

using CVRESULT = std::int16_t;
using CVDOC = std::int32_t;

// ---------------------------------------------------------------- results
inline constexpr CVRESULT CV_OK = 0;
inline constexpr CVRESULT CV_PICKED = 2;            // the user picked a document to retrieve
inline constexpr CVRESULT CV_NOTFOUND = -51;        // no such document; a search found nothing;
                                                    // from CVSEARCHRES: no results are kept
inline constexpr CVRESULT CV_DENIED = -52;          // the user lacks the right (not the author,
                                                    // not a system manager, not the one who checked it out)
inline constexpr CVRESULT CV_CHECKEDOUT = -53;      // the document is checked out (by another user,
                                                    // or check-out asked twice / check-in of one not out)
inline constexpr CVRESULT CV_STOREFAILED = -54;     // the store or a file could not be read or written,
                                                    // or the request itself was malformed
inline constexpr CVRESULT CV_BUSY = -57;            // the DMS is inside a call (CVVALIDOPTION)
inline constexpr CVRESULT CV_NOSTART = -58;         // the application could not be started (the DMS
                                                    // has said so in its own message)
inline constexpr CVRESULT CV_CANCELLED = -60;       // the user cancelled a DMS dialog
inline constexpr CVRESULT CV_NOTLOADED = -61;       // the DMS is not loaded
inline constexpr CVRESULT CV_NOTENROLLED = -62;     // the login is not a user of this DMS store
inline constexpr CVRESULT CV_NODATASET = -64;       // no such dataset, or the name is too long

// ---------------------------------------------------------------- blocks
// Sizes of the blocks the desktop keeps and passes back unread.
inline constexpr int CV_DATASET_SIZE = 13;          // dataset name buffer (names have at most 8 characters)
inline constexpr int CV_DATASET_MAXLEN = 8;
inline constexpr char CV_ALL_DATASETS[] = "***";    // current dataset of the all-datasets view
inline constexpr int CV_QBE_SIZE = 573;             // profile criteria
inline constexpr int CV_QBECOMMENT_SIZE = 65;       // comment criteria
inline constexpr int CV_FULLTEXT_SIZE = 225;        // full-text criteria
inline constexpr int CV_SCOPE_SIZE = 65;            // search scope
inline constexpr int CV_USERCODE_MAXLEN = 8;
inline constexpr int CV_APPCODE_MAXLEN = 8;
inline constexpr int CV_GROUPCODE_MAXLEN = 4;
inline constexpr int CV_DOCNAME_MAXLEN = 70;

// Profile criteria (573 bytes). All integers little-endian. Every text field
// is zero-terminated inside its width; an empty field sets no condition, so an
// all-zero block matches every profile.
//   off  size  field
//     0     4  number from (int32, 0 = open)
//     4     4  number to   (int32, 0 = open)
//     8    71  name pattern: * any run, ? one character, case ignored
//    79     9  application code (exact)
//    88     9  author (exact)
//    97     9  typist (exact)
//   106    11  created from, "YYYY-MM-DD"
//   117    11  created to
//   128    11  changed from
//   139    11  changed to
//   150   241  keywords: every word must be among the profile's keywords
//   391   161  additional information: every word must occur in it
//   552     9  checked out by (exact user code)
//   561     2  flags (uint16): 1 = only checked-out, 2 = only not checked-out
//   563    10  reserved, zero
namespace cvqbe {
inline constexpr int NumFrom = 0, NumTo = 4;
inline constexpr int Name = 8, NameSize = 71;
inline constexpr int App = 79, Author = 88, Typist = 97, CodeSize = 9;
inline constexpr int CreatedFrom = 106, CreatedTo = 117, ChangedFrom = 128, ChangedTo = 139, DateSize = 11;
inline constexpr int Keywords = 150, KeywordsSize = 241;
inline constexpr int AddInfo = 391, AddInfoSize = 161;
inline constexpr int CheckedOutBy = 552;
inline constexpr int Flags = 561;
inline constexpr std::uint16_t OnlyCheckedOut = 1, OnlyNotCheckedOut = 2;
}  // namespace cvqbe

// Comment criteria (65 bytes): a zero-terminated text of at most 64
// characters; every word must occur in the document's comment.
//
// Full-text criteria (225 bytes): a zero-terminated query of at most 224
// characters, so the block read as a text is the query itself. Query syntax:
// words (every one must occur), "a quoted phrase", OR between two terms,
// -word (must not occur), word* (prefix). Case is ignored. Ranked by BM25.
//
// Search scope (65 bytes):
//   off  size  field
//     0     1  mode: 0 = the current dataset, 1 = every dataset, 2 = the listed ones
//     1    64  up to 8 dataset names, 8 bytes each, zero-padded (mode 2)
struct cvscope_t {
    std::uint8_t mode;
    char datasets[8][8];
};
static_assert(sizeof(cvscope_t) == 65);
inline constexpr std::uint8_t CV_SCOPE_CURRENT = 0, CV_SCOPE_ALL = 1, CV_SCOPE_LISTED = 2;

// ---------------------------------------------------------------- records
// Records read with CVGETRECORD (key number always 1). Texts are
// zero-terminated within their width; integers little-endian.
inline constexpr std::int16_t CV_REC_USER = 2, CV_REC_APP = 3, CV_REC_GROUP = 7, CV_REC_DATASET = 16;
inline constexpr std::int16_t CV_OP_NEXT = 1, CV_OP_KEYED = 3, CV_OP_FIRST = 4;
// kind 2, user, 252 bytes:
//   0 user code (9), 9 full name (42), 51 access code = group code (15),
//   66 manager mark (2: corvane.ctx 3630 when a system manager, else blanks),
//   68 operating-system login (33), 101 default dataset (13), 114 reserved
namespace cvrec_user {
inline constexpr int Size = 252, Code = 0, FullName = 9, FullNameSize = 42, Access = 51, AccessSize = 15;
inline constexpr int Manager = 66, Login = 68, LoginSize = 33, Dataset = 101;
}
// kind 3, application, 505 bytes:
//   0 code (9), 9 description (81), 90 command line (256: a program and its
//   fixed arguments, blank-separated, "..." to group; the file is the last
//   argument), 346 file extension (9), 355 reserved, 372 class (2: corvane.ctx
//   3692 ordinary, 3693 mark-list application), 374 reserved
namespace cvrec_app {
inline constexpr int Size = 505, Code = 0, Description = 9, DescriptionSize = 81;
inline constexpr int Command = 90, CommandSize = 256, Extension = 346, ExtensionSize = 9, Class = 372;
}
// kind 7, group, 101 bytes: 0 code (5), 5 name (96)
namespace cvrec_group {
inline constexpr int Size = 101, Code = 0, CodeSize = 5, Name = 5, NameSize = 96;
}
// kind 16, dataset, 96 bytes:
//   0 number (uint32), 4 reserved (1), 5 name (13), 18 description (61),
//   79 profile count (uint32), 83 reserved
namespace cvrec_dataset {
inline constexpr int Size = 96, Number = 0, Name = 5, Description = 18, DescriptionSize = 61, Count = 79;
}

// A document's state as the change feed reports it (CVCHANGES). Texts are
// zero-terminated within their width.
struct cvchange_t {
    std::int32_t sequence;      // the feed's position after this change
    CVDOC doc;
    std::int32_t version;       // current version number; 0: the document is deleted
    std::int32_t editSequence;  // sequence of its last profile or content change (0: none)
    char checkedOutBy[9];       // user code; empty when checked in
    char editedBy[9];           // user code of that last change
    char checkedOutSince[20];   // "YYYY-MM-DD HH:MM:SS", UTC; empty when checked in
};

// ---------------------------------------------------------------- functions
extern "C" {

// Non-zero while the DMS is not loaded.
CVRESULT CVNOTLOADED();
// Loads the DMS on the store the command text names (null or empty: the
// default store, created on first use). Syntax, blank-separated words:
//   [store=<DOS or host directory>] [dataset=<name>]
// 0 loaded; CV_NOTENROLLED when the login is no user of the store;
// CV_STOREFAILED when the store cannot be opened; CV_NODATASET for a bad dataset.
CVRESULT CVLOADCORVANE(const char* command);
// Unloads the DMS; ends every retrieval still open. 0.
CVRESULT CVEXITCORVANE();

// The buffer holds a request on entry and the answer on return (cut to size-1):
//   "%D" current dataset; "%M" the document's name; "%L" its application
//   code; "%U" user code; "%O<file>" the full DOS path of the DMS file <file>
//   (only "corvane.ctx"); "%N" the user's full name (the code when none);
//   "%T" the current dataset as a title ("All datasets" for "***").
//   doc is 0 except for %M and %L. Names (%M, %N, and the names and
//   descriptions in records) are in code page 1252, '?' for a character it
//   lacks. An unknown request: CV_STOREFAILED and an empty answer.
CVRESULT CVGETDATA(CVDOC doc, char* text, std::int16_t size);

// Makes the named dataset (at most 12 bytes read) current; "***" is the
// all-datasets view. An empty name: the user chooses from a list.
CVRESULT CVCHANGEDATASET(const char* name);

// (1, null): the scope dialog; (0, scope): sets the scope.
CVRESULT CVSETSEARCHSCOPE(std::int16_t flag, const cvscope_t* scope);
CVRESULT CVGETSEARCHSCOPE(cvscope_t* scope);

// Profile and full-text criteria of the session (blocks described above).
CVRESULT CVGETQBE(char* criteria, char* comment);
CVRESULT CVSETQBE(const char* criteria, const char* comment);
CVRESULT CVGETFULLTEXT(char* criteria);
CVRESULT CVSETFULLTEXT(const char* criteria);
// Renders the current profile criteria as a full-text query into the
// 225-byte block. Non-zero when they cannot be expressed (e.g. empty).
CVRESULT CVQBETOFULLTEXT(char* criteria);

// Preparatory calls of the interface. This DMS neither checks the calling
// application nor disables the caller's windows during a call, so both
// answer 0 and change nothing.
CVRESULT CVDONTCHECKAPP();
CVRESULT CVDONTDISABLE();

// Mode 1: copies the document's current file to the work directory and opens
// it with its application's command (CV_NOSTART when it cannot start, after
// the DMS's own message). Mode 2: makes a local copy and writes its full
// DOS path into text (CV_STOREFAILED when it does not fit). A retrieval is a
// read: it is allowed while another user has the document checked out.
CVRESULT CVRETRIEVE(CVDOC doc, char* text, std::int16_t size, std::int16_t mode);
// Ends a retrieval: removes the local copy. reserved: eight zero words.
CVRESULT CVENDRETRIEVE(CVDOC doc, const std::uint16_t* reserved);

// A read-only viewer window of the document's text (modal).
CVRESULT CVPREVIEW(CVDOC doc);
// The comment / additional information dialog; saved on OK.
CVRESULT CVCOMMENT(CVDOC doc);
CVRESULT CVADDINFO(CVDOC doc);
// The profile form on an existing profile; saved on OK.
CVRESULT CVCHANGE(CVDOC doc);
// Deletes the profile with its versions and files. confirm 1: asks first.
// Only its author or a system manager; never while checked out.
CVRESULT CVDELETE(CVDOC doc, std::int16_t confirm);
// The profile form on a new profile in the current dataset with a file to
// import; *doc becomes its number (0 when none was made). mode is 3.
CVRESULT CVADD(CVDOC* doc, std::int16_t mode);

// negdoc is minus the document number. out 1: check out (copies the file to
// the work directory and marks the profile); 0: check in (imports the working
// file as a new version and clears the mark).
CVRESULT CVCHECKINOUT(CVDOC negdoc, std::int16_t out);

// Go to profile: the profile form of *doc (0: asks for a number) in dataset;
// CV_PICKED when the user asks to retrieve it (*doc set).
CVRESULT CVACTIVATE(CVDOC* doc, const char* dataset);
// The versions list of *doc; CV_PICKED when a version is chosen to retrieve
// (the next CVRETRIEVE of *doc gives that version).
CVRESULT CVACTIVATEVERSIONS(CVDOC* doc, const char* dataset);

// Copies the profile and its current file to the target dataset; *doc
// becomes the copy. mode is 3.
CVRESULT CVGLOBALCOPY(CVDOC* doc, std::int16_t mode, const char* target);

// Profile search in dataset ("***" or empty: by the scope). flag 1: runs at
// once with the criteria set by CVSETQBE; 0: the search form first. The
// results are kept for CVSEARCHRES; the user picks one: CV_PICKED with *doc
// (0 with *doc when picked without retrieving). count = number found
// (saturated), total = the same unsaturated, picked = the picked document's
// dataset (9 bytes).
CVRESULT CVSEARCHPROFILE2(CVDOC* doc, const char* dataset, std::int16_t* count, std::int32_t* total,
                          char* picked, std::int16_t flag);
// Full-text search the same way; criteria (at most 224 characters read), when
// not empty, become the current full-text criteria first.
CVRESULT CVSEARCHTEXT2(CVDOC* doc, const char* dataset, std::int16_t* count, std::int32_t* total,
                       const char* criteria, std::int16_t flag);
// The last results again; CV_NOTFOUND when none are kept.
CVRESULT CVSEARCHRES(CVDOC* doc);
// The user's worklist: the documents they authored, typed or checked out, most
// recently changed first.
CVRESULT CVWORKLIST(CVDOC* doc);

// Reads records of a kind (key is 1): op 4 first, 1 next, 3 the record keyed
// by the text at the buffer's start. 0 = a record was returned; CV_NOTFOUND at
// the end or for an unknown key; CV_STOREFAILED when size is too small.
CVRESULT CVGETRECORD(std::int16_t kind, std::int16_t key, std::int16_t op, void* buffer, std::int16_t size);

// Launches the application (code, at most 8 characters read) once: with the
// marked documents of the mark list when it is not empty, else with doc.
// CV_NOTFOUND for an unknown application, CV_NOSTART when it cannot start.
CVRESULT CVLAUNCH(CVDOC doc, const char* app);
// flag 0: marks doc; 1: unmarks it.
CVRESULT CVMARKPROFILE(CVDOC doc, std::int16_t flag);
CVRESULT CVCLEARMARKLIST();

// The change feed (an extension of this DMS): the documents whose check-out,
// version or profile changed after sequence *since (0: every document that
// ever changed), at most max of them in sequence order, whoever changed them.
// *count is set to their number and *since to the last one's sequence (left
// as it was when there is none); fewer than max means nothing more is there.
// Asked again with that *since while the store has not changed, it answers
// without reading the store. CV_STOREFAILED for null pointers or max < 1.
CVRESULT CVCHANGES(std::int32_t* since, cvchange_t* changes, std::int16_t max, std::int16_t* count);

// option 145: may a DMS operation start now? CV_BUSY while the DMS is inside
// a call; else 0 with *answer 1. Other options: 0 with *answer 0.
CVRESULT CVVALIDOPTION(std::int16_t option, std::int16_t* answer);

}  // extern "C"
