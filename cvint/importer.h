// Importing many files as documents. The files' texts are read ahead on
// another thread while the store is written; the store's write lock is held
// for short transactions only (committed at least every commitEvery), so
// that other sessions' writes wait little.
#pragma once

#include "cvint/document_store.h"
#include "cvint/text_extract.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cvstore {

struct ImportOptions {
    std::string dataset, author, app, keywords;
    bool again = false;  // import files that the dataset holds already
    std::size_t textLimit = DefaultTextLimit;
    std::chrono::milliseconds commitEvery{500};
};

struct ImportNote {
    std::string file, what;
};

// What an import did, file by file: every file is in exactly one list or
// counted in notTried.
struct ImportReport {
    std::vector<std::pair<std::string, std::int32_t>> imported;  // file, document number
    std::vector<ImportNote> alreadyThere;  // what: the document that holds it
    std::vector<ImportNote> failed;        // what: the cause
    std::vector<std::string> textCut;      // imported, only the first textLimit bytes of text searchable
    std::size_t notTried = 0;              // left when the store itself failed
};

// The files that paths name: a file stands for itself, a directory for
// every file below it (sorted; links to directories are not followed).
// What is found below a directory and cannot be imported (not a regular
// file, a directory that cannot be read) is noted in skipped; a path that
// does not exist is refused (RefusedError). Names are kept as bytes.
std::vector<std::string> filesToImport(const std::vector<std::string>& paths, std::vector<ImportNote>& skipped);

// Adds one profile per file (named by the file's base name, the
// application by option or by the file's extension); progress(done, file)
// after each file. A file already imported into the dataset (same source
// path and content) is not imported again unless options.again. A file that
// cannot be imported is noted and the import goes on; a failure of the
// store itself ends it.
ImportReport importFiles(DocumentStore& store, const ImportOptions& options, const std::vector<std::string>& files,
                         const std::function<void(std::size_t, const std::string&)>& progress = {});

}  // namespace cvstore
