// The stable merge sort of pointer arrays against std::stable_sort, both through a
// comparison of the records the pointers lead to.
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/functions.h"
#include "core/thread/Pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Record {
    // seq is the record's position at creation and is never compared, so among equal keys it shows
    // the original order.
    int32_t key;
    int32_t seq;
};

int32_t compareRecords(void* a, void* b, void*) {
    int32_t x = static_cast<Record*>(a)->key;
    int32_t y = static_cast<Record*>(b)->key;
    // The comparison looks at the key alone and gives -1, 0 or 1, with 0 for ties, which a stable
    // sort must leave in seq order.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Records with many ties (keys below n / 4), as lists of names tend to have.
std::vector<Record> makeRecords(int64_t n) {
    std::vector<Record> records(static_cast<size_t>(n));
    std::mt19937 random(11);
    // The key range is kept at least 1 so the modulo never divides by zero: n = 100 gives keys 0
    // to 24, and n = 3 gives only key 0.
    int32_t range = static_cast<int32_t>(std::max<int64_t>(1, n / 4));
    for (size_t i = 0; i < records.size(); ++i) records[i] = {static_cast<int32_t>(random() % range), int32_t(i)};
    return records;
}

void BM_Sort_Ours(benchmark::State& state) {
    auto records = makeRecords(state.range(0));
    std::vector<void*> input;
    for (auto& r : records) input.push_back(&r);
    s::col::_array::ArrayP* array = s::thread::take<s::col::_array::ArrayP>();
    // The count is set once, before timing; memcpy then writes input.size() pointers into the room
    // that setCount made.
    array->setCount(static_cast<uint32_t>(input.size()));
    for (auto _ : state) {
        // The unsorted order is restored on every pass, so no pass sorts output that is already
        // sorted.
        std::memcpy(array->data(), input.data(), input.size() * sizeof(void*));
        s::col::_array::sortAscending(array, compareRecords, nullptr);
        benchmark::DoNotOptimize(array->data());
    }
    array->release();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sort_Ours)->Arg(100)->Arg(10000)->Arg(1000000);

void BM_Sort_Std(benchmark::State& state) {
    auto records = makeRecords(state.range(0));
    std::vector<void*> input;
    for (auto& r : records) input.push_back(&r);
    std::vector<void*> work(input.size());
    for (auto _ : state) {
        std::memcpy(work.data(), input.data(), input.size() * sizeof(void*));
        std::stable_sort(work.begin(), work.end(),
                         [](void* a, void* b) { return compareRecords(a, b, nullptr) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sort_Std)->Arg(100)->Arg(10000)->Arg(1000000);

} // namespace
