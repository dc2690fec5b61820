/*
 * Moves a raw byte cursor over an array's storage in steps of its element size, with a matching
 * index; next returns the current slot then advances.
 */
#include "core/col/_array/Iterator.h"

#include "core/col/_array/ArrayBase.h"

namespace s::col::_array {

void Iterator::bind(ArrayBase* collection, int32_t index, uint8_t* cursor) {
    collection_ = collection;
    index_ = index;
    cursor_ = cursor;
    step_ = collection ? collection->elementSize() : 0;
}

bool Iterator::hasNext() const {
    if (!collection_) return false;
    // The index starts at -1, so with 3 elements this is true at -1, 0 and 1 and false at 2; an
    // empty array gives -1 < -1, false.
    return index_ < static_cast<int32_t>(collection_->count()) - 1;
}

void* Iterator::next() {
    uint8_t* current = cursor_;
    cursor_ += step_;
    ++index_;
    return current;
}

void* Iterator::previous() {
    cursor_ -= step_;
    --index_;
    return cursor_;
}

void Iterator::reset() {
    index_ = -1;
    collection_ = nullptr;
    cursor_ = nullptr;
    step_ = 0;
}

} // namespace s::col::_array
