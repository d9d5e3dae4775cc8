/*
 * Keeps one table from handles to heap blocks and another from block addresses back to handles,
 * both guarded by a single mutex. The public calls take the mutex and then use the helpers, which
 * do not lock, so a helper's Block pointer holds only until the mutex is released. resize and
 * release do the heap work and keep the address table in step with it.
 */
#include "platform/win/globalmem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
    char* data = nullptr; // null while discarded
    // Never above capacity: a shrink lowers only size, so the block can later grow back in place.
    DWORD size = 0;
    DWORD capacity = 0;
    UINT flags = 0;
    UINT locks = 0;
};

constexpr UINT maxLocks = GMEM_LOCKCOUNT;

std::mutex memMutex;
// Handles are serial numbers, never used twice, so a handle kept after
// GlobalFree can never reach a block allocated later.
std::uintptr_t nextHandle = 0x10000;
std::unordered_map<HGLOBAL, Block> blocks;
std::unordered_map<const void*, HGLOBAL> blockAt;

Block* find(HGLOBAL mem)
{
    const auto it = blocks.find(mem);
    return it == blocks.end() ? nullptr : &it->second;
}

bool moveable(const Block& b)
{
    return (b.flags & GMEM_MOVEABLE) != 0;
}

// Gives a block new storage of at least bytes, keeping its content; false
// (the block unchanged) when memory runs out.
bool resize(HGLOBAL mem, Block& b, DWORD bytes)
{
    char* data = static_cast<char*>(std::realloc(b.data, bytes ? bytes : 1));
    if (!data)
        return false;
    // Erased before the new address is recorded: realloc may return the same address, and erasing
    // afterwards would drop the live entry.
    if (b.data)
        blockAt.erase(b.data);
    b.data = data;
    b.capacity = bytes;
    blockAt[data] = mem;
    return true;
}

void release(Block& b)
{
    if (b.data)
        blockAt.erase(b.data);
    std::free(b.data);
    b.data = nullptr;
    b.size = b.capacity = 0;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    std::lock_guard lock(memMutex);
    const auto mem = reinterpret_cast<HGLOBAL>(nextHandle);
    Block b;
    b.flags = flags;
    // A fixed block of 0 bytes still gets a real address; a moveable one starts without storage.
    if (bytes != 0 || !(flags & GMEM_MOVEABLE)) {
        if (!resize(mem, b, bytes))
            return nullptr;
        b.size = bytes;
        if (flags & GMEM_ZEROINIT)
            std::memset(b.data, 0, bytes);
    }
    try {
        blocks.emplace(mem, b);
    } catch (const std::bad_alloc&) {
        // Undoes resize, including its address entry. The serial number was not handed out, so the
        // next call may use it.
        release(b);
        return nullptr;
    }
    ++nextHandle;
    return mem;
}

void* GlobalLock(HGLOBAL mem)
{
    std::lock_guard lock(memMutex);
    Block* b = find(mem);
    if (!b || !b->data)
        return nullptr;
    // The count stops at 255 so that it stays in the low byte GlobalFlags returns and cannot run
    // into GMEM_DISCARDABLE.
    if (moveable(*b) && b->locks < maxLocks)
        ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    std::lock_guard lock(memMutex);
    Block* b = find(mem);
    if (!b || !moveable(*b) || b->locks == 0)
        return FALSE;
    --b->locks;
    return b->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    std::lock_guard lock(memMutex);
    Block* b = find(mem);
    if (!b)
        return mem;
    release(*b);
    blocks.erase(mem);
    return nullptr;
}

DWORD GlobalSize(HGLOBAL mem)
{
    std::lock_guard lock(memMutex);
    const Block* b = find(mem);
    return b && b->data ? b->size : 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags)
{
    std::lock_guard lock(memMutex);
    Block* b = find(mem);
    if (!b)
        return nullptr;
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return mem;
    }
    if (bytes == 0) {
        if (!moveable(*b) || b->locks != 0)
            return nullptr;
        release(*b);
        return mem;
    }
    // Allocate 100 bytes and shrink to 40: capacity stays 100, so growing to 80 skips this branch
    // and works even while locked. With GMEM_ZEROINIT, bytes 40 to 79 are then cleared.
    if (bytes > b->capacity || !b->data) {
        const bool pinned = !moveable(*b) || b->locks != 0;
        if (pinned && b->data && !(flags & GMEM_MOVEABLE))
            return nullptr;
        if (!resize(mem, *b, bytes))
            return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > b->size)
        std::memset(b->data + b->size, 0, bytes - b->size);
    b->size = bytes;
    return mem;
}

UINT GlobalFlags(HGLOBAL mem)
{
    std::lock_guard lock(memMutex);
    const Block* b = find(mem);
    if (!b)
        return 0;
    return b->locks | (b->flags & GMEM_DISCARDABLE) | (b->data ? 0 : GMEM_DISCARDED);
}

HGLOBAL GlobalHandle(const void* address)
{
    std::lock_guard lock(memMutex);
    const auto it = blockAt.find(address);
    return it == blockAt.end() ? nullptr : it->second;
}
