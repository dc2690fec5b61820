/*
 * Walks a text's units with a raw cursor and an index that next and previous move together,
 * without bounds checks.
 */
#include "core/str/strbuffer/Iterator.h"

#include "core/str/IStr.h"

namespace s::str::strbuffer {

void Iterator::reset() {
    index_ = -1;
    collection_ = nullptr;
    cursor_ = nullptr;
}

void Iterator::bind(const IStr* text, char16_t* cursor, int32_t index) {
    collection_ = text;
    cursor_ = cursor;
    index_ = index;
}

bool Iterator::hasNext() const {
    if (!collection_) return false;
    // Computed in 64 bits so that index -1 and an empty text compare correctly: with length 3,
    // index -1 gives -1 < 2, and index 2 ends the walk.
    return int64_t{index_} < int64_t{collection_->length()} - 1;
}

void* Iterator::next() {
    char16_t* unit = cursor_;
    ++cursor_;
    ++index_;
    return unit;
}

void* Iterator::previous() {
    --cursor_;
    --index_;
    return cursor_;
}

} // namespace s::str::strbuffer
