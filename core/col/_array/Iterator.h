#pragma once
#include "core/col/IteratorBase.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

class ArrayBase;

// Walks an array with a raw element pointer stepped by the element size.
// Forward: iterator(), then while hasNext() use *next(). Backward: reverseIterator(),
// then while hasPrevious() use *previous().
class Iterator : public IteratorBase, public virtual thread::IPoolable {
    S_POOLED_OBJECT(Iterator, u"s_col_array_Iterator")
public:
    Iterator() = default;

    // Points the iterator at an array (the array's own iterator operations do this).
    void bind(ArrayBase* collection, int32_t index, uint8_t* cursor);

    int32_t index() const override { return index_; }
    void setIndex(int32_t i) override { index_ = i; }
    bool hasNext() const override;
    void* next() override;
    void* previous() override;
    void reset() override;

    ArrayBase* collection() const { return collection_; }

private:
    int32_t index_ = -1;
    ArrayBase* collection_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint32_t step_ = 0;
};

} // namespace s::col::_array
