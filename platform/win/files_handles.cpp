#include "platform/win/files_handles.h"

#include <mutex>
#include <set>

namespace pdfiles {

namespace {
std::mutex handlesMutex;
std::set<int>& handles()
{
    static std::set<int> open;
    return open;
}
} // namespace

void registerHandle(int fd)
{
    std::lock_guard lock(handlesMutex);
    handles().insert(fd);
}

bool isHandle(int fd)
{
    std::lock_guard lock(handlesMutex);
    return handles().count(fd) != 0;
}

bool unregisterHandle(int fd)
{
    std::lock_guard lock(handlesMutex);
    return handles().erase(fd) != 0;
}

} // namespace pdfiles
