// Global memory: heap blocks reached through handles, locked to get their
// address. Blocks never move here, but lock counts, flags and results follow
// the Windows contracts; every failure gives 0 or null, and calls with a
// handle that is not a live block fail without harm. A handle is never given
// out twice, so one kept after GlobalFree cannot reach a later block.
#pragma once

#include "platform/win/windef.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// GlobalFlags results: the lock count in the low byte, and flag bits.
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_DISCARDED = 0x4000;

// Allocates a block of bytes (zero-filled with GMEM_ZEROINIT); its handle or
// 0. A size of 0 gives a discarded moveable block (locking it gives null).
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);

// The block's address, and one more lock on a moveable block; null for a
// bad handle or a discarded block.
void* GlobalLock(HGLOBAL mem);

// One lock less on a moveable block; non-zero while it stays locked.
BOOL GlobalUnlock(HGLOBAL mem);

// Frees a block; 0 on success, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL mem);

// The block's size in bytes; 0 for a bad handle or a discarded block.
DWORD GlobalSize(HGLOBAL mem);

// Resizes a block (new bytes zero-filled with GMEM_ZEROINIT), or with
// GMEM_MODIFY changes only its GMEM_DISCARDABLE flag. A locked block is
// resized only in place unless flags has GMEM_MOVEABLE; a size of 0 discards a
// moveable unlocked block. The handle (unchanged here) or 0 on failure, when
// the block stays as it was.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);

// The lock count and GMEM_DISCARDABLE / GMEM_DISCARDED of a block; 0 for a
// bad handle.
UINT GlobalFlags(HGLOBAL mem);

// The handle of the block that starts at an address given by GlobalLock;
// 0 when there is none.
HGLOBAL GlobalHandle(const void* address);
