#pragma once
#include "core/base/IDestructor.h"
#include "core/base/IObject.h"
#include "core/col/_array/ArrayP.h"
#include "core/thread/ObjLocker.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::map {

// One entry of a map: the caller's hash, the key, and the next entry of the chain.
// Entries are plain records from a record pool (capacity 10000).
struct MapEntry {
    uint32_t hash;
    base::IObject* key;
    MapEntry* next;
};

// A chained hash set of objects, used to drop duplicates. The caller gives each key's hash;
// keys match when the hashes are equal and equals() (or equalsNoCase() for a no-case map)
// says so. The bucket count grows through a table of primes that roughly double.
class Map : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(Map, u"s_map_Map")
public:
    static constexpr int32_t kSizeCount = 20;
    static constexpr uint32_t kBucketSizes[kSizeCount] = {
        211,     431,     863,      1733,     3467,     6947,     13901,    27803,    55609,    111227,
        222461,  444929,  889871,   1779761,  3559537,  7119103,  14238221, 28476473, 56952947, 113905901};

    Map() = default;
    ~Map() override;

    // Gives every entry back (disposing of the keys when a key disposer is set), frees the
    // buckets and forgets the construction parameters and the no-case setting.
    void reset() override;

    uint32_t bucketCount() const { return buckets.count(); }

    // For callers that share a map; the map's own operations do not take it.
    thread::ObjLocker locker;
    col::_array::ArrayP buckets;
    int32_t sizeIndex = 0;
    int32_t initialSizeIndex = 0;
    // Disposes of the keys when entries are cleared (null: the map does not own them).
    base::IDestructor* keyDisposer = nullptr;
    uint32_t entryCount = 0;
    bool noCase = false;
};

// The pool that map entries come from.
thread::EasyPooler& entryPool();

// A map from the pool that compares its keys without regard to case.
Map* newNoCaseMap();
// Inserts the key unless an equal key with the same hash is present; false for a duplicate.
bool add(Map* map, uint32_t hash, base::IObject* key);
// A pooled array (without disposer) of every entry (MapEntry*), bucket by bucket, each
// chain in order. The caller releases the array; the entries stay in the map.
col::_array::ArrayP* entries(Map* map);
// Gives every entry back to the entry pool, disposing of its key through the key disposer
// when one is set. The buckets are kept, empty.
void clearEntries(Map* map);

} // namespace s::map
