// Taking objects from their class pool and giving them back, against new and delete.
#include "core/col/_array/ArrayS32.h"
#include "core/thread/Pool.h"

#include <benchmark/benchmark.h>

#include <vector>

using s::col::_array::ArrayS32;

namespace {

// One object at a time: the pool's stack versus the allocator's fast path.
void BM_PoolGetPut_Ours(benchmark::State& state) {
    for (auto _ : state) {
        ArrayS32* a = s::thread::take<ArrayS32>();
        benchmark::DoNotOptimize(a);
        a->release();
    }
}
BENCHMARK(BM_PoolGetPut_Ours);

void BM_PoolGetPut_Std(benchmark::State& state) {
    for (auto _ : state) {
        auto* a = new ArrayS32();
        benchmark::DoNotOptimize(a);
        delete a;
    }
}
BENCHMARK(BM_PoolGetPut_Std);

// Many objects alive at once, each used a little, then all given back.
void BM_PoolBatch_Ours(benchmark::State& state) {
    std::vector<ArrayS32*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (auto& a : held) {
            a = s::thread::take<ArrayS32>();
            a->add(1);
        }
        for (auto* a : held) a->release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolBatch_Ours)->Arg(64)->Arg(900);

void BM_PoolBatch_Std(benchmark::State& state) {
    std::vector<ArrayS32*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (auto& a : held) {
            a = new ArrayS32();
            a->add(1);
        }
        for (auto* a : held) delete a;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolBatch_Std)->Arg(64)->Arg(900);

} // namespace
