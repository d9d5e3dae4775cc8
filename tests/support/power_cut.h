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

// A state of the trees watched: path to content, each path the tree's
// index, ':' and the path relative to its root; directories end with '/' and
// have no content.
using TreeState = std::map<std::string, std::string>;

class PowerCutRecorder {
public:
    // Starts recording the changes under hostRoot (an existing directory),
    // or under each of several.
    explicit PowerCutRecorder(std::string hostRoot);
    explicit PowerCutRecorder(std::vector<std::string> hostRoots);
    ~PowerCutRecorder();
    PowerCutRecorder(const PowerCutRecorder&) = delete;
    PowerCutRecorder& operator=(const PowerCutRecorder&) = delete;

    // Stops recording (also done by the destructor).
    void stop();

    const std::vector<PdFileChange>& changes() const { return changes_; }

    // Every distinct state a cut after 0, 1, ... all of the changes may
    // leave, the state without a cut included.
    std::vector<TreeState> possibleStates() const;

    // The trees as they are now.
    static TreeState snapshot(const std::vector<std::string>& hostRoots);
    static TreeState snapshot(const std::string& hostRoot) { return snapshot(std::vector<std::string>{hostRoot}); }

    // Makes the trees hold exactly state.
    static void materialize(const TreeState& state, const std::vector<std::string>& hostRoots);
    static void materialize(const TreeState& state, const std::string& hostRoot)
    {
        materialize(state, std::vector<std::string>{hostRoot});
    }

private:
    std::vector<std::string> roots_;
    TreeState start_;
    std::vector<PdFileChange> changes_;
    bool recording_ = true;
};
