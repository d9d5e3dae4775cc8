// Copying a whole store directory into a new PostgreSQL store: datasets,
// groups, users, applications, and every document with its number, profile,
// check-out, versions and contents, and its indexed text.
#pragma once

#include "cvint/document_store.h"

#include <functional>

namespace cvstore {

class PgStore;

// Refused (StoreError) unless from is a store directory. progress(done,
// all) after each document. Returns the number of documents copied; the
// counts of both stores are compared at the end.
std::size_t copyStore(DocumentStore& from, PgStore& into,
                      const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace cvstore
