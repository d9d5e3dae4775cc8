// What a power cut may leave of a directory tree while files are changed
// through the file functions. The recorder watches every change under a host
// directory (platform/win/files_journal.h) and rebuilds, for a cut after
// each of them, every state of the tree the disk may hold afterwards under
// POSIX rules: a file's data and size are durable once the file was synced
// (until then the disk may hold what it held at its last sync), and a
// directory's entries once the directory was synced (until then each
// creation, removal and rename in it may be lost, in any combination in
// which a rename or removal does not outlive the entry it acted on). The
// tree as it is when the recorder starts counts as durable.
#pragma once

#include "platform/win/files_journal.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A state of a tree: relative path to content; directories end with '/'
// and have none.
using TreeState = std::map<std::string, std::string>;

class PowerCutRecorder {
public:
    // Starts recording the changes under hostRoot (an existing directory).
    explicit PowerCutRecorder(std::string hostRoot);
    ~PowerCutRecorder();
    PowerCutRecorder(const PowerCutRecorder&) = delete;
    PowerCutRecorder& operator=(const PowerCutRecorder&) = delete;

    // Stops recording (also done by the destructor).
    void stop();

    const std::vector<PdFileChange>& changes() const { return changes_; }

    // Every distinct state a cut after 0, 1, ... all of the changes may
    // leave, the state without a cut included.
    std::vector<TreeState> possibleStates() const;

    // The tree under hostRoot as it is now.
    static TreeState snapshot(const std::string& hostRoot);

    // Makes the tree under hostRoot hold exactly state.
    static void materialize(const TreeState& state, const std::string& hostRoot);

private:
    std::string root_;
    TreeState start_;
    std::vector<PdFileChange> changes_;
    bool recording_ = true;
};
