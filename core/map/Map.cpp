/*
 * Keeps a chained hash set of object keys: bucket heads live in a pointer array, entries come from
 * a shared record pool and carry the hash the caller supplies. add allocates the table on first
 * use, grows it once entries reach half the heads, and rejects equal keys. grow relinks every
 * entry from a snapshot taken by entries, and clearEntries returns each entry to the pool, first
 * passing its key to keyDisposer when one is set.
 */
#include "core/map/Map.h"

#include <cstring>

namespace s::map {

namespace {

MapEntry* headAt(Map* map, uint32_t bucket) { return static_cast<MapEntry*>(map->buckets.get(bucket)); }

// Allocates `size` empty chain heads.
void allocateBuckets(Map* map, uint32_t size) {
    map->buckets.releaseStorage();
    map->buckets.setCount(size);
    // Zeroed slots are the empty chains that headAt and every walk expect.
    std::memset(map->buckets.items(), 0, size_t{size} * sizeof(void*));
}

// Moves every entry, in collected order, to the tail of its chain in a larger table.
void grow(Map* map) {
    col::_array::ArrayP* all = entries(map);
    // Advance to the next listed size; add only calls this while a larger size exists.
    map->sizeIndex += 1;
    uint32_t size = Map::kBucketSizes[map->sizeIndex];
    allocateBuckets(map, size);
    // Tails of the new chains, so each re-link is one store.
    col::_array::ArrayP* tails = thread::take<col::_array::ArrayP>();
    tails->setCount(size);
    std::memset(tails->items(), 0, size_t{size} * sizeof(void*));
    uint32_t n = all->count();
    for (uint32_t i = 0; i < n; ++i) {
        auto* entry = static_cast<MapEntry*>(all->get(i));
        entry->next = nullptr;
        // The stored hash is reused, so keys are never hashed again.
        uint32_t bucket = entry->hash % size;
        auto* tail = static_cast<MapEntry*>(tails->get(bucket));
        // An empty tail means this entry is the first in its bucket and becomes the head.
        if (tail) {
            tail->next = entry;
        } else {
            map->buckets.set(bucket, entry);
        }
        tails->set(bucket, entry);
    }
    tails->release();
    all->release();
}

} // namespace

Map::~Map() { Map::reset(); }

// Entries are cleared while the buckets still exist, since clearEntries walks them.
void Map::reset() {
    clearEntries(this);
    buckets.releaseStorage();
    sizeIndex = 0;
    initialSizeIndex = 0;
    keyDisposer = nullptr;
    noCase = false;
}

thread::EasyPooler& entryPool() { return thread::recordPool<sizeof(MapEntry)>(); }

Map* newNoCaseMap() {
    Map* map = thread::take<Map>();
    if (!map) return nullptr;
    map->noCase = true;
    map->initialSizeIndex = 0;
    map->keyDisposer = nullptr;
    return map;
}

bool add(Map* map, uint32_t hash, base::IObject* key) {
    uint32_t size = map->buckets.count();
    if (size == 0) {
        size = Map::kBucketSizes[map->sizeIndex];
        allocateBuckets(map, size);
    } else if (map->entryCount >= size / 2 && map->sizeIndex < Map::kSizeCount - 1) {
        grow(map);
        size = map->buckets.count();
    }
    uint32_t bucket = hash % size;
    MapEntry* last = nullptr;
    for (MapEntry* e = headAt(map, bucket); e; e = e->next) {
        // A key equal to one already present (compared without case when noCase is set) is not
        // added and gives false, though growth may already have happened.
        if (e->hash == hash && (map->noCase ? e->key->equalsNoCase(key) : e->key->equals(key))) return false;
        last = e;
    }
    auto* entry = static_cast<MapEntry*>(entryPool().get());
    // A pool failure also gives false, the same answer as a duplicate.
    if (!entry) return false;
    entry->hash = hash;
    entry->key = key;
    entry->next = nullptr;
    if (last) {
        last->next = entry;
    } else {
        map->buckets.set(bucket, entry);
    }
    ++map->entryCount;
    return true;
}

col::_array::ArrayP* entries(Map* map) {
    col::_array::ArrayP* all = thread::take<col::_array::ArrayP>();
    if (!all) return nullptr;
    uint32_t size = map->buckets.count();
    for (uint32_t b = 0; b < size; ++b) {
        for (MapEntry* e = headAt(map, b); e; e = e->next) all->add(e);
    }
    return all;
}

void clearEntries(Map* map) {
    uint32_t size = map->buckets.count();
    thread::EasyPooler& pool = entryPool();
    for (uint32_t b = 0; b < size; ++b) {
        MapEntry* e = headAt(map, b);
        while (e) {
            MapEntry* next = e->next;
            if (map->keyDisposer) {
                void* key = e->key;
                // The disposer gets the address of a local copy of the key, as ArrayP's disposer
                // gets a slot address.
                map->keyDisposer->destroy(&key);
            }
            pool.put(e);
            e = next;
        }
        // Heads are nulled but the storage is kept; reset frees it afterwards.
        map->buckets.set(b, nullptr);
    }
    map->entryCount = 0;
}

} // namespace s::map
