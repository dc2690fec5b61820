#pragma once
// Free functions on pointer and 32-bit arrays: one-element pushes, value search and
// removal, opening a gap, and the stable merge sort of pointer arrays.
#include "core/col/_array/ArrayBase.h"
#include "core/col/_array/ArrayP.h"
#include "core/col/_array/ArrayS32.h"
#include "core/col/_array/ArrayU32.h"

#include <cstdint>

namespace s::col::_array {

// Appends one value (one growth step when the array is full).
void push(ArrayP* array, void* value);
void push(ArrayU32* array, uint32_t value);
void push(ArrayS32* array, int32_t value);

// Linear search from index 0. True and the index, or false with the index -1.
bool indexOfValue(const void* value, const ArrayP* array, int32_t* outIndex);
bool indexOfValue(uint32_t value, const ArrayU32* array, int32_t* outIndex);
bool indexOfValue(int32_t value, const ArrayS32* array, int32_t* outIndex);

// Removes the first element equal to `value` and returns it; 0 (null) when absent.
void* removeValue(ArrayP* array, const void* value);
uint32_t removeValue(ArrayU32* array, uint32_t value);
int32_t removeValue(ArrayS32* array, int32_t value);

// Grows exactly to count + 1 and moves the elements from `index` up by one; the new slot
// at `index` is not initialised.
void openGap(ArrayBase* array, uint32_t index);

// Compares two elements (the pointers the array holds): negative, 0 or positive.
using CompareFn = int32_t (*)(void* a, void* b, void* userData);

// Stable merge sorts of pointer arrays (ties keep their input order).
void sortAscending(ArrayP* array, CompareFn compare, void* userData);
void sortDescending(ArrayP* array, CompareFn compare, void* userData);
// The same sort on a raw block of `count` pointers.
void sortPointers(void** items, uint32_t count, CompareFn compare, void* userData, bool descending);

} // namespace s::col::_array
