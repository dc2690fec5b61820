/*
 * Tests the stable pointer sort used for arrays. sortAscending and sortDescending sort an ArrayP,
 * and sortPointers sorts a bare block. Every comparison goes through a callback that takes a
 * user-data word. The global comparisons counter shows how much work a sort does: insertion only
 * for six elements, and n − 1 comparisons on sorted input. Each record keeps its input position,
 * so the results can be checked tie by tie against std::stable_sort.
 */
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/functions.h"
#include "core/thread/Pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace s::col::_array;

namespace {

struct Record {
    int key;
    int seq;  // input position, to see that ties keep their order
};

int comparisons = 0;

int32_t byKey(void* a, void* b, void*) {
    ++comparisons;
    int x = static_cast<Record*>(a)->key;
    int y = static_cast<Record*>(b)->key;
    // A three-way result instead of x − y, which could overflow for keys far apart.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The user-data word reaches the comparison: here it flips the order.
int32_t byKeyScaled(void* a, void* b, void* userData) {
    // With userData pointing at −1 every result changes sign, so an ascending sort puts the keys
    // in descending order.
    return byKey(a, b, nullptr) * *static_cast<int*>(userData);
}

struct Sorted {
    ArrayP* array = s::thread::take<ArrayP>();
    std::vector<Record> records;
    explicit Sorted(std::vector<int> keys) {
        records.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) records.push_back({keys[i], static_cast<int>(i)});
        // Pointers into records are taken only after the vector is filled, so they stay valid as
        // long as records is not resized.
        for (auto& r : records) array->add(&r);
    }
    ~Sorted() { array->release(); }
    std::vector<int> keys() const {
        std::vector<int> out;
        for (uint32_t i = 0; i < array->count(); ++i) out.push_back(static_cast<Record*>(array->get(i))->key);
        return out;
    }
    std::vector<int> seqs() const {
        std::vector<int> out;
        for (uint32_t i = 0; i < array->count(); ++i) out.push_back(static_cast<Record*>(array->get(i))->seq);
        return out;
    }
};

// What a stable sort must give: the records' input positions in sorted order.
std::vector<int> stableOrder(const std::vector<Record>& records, bool descending) {
    std::vector<Record> copy = records;
    std::stable_sort(copy.begin(), copy.end(), [descending](const Record& a, const Record& b) {
        return descending ? a.key > b.key : a.key < b.key;
    });
    std::vector<int> out;
    for (auto& r : copy) out.push_back(r.seq);
    return out;
}

} // namespace

TEST(Sort, SmallListsUseInsertionOnly) {
    // Six reversed elements: insertion sort compares every pair once (15 comparisons);
    // a merge would need fewer.
    Sorted s({6, 5, 4, 3, 2, 1});
    // Reset right before the sort, because the counter is global and keeps counts from earlier
    // tests.
    comparisons = 0;
    sortAscending(s.array, byKey, nullptr);
    EXPECT_EQ(comparisons, 15);
    EXPECT_EQ(s.keys(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Sort, DescendingOfThreeValues) {
    Sorted s({1, 3, 2});
    sortDescending(s.array, byKey, nullptr);
    EXPECT_EQ(s.keys(), (std::vector<int>{3, 2, 1}));
}

TEST(Sort, EmptyAndSingleArraysAreLeftAlone) {
    Sorted none({});
    sortAscending(none.array, byKey, nullptr);
    EXPECT_EQ(none.array->count(), 0u);
    Sorted one({4});
    sortDescending(one.array, byKey, nullptr);
    EXPECT_EQ(one.keys(), (std::vector<int>{4}));
}

TEST(Sort, HundredWithTiesKeepsTheirInputOrder) {
    std::vector<int> keys;
    // 37 shares no factor with 10, so the keys 0, 7, 4, 1, … cover each digit exactly ten times,
    // giving ten ties per key.
    for (int i = 0; i < 100; ++i) keys.push_back((i * 37) % 10);
    Sorted up(keys);
    sortAscending(up.array, byKey, nullptr);
    EXPECT_EQ(up.seqs(), stableOrder(up.records, false));
    Sorted down(keys);
    sortDescending(down.array, byKey, nullptr);
    EXPECT_EQ(down.seqs(), stableOrder(down.records, true));
}

TEST(Sort, MatchesAStableSortOnRandomInput) {
    std::mt19937 random(12345);
    // The seed is fixed so that failures repeat. Range 3 gives heavy ties, while range 1000000
    // gives mostly distinct keys. The sizes include values just below and above powers of two.
    for (int n : {2, 5, 6, 7, 8, 13, 14, 31, 64, 100, 257, 1000, 4099}) {
        for (int range : {3, 1000000}) {
            std::vector<int> keys(n);
            for (int& k : keys) k = static_cast<int>(random() % range);
            Sorted up(keys);
            sortAscending(up.array, byKey, nullptr);
            EXPECT_EQ(up.seqs(), stableOrder(up.records, false)) << n << " " << range;
            Sorted down(keys);
            sortDescending(down.array, byKey, nullptr);
            EXPECT_EQ(down.seqs(), stableOrder(down.records, true)) << n << " " << range;
        }
    }
}

TEST(Sort, AlreadySortedHalvesAreNotMerged) {
    std::vector<int> keys;
    for (int i = 0; i < 64; ++i) keys.push_back(i);
    Sorted s(keys);
    comparisons = 0;
    sortAscending(s.array, byKey, nullptr);
    EXPECT_EQ(s.keys(), keys);
    // Sorted input costs one comparison per element: 63 = n - 1.
    EXPECT_EQ(comparisons, 63);
}

TEST(Sort, UserDataReachesTheComparison) {
    Sorted s({2, 9, 4, 1, 7, 3, 8, 5});
    int flip = -1;
    sortAscending(s.array, byKeyScaled, &flip);
    EXPECT_EQ(s.keys(), (std::vector<int>{9, 8, 7, 5, 4, 3, 2, 1}));
}

TEST(Sort, RawBlock) {
    std::vector<Record> records{{3, 0}, {1, 1}, {2, 2}, {1, 3}};
    std::vector<void*> block;
    for (auto& r : records) block.push_back(&r);
    // Called with false, the block comes out ascending, and the two key-1 records keep their input
    // order (seq 1 before seq 3).
    sortPointers(block.data(), static_cast<uint32_t>(block.size()), byKey, nullptr, false);
    EXPECT_EQ(static_cast<Record*>(block[0])->seq, 1);
    EXPECT_EQ(static_cast<Record*>(block[1])->seq, 3);
    EXPECT_EQ(static_cast<Record*>(block[3])->key, 3);
}
