// Automation of the DMS's dialogs for tests and unattended runs; the desktop
// never uses it.
//
// Every DMS dialog is described as a form (PdDmsDialog): named fields, an
// optional list of rows and named buttons. With a responder installed, the
// DMS hands each form to it instead of showing a window; the responder fills
// fields, selects rows and sets the answer to one of the buttons' keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct PdDmsField {
    std::string key, label, value;
    int maxLength = 0;  // 0: no limit
    bool multiline = false, readOnly = false, browseFile = false;
};

struct PdDmsButton {
    std::string key, label;
};

struct PdDmsDialog {
    // "profile", "goto", "confirm", "comment", "addinfo", "qbe", "fulltext",
    // "results", "worklist", "versions", "datasets", "scope", "preview"
    std::string kind;
    std::string title, message;
    std::vector<PdDmsField> fields;
    std::vector<std::string> rows;
    bool multiSelect = false;
    std::vector<int> selected;  // rows chosen (in and out)
    std::vector<PdDmsButton> buttons;
    std::string answer;  // the key of the button pressed; empty = closed

    PdDmsField* field(const std::string& key);
    std::string value(const std::string& key) const;
};

using PdDmsDialogResponder = std::function<void(PdDmsDialog&)>;

// Installs (or with an empty function removes) the responder.
void PdSetDmsDialogResponder(PdDmsDialogResponder responder);

// Makes the DMS take login as the operating-system login of this process
// (empty: the real one again), so that one test can act as two users.
void PdSetDmsLogin(const std::string& login);

// Makes the DMS look for its string file in dir when it is neither beside
// the program nor in a store directory (a store in a database has none).
void PdSetDmsStringsDirectory(const std::string& dir);
