// The changes the file functions make to the file system, reported one by
// one to an observer (an extension, for tests of what a power loss in the
// middle of a save leaves behind). Paths are host paths.
#pragma once

#include <functional>
#include <string>

struct PdFileChange {
    enum class Kind {
        create,        // a new, empty file under path
        write,         // bytes written into path's file at offset
        truncate,      // path's file cut (or extended) to offset bytes
        syncFile,      // path's file's data and size made durable
        rename,        // path's entry now named target (replacing what target named)
        remove,        // path's entry removed
        makeDirectory, // a new, empty directory under path
        syncDirectory, // the entries of directory path made durable
    };
    Kind kind = Kind::create;
    std::string path;
    std::string target;
    long long offset = 0;
    std::string bytes;
};

using PdFileChangeObserver = std::function<void(const PdFileChange&)>;

// Sets the observer of every change from now on (an empty function: none).
void PdObserveFileChanges(PdFileChangeObserver observer);

// Reports a change to the observer, if there is one (the file functions'
// own call).
void PdNoteFileChange(const PdFileChange& change);

// Whether an observer is set, so that reports are built only then.
bool PdFileChangesObserved();
