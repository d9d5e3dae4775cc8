// What a new store holds so that its creator can work at once: dataset
// "MAIN", group "STAF" ("Staff"), the creating login enrolled as a system
// manager, and two applications: "TEXT" (a text editor, files .txt) and
// "VIEWER" (a document viewer, files .pdf), both of the ordinary class.
#pragma once

#include "cvint/document_store.h"

#include <string>

namespace cvstore {

// The user code a login gets: its letters and digits in upper case, at most 8.
std::string userCodeForLogin(const std::string& login);

// The login's full name from the account database, empty when none.
std::string fullNameOfLogin(const std::string& login);

// Fills the store when it has no dataset and no user; false when it had some.
bool populateDefaults(DocumentStore& store, const std::string& login);

}  // namespace cvstore
