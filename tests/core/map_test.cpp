/*
 * Checks the hash map taken from the thread class pool. A key is refused only when an equal key
 * already sits under the same hash, and a no-case map compares with equalsNoCase. The table moves
 * from 211 to 431 buckets on the 106th add. Clearing or releasing hands keys to the keyDisposer
 * and entries back to the shared entry pool. TakenMap releases whatever map it holds when it
 * leaves scope, so a test that releases early must store a freshly taken map in its place.
 */
#include "core/cleaner/CleanerIObject.h"
#include "core/col/_array/ArrayP.h"
#include "core/map/Map.h"
#include "core/thread/Pool.h"

#include <gtest/gtest.h>

#include <string>

using s::map::Map;
using s::map::MapEntry;

namespace {

// A key with a value identity; equalsNoCase folds ASCII letters.
class Key : public s::base::IObject {
public:
    explicit Key(std::u16string v, int* deaths = nullptr) : value(std::move(v)), deaths_(deaths) {}
    ~Key() override {
        if (deaths_) ++*deaths_;
    }
    const char16_t* getClassName() const override { return u"s_test_Key"; }
    s::base::IObject* newInstance() override { return nullptr; }
    // Both comparisons cast the other side to Key without a check, so a map holding these keys
    // must only compare them with other Keys.
    bool equals(const s::base::IComparable* other, s::base::IComparator* = nullptr) const override {
        return value == static_cast<const Key*>(other)->value;
    }
    bool equalsNoCase(const s::base::IComparable* other, s::base::IComparator* = nullptr) const override {
        return fold(value) == fold(static_cast<const Key*>(other)->value);
    }
    static std::u16string fold(std::u16string t) {
        // Only A to Z are lowered, by adding 32 ('A' is 65, 'a' is 97); every other code unit
        // stays as it is.
        for (auto& c : t)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return t;
    }
    std::u16string value;

private:
    int* deaths_;
};

struct TakenMap {
    Map* map = s::thread::take<Map>();
    ~TakenMap() { map->release(); }
};

} // namespace

TEST(Map, SameKeyTwiceIsRefused) {
    TakenMap m;
    Key a(u"alpha"), a2(u"alpha"), b(u"beta");
    EXPECT_TRUE(add(m.map, 1, &a));
    EXPECT_FALSE(add(m.map, 1, &a2));
    EXPECT_TRUE(add(m.map, 1, &b));  // same hash, different key
    EXPECT_TRUE(add(m.map, 2, &a2));  // equal key, different hash
    EXPECT_EQ(m.map->entryCount, 3u);
    EXPECT_EQ(m.map->bucketCount(), 211u);
    EXPECT_EQ(std::u16string(m.map->getClassName()), u"s_map_Map");
}

TEST(Map, NoCaseMapRefusesCaseVariants) {
    Map* m = s::map::newNoCaseMap();
    ASSERT_NE(m, nullptr);
    Key a(u"Alpha"), b(u"aLPHA");
    EXPECT_TRUE(add(m, 7, &a));
    EXPECT_FALSE(add(m, 7, &b));
    m->release();
    // A recycled map compares with case again.
    TakenMap plain;
    EXPECT_FALSE(plain.map->noCase);
    EXPECT_TRUE(add(plain.map, 7, &a));
    EXPECT_TRUE(add(plain.map, 7, &b));
}

TEST(Map, GrowsAtHalfTheBucketCountAndKeepsChainOrder) {
    TakenMap m;
    std::vector<std::unique_ptr<Key>> keys;
    for (int i = 0; i < 106; ++i) keys.push_back(std::make_unique<Key>(std::u16string(1, char16_t(0x100 + i))));
    // Hashes chosen so that keys 0 and 1 share a chain in both sizes (211 and 431).
    for (int i = 0; i < 105; ++i) EXPECT_TRUE(add(m.map, i == 1 ? 211u * 431u : uint32_t(i) * 211u * 431u, keys[i].get()));
    // Every hash here is a multiple of 211 × 431 = 90941, so all 105 keys land in bucket 0 at both
    // sizes; for example, key 2 has hash 181882 = 862 × 211 = 422 × 431.
    EXPECT_EQ(m.map->bucketCount(), 211u);
    EXPECT_EQ(m.map->sizeIndex, 0);
    EXPECT_TRUE(add(m.map, 999, keys[105].get()));
    EXPECT_EQ(m.map->bucketCount(), 431u);
    EXPECT_EQ(m.map->sizeIndex, 1);
    EXPECT_EQ(m.map->entryCount, 106u);
    // Every key is still found after the re-link.
    for (int i = 0; i < 106; ++i) {
        Key same(keys[i]->value);
        uint32_t h = i == 105 ? 999u : (i == 1 ? 211u * 431u : uint32_t(i) * 211u * 431u);
        // An equal value under the same hash, so a refusal proves the old key was found in its new
        // bucket after the re-link.
        EXPECT_FALSE(add(m.map, h, &same)) << i;
    }
    // Bucket 0 holds every key with a hash that is a multiple of 431, in insertion order.
    s::col::_array::ArrayP* all = entries(m.map);
    ASSERT_EQ(all->count(), 106u);
    auto* first = static_cast<MapEntry*>(all->get(0));
    EXPECT_EQ(first->key, keys[0].get());
    EXPECT_EQ(first->next->key, keys[1].get());
    EXPECT_EQ(first->next->next->key, keys[2].get());
    // With no elementDisposer, releasing this snapshot leaves the entries in the map alone.
    EXPECT_EQ(all->elementDisposer, nullptr);
    all->release();
}

TEST(Map, ClearingDisposesKeysThroughTheDisposer) {
    int deaths = 0;
    TakenMap m;
    // With the IObject cleaner as keyDisposer, clearing deletes each heap key, and each Key
    // destructor adds one to deaths.
    m.map->keyDisposer = &s::cleaner::CleanerIObject::instance();
    for (int i = 0; i < 5; ++i) add(m.map, i, new Key(std::u16string(1, char16_t(u'a' + i)), &deaths));
    s::map::clearEntries(m.map);
    EXPECT_EQ(deaths, 5);
    EXPECT_EQ(m.map->entryCount, 0u);
    s::col::_array::ArrayP* all = entries(m.map);
    EXPECT_EQ(all->count(), 0u);
    all->release();
    // Clearing has not disposed of the keyDisposer, so this key is disposed of by release: deaths
    // goes from 5 to 6.
    add(m.map, 1, new Key(u"z", &deaths));
    m.map->release();  // reset clears the entries too
    EXPECT_EQ(deaths, 6);
    // The released map is replaced so that TakenMap's destructor does not release it twice; the
    // map taken now has no disposer and no buckets.
    m.map = s::thread::take<Map>();
    EXPECT_EQ(m.map->keyDisposer, nullptr);
    EXPECT_EQ(m.map->bucketCount(), 0u);
}

TEST(Map, EntriesGoBackToTheirPool) {
    s::thread::EasyPooler& pool = s::map::entryPool();
    TakenMap m;
    Key a(u"a");
    add(m.map, 1, &a);
    // Read just before the clear, so the check counts only the one entry this clear gives back.
    int idle = pool.idleCount();
    s::map::clearEntries(m.map);
    EXPECT_EQ(pool.idleCount(), idle + 1);
    EXPECT_EQ(pool.capacity(), 10000);
}
