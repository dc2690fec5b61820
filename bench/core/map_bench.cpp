// De-duplicating a list of keys: the hash set against std::unordered_set with the same
// hash and equality.
#include "core/base/IObject.h"
#include "core/map/Map.h"
#include "core/thread/Pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Equality compares `value` only and casts `other` to Key unchecked, so both sets in this file
// must hold nothing but Keys.
class Key : public s::base::IObject {
public:
    explicit Key(uint64_t v) : value(v) {}
    const char16_t* getClassName() const override { return u"s_bench_Key"; }
    s::base::IObject* newInstance() override { return nullptr; }
    bool equals(const s::base::IComparable* other, s::base::IComparator* = nullptr) const override {
        return value == static_cast<const Key*>(other)->value;
    }
    // The value is multiplied by a 64-bit constant and the upper 32 bits of the product are kept,
    // so every bit of a random value affects the hash.
    uint32_t hashValue() const { return static_cast<uint32_t>(value * 0x9E3779B97F4A7C15ull >> 32); }
    uint64_t value;
};

// n keys in random order, every key present twice.
std::vector<std::unique_ptr<Key>> makeKeys(int64_t n) {
    std::vector<std::unique_ptr<Key>> keys;
    std::mt19937_64 random(7);
    for (int64_t i = 0; i < n; ++i) keys.push_back(std::make_unique<Key>(random()));
    // The second loop copies the first n values, so 2n keys come back and each value appears
    // twice; the shuffle then mixes copies and originals.
    for (int64_t i = 0; i < n; ++i) keys.push_back(std::make_unique<Key>(keys[i]->value));
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

void BM_MapAdd_Ours(benchmark::State& state) {
    auto keys = makeKeys(state.range(0));
    for (auto _ : state) {
        s::map::Map* map = s::thread::take<s::map::Map>();
        int added = 0;
        // The keys are owned by `keys`, which outlives every map built here.
        for (auto& k : keys) added += s::map::add(map, k->hashValue(), k.get());
        benchmark::DoNotOptimize(added);
        map->release();
    }
    // keys.size() is 2n, so Arg(1000) counts 2000 items per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_MapAdd_Ours)->Arg(1000)->Arg(100000);

struct KeyHash {
    size_t operator()(const Key* k) const { return k->hashValue(); }
};
struct KeyEqual {
    bool operator()(const Key* a, const Key* b) const { return a->equals(b); }
};

void BM_MapAdd_Std(benchmark::State& state) {
    auto keys = makeKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_set<const Key*, KeyHash, KeyEqual> set;
        int added = 0;
        // insert().second is true only for the first of two equal keys, so `added` counts the
        // distinct keys.
        for (auto& k : keys) added += set.insert(k.get()).second;
        benchmark::DoNotOptimize(added);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_MapAdd_Std)->Arg(1000)->Arg(100000);

} // namespace
