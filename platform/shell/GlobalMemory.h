#pragma once
// Movable memory blocks handed between the program and the clipboard or a drop: the caller
// allocates a block, locks it to get its address, fills it, unlocks it and hands the handle
// over. A handle is a number, never an address: a freed or made-up handle is recognised and
// refused, never dereferenced.
#include <cstddef>
#include <cstdint>

namespace plat::shell {

struct GlobalTag;
using Hglobal = GlobalTag*; // null: none

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GMEM_SHARE = 0x2000;
constexpr uint32_t GMEM_DDESHARE = GMEM_SHARE;
constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes, always zero-filled (the flags are accepted for their meaning
// elsewhere). Null when the memory cannot be had.
[[nodiscard]] Hglobal globalAlloc(uint32_t flags, size_t bytes);
// The block's address, counting the lock; null for an unknown handle.
[[nodiscard]] void* globalLock(Hglobal mem);
// Releases one lock. True while the block is still locked.
bool globalUnlock(Hglobal mem);
// Null on success, the handle itself when it is unknown.
Hglobal globalFree(Hglobal mem);
// The size the block was allocated with; 0 for an unknown handle.
size_t globalSize(Hglobal mem);

// A new block holding a copy of `bytes` bytes; the caller frees it.
[[nodiscard]] Hglobal globalFromBytes(const void* data, size_t bytes);

} // namespace plat::shell
