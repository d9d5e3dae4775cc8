/*
 * Passes each noted file change to at most one observer; the atomic flag lets callers skip
 * preparing reports nobody wants.
 */
#include "platform/win/files_journal.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex observerMutex;
PdFileChangeObserver observer;
std::atomic<bool> observed{false};

} // namespace

void PdObserveFileChanges(PdFileChangeObserver o)
{
    std::lock_guard lock(observerMutex);
    observer = std::move(o);
    observed = static_cast<bool>(observer);
}

bool PdFileChangesObserved() { return observed.load(); }

void PdNoteFileChange(const PdFileChange& change)
{
    if (!observed.load())
        return;
    // The observer runs under this lock and must not call PdObserveFileChanges.
    std::lock_guard lock(observerMutex);
    if (observer)
        observer(change);
}
