// A loaded DMS on a temporary store (of each kind) with two datasets and
// three users, and a queue of answers for its dialogs.
#pragma once

#include "cvint/cvint.h"
#include "cvint/cvint_automation.h"
#include "cvint/store.h"
#include "tests/cvint/store_kinds.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DmsTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues the answer to the next dialog; it must be of that kind.
    void answer(const std::string& kind, std::function<void(PdDmsDialog&)> fill);
    // Loads the DMS as login; the previous session ends first.
    CVRESULT loadAs(const std::string& login);
    // Writes a file under the temporary drive C: and returns its host path.
    std::string file(const std::string& name, const std::string& content);
    // Adds a document through the interface (profile form answered).
    CVDOC addDocument(const std::string& name, const std::string& content, const std::string& keywords = {});
    // Puts the DMS's string file into a store directory (as an installation
    // has it beside the program).
    static void installStrings(const std::string& dir);
    // The lines the launch script has written so far.
    std::vector<std::string> launched(std::size_t atLeast);
    // The store through a connection of its own, as another desktop or
    // dmsadmin has it.
    cvstore::DocumentStore& otherStore();
    bool onPostgres() const { return GetParam() == StoreKind::Postgres; }

    TempDrives drives;
    std::optional<TestStore> store;
    std::unique_ptr<cvstore::DocumentStore> second;
    std::string storeDir, workDir, launchLog;
    std::deque<std::pair<std::string, std::function<void(PdDmsDialog&)>>> answers;
    std::vector<std::string> seen;  // kinds of the dialogs shown
};