/*
 * Implements the free array operations: pushes append one element, search and removal scan the
 * typed storage linearly, openGap shifts the tail up, and the pointer sort copies the array into a
 * temporary buffer and runs a top-down merge sort that swaps the two buffers' roles as source and
 * destination at each level.
 */
#include "core/col/_array/functions.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace s::col::_array {

namespace {

// Compares raw elements with ==, so pointer arrays match by address, not by object equality, and
// the first match from index 0 wins.
template <class Array, class Value>
bool findValue(const Array* array, Value value, int32_t* outIndex) {
    const Value* items = reinterpret_cast<const Value*>(array->items());
    uint32_t n = array->count();
    for (uint32_t i = 0; i < n; ++i) {
        if (items[i] == value) {
            if (outIndex) *outIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    if (outIndex) *outIndex = -1;
    return false;
}

template <class Array, class Value>
Value takeValue(Array* array, Value value) {
    int32_t index = -1;
    if (!findValue(array, value, &index)) return Value{};
    Value* items = reinterpret_cast<Value*>(array->items());
    Value found = items[index];
    uint32_t i = static_cast<uint32_t>(index);
    // Removing the last element only lowers the count; any other index shifts the later elements
    // down through removeRange.
    if (i + 1 == array->count()) {
        array->dropLast(1);
    } else {
        array->removeRange(i, 1);
    }
    return found;
}

// The merge step: sorts destination[low, high) from source, where source holds the same
// elements at [low + offset, high + offset). Small ranges are insertion-sorted in place;
// larger ones are sorted half by half into the source (roles swapped) and merged back.
// `Desc` reverses every comparison, which keeps the sort stable in both directions.
template <bool Desc>
struct MergeSort {
    CompareFn compare;
    void* userData;

    // True when a must come after b.
    bool after(void* a, void* b) const {
        int32_t r = compare(a, b, userData);
        return Desc ? r < 0 : r > 0;
    }

    void step(void** source, void** destination, uint32_t low, uint32_t high, int64_t offset) const {
        uint32_t length = high - low;
        // Ranges under 7 elements are insertion-sorted in place in destination, which must already
        // hold them: each element is swapped left until its predecessor is not after it.
        if (length < 7) {
            for (uint32_t i = low; i < high; ++i) {
                for (uint32_t j = i; j > low && after(destination[j - 1], destination[j]); --j) {
                    std::swap(destination[j], destination[j - 1]);
                }
            }
            return;
        }
        uint32_t destLow = low;
        uint32_t destHigh = high;
        // Shift the bounds into source coordinates; the halves are then sorted into source with
        // the buffers swapped and the offset negated, so source[low, high) ends up holding two
        // sorted runs.
        low = static_cast<uint32_t>(low + offset);
        high = static_cast<uint32_t>(high + offset);
        // Widened to 64 bits so low + high cannot overflow.
        uint32_t mid = static_cast<uint32_t>((uint64_t{low} + high) >> 1);
        step(destination, source, low, mid, -offset);
        step(destination, source, mid, high, -offset);

        // Already in order: the two halves join without a merge.
        if (!after(source[mid - 1], source[mid])) {
            std::memcpy(destination + destLow, source + low, size_t{length} * sizeof(void*));
            return;
        }
        uint32_t p = low;
        uint32_t q = mid;
        for (uint32_t i = destLow; i < destHigh; ++i) {
            // Take from the left run when the right one is used up or on a tie (left not after
            // right), which keeps equal elements in input order.
            if (q >= high || (p < mid && !after(source[p], source[q]))) {
                destination[i] = source[p++];
            } else {
                destination[i] = source[q++];
            }
        }
    }
};

} // namespace

void push(ArrayP* array, void* value) { array->append(&value, 1); }
void push(ArrayU32* array, uint32_t value) { array->append(&value, 1); }
void push(ArrayS32* array, int32_t value) { array->append(&value, 1); }

bool indexOfValue(const void* value, const ArrayP* array, int32_t* outIndex) {
    return findValue(array, const_cast<void*>(value), outIndex);
}
bool indexOfValue(uint32_t value, const ArrayU32* array, int32_t* outIndex) {
    return findValue(array, value, outIndex);
}
bool indexOfValue(int32_t value, const ArrayS32* array, int32_t* outIndex) {
    return findValue(array, value, outIndex);
}

void* removeValue(ArrayP* array, const void* value) { return takeValue(array, const_cast<void*>(value)); }
uint32_t removeValue(ArrayU32* array, uint32_t value) { return takeValue(array, value); }
int32_t removeValue(ArrayS32* array, int32_t value) { return takeValue(array, value); }

// index must be at most count; with 4 elements and index 1, count becomes 5 and elements 1 to 3
// move to 2 to 4, leaving slot 1 for the caller to write.
void openGap(ArrayBase* array, uint32_t index) {
    uint32_t n = array->count();
    // setCount grows exactly; the tail then moves up by one element.
    array->setCount(n + 1);
    uint32_t size = array->elementSize();
    uint8_t* items = array->items();
    std::memmove(items + size_t{index + 1} * size, items + size_t{index} * size, size_t{n - index} * size);
}

void sortPointers(void** items, uint32_t count, CompareFn compare, void* userData, bool descending) {
    // Zero or one element is already sorted and needs no buffer.
    if (count < 2) return;
    size_t bytes = size_t{count} * sizeof(void*);
    auto* temp = static_cast<void**>(std::malloc(bytes));
    // A failed allocation ends the process.
    if (!temp) std::abort();
    // Both buffers start with the same elements, since the base case sorts in place in whichever
    // buffer is the destination at that level.
    std::memcpy(temp, items, bytes);
    if (descending) {
        MergeSort<true>{compare, userData}.step(temp, items, 0, count, 0);
    } else {
        MergeSort<false>{compare, userData}.step(temp, items, 0, count, 0);
    }
    std::free(temp);
}

void sortAscending(ArrayP* array, CompareFn compare, void* userData) {
    sortPointers(array->data(), array->count(), compare, userData, false);
}

void sortDescending(ArrayP* array, CompareFn compare, void* userData) {
    sortPointers(array->data(), array->count(), compare, userData, true);
}

} // namespace s::col::_array
