/*
 * Keeps every block in one process-wide table keyed by a counter, so a handle is only a lookup key
 * and each call finds its block under the table's mutex. A caller goes globalAlloc, globalLock,
 * fill, globalUnlock, then hands the handle on; globalFromBytes runs that sequence in one call.
 */
#include "platform/shell/GlobalMemory.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace plat::shell {

namespace {

// The data buffer holds at least one byte, but size stays the byte count asked for (0 for a
// zero-byte block), and locks counts globalLock calls not yet matched by globalUnlock.
struct Block {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    uint32_t locks = 0;
};

// Handles count up and are never reused, so a stale handle finds nothing.
struct Table {
    std::mutex mutex;
    std::map<uintptr_t, Block> blocks;
    uintptr_t next = 1;
};

Table& table() {
    static Table* t = new Table; // outlives static destructors of other users
    return *t;
}

} // namespace

Hglobal globalAlloc(uint32_t, size_t bytes) {
    Block b;
    // A zero-byte block still gets an address, so a lock never answers null for it.
    b.data.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
    // When new fails, nothing enters the table and the counter does not advance.
    if (!b.data) return nullptr;
    b.size = bytes;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Ids start at 1, so no handle is ever null; the first block gets 1, the second 2, and after
    // freeing 1 the next gets 3.
    uintptr_t id = t.next++;
    t.blocks.emplace(id, std::move(b));
    return reinterpret_cast<Hglobal>(id);
}

void* globalLock(Hglobal mem) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<uintptr_t>(mem));
    if (it == t.blocks.end()) return nullptr;
    ++it->second.locks;
    // The address stays valid until the block is freed: map nodes do not move when others are
    // added or erased, and the buffer is owned through a pointer.
    return it->second.data.get();
}

bool globalUnlock(Hglobal mem) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<uintptr_t>(mem));
    // Unlocking a block that holds no lock reports false and leaves the count at zero.
    if (it == t.blocks.end() || it->second.locks == 0) return false;
    // Two locks then two unlocks: the first unlock returns true (one lock left), the second
    // returns false.
    return --it->second.locks > 0;
}

Hglobal globalFree(Hglobal mem) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // erase returns the number of entries removed, so 1 gives null and 0 hands back the unknown
    // handle.
    return t.blocks.erase(reinterpret_cast<uintptr_t>(mem)) ? nullptr : mem;
}

size_t globalSize(Hglobal mem) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<uintptr_t>(mem));
    return it == t.blocks.end() ? 0 : it->second.size;
}

Hglobal globalFromBytes(const void* data, size_t bytes) {
    Hglobal h = globalAlloc(GMEM_MOVEABLE, bytes);
    if (!h) return nullptr;
    // With zero bytes there is no copy, so memcpy never sees a null source; the unlock still runs
    // and leaves the count at zero.
    if (bytes) std::memcpy(globalLock(h), data, bytes);
    globalUnlock(h);
    return h;
}

} // namespace plat::shell
