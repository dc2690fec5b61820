/*
 * Hands out cursors over a collection, forward or backward, from the start or from a given index,
 * and raw element addresses.
 */
#pragma once
#include <cstdint>

namespace s::col {

class IteratorBase;

class IEnumerable {
public:
    virtual ~IEnumerable() = default;
    virtual IteratorBase* iterator() = 0;
    virtual IteratorBase* reverseIterator() = 0;
    virtual IteratorBase* iteratorAt(int32_t i) = 0;
    virtual IteratorBase* reverseIteratorAt(int32_t i) = 0;
    virtual void* elementPtr(int32_t i) = 0;
};

} // namespace s::col
