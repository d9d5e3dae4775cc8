// Importing many files as documents, in transactions of a thousand so that
// other sessions can write in between and the write-ahead log stays small.
#pragma once

#include "cvint/store.h"

#include <functional>
#include <string>
#include <vector>

namespace cvstore {

struct ImportOptions {
    std::string dataset, author, app, keywords;
};

// Adds one profile per file (named by the file's base name, the
// application by option or by the file's extension); progress(done) after
// each. Returns the number imported; a failure stops the import after the
// transactions already committed.
std::size_t importFiles(Store& store, const ImportOptions& options, const std::vector<std::string>& files,
                        const std::function<void(std::size_t)>& progress = {});

}  // namespace cvstore
