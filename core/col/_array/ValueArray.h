#pragma once
#include "core/col/_array/ArrayBase.h"

#include <cstdint>

namespace s::col::_array {

// The part every array of plain numbers shares: typed access, five sample values
// (0 to 4), an element's text and hex form, and the whole storage as one hex run.
// Each named array (ArrayU08, ArrayS08, ArrayS32, ArrayU32) derives from it and adds
// its class-name text, its pool and its comparator.
template <class T>
class ValueArray : public ArrayBase {
public:
    using Value = T;
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "elements are 1, 2, 4 or 8 bytes");

    // The pool's reset frees the storage.
    void reset() override { releaseStorage(); }

    const void* samples() const override;
    void appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const override;
    void appendElementHex(str::strbuffer::StrBuffer* buffer, const void* element) const override;
    // All elements in one hex run.
    str::strbuffer::StrBuffer* appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const override;

    Value get(uint32_t i) const { return data()[i]; }
    void set(uint32_t i, Value v) { data()[i] = v; }
    Value* data() const { return reinterpret_cast<Value*>(items_); }
    // Appends one value (a direct store unless the array is full).
    void add(Value v) { append(&v, 1); }

protected:
    ValueArray() : ArrayBase(sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3) {}
};

// The element types in use; their members are compiled once, in ValueArray.cpp.
extern template class ValueArray<uint8_t>;
extern template class ValueArray<int8_t>;
extern template class ValueArray<int32_t>;
extern template class ValueArray<uint32_t>;

} // namespace s::col::_array
