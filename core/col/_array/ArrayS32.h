#pragma once
#include "core/col/_array/ArrayBase.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

// An array of signed 32-bit values.
class ArrayS32 : public ArrayBase {
    S_POOLED_OBJECT(ArrayS32, u"s_col__array_ArrayS32")
public:
    using Value = int32_t;

    ArrayS32() : ArrayBase(2) {}

    // The pool's reset frees the storage.
    void reset() override { releaseStorage(); }

    const void* samples() const override;
    base::IComparator* comparator() const override;
    void appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const override;
    void appendElementHex(str::strbuffer::StrBuffer* buffer, const void* element) const override;
    // All elements in one hex run.
    str::strbuffer::StrBuffer* appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const override;

    Value get(uint32_t i) const { return data()[i]; }
    void set(uint32_t i, Value v) { data()[i] = v; }
    Value* data() const { return reinterpret_cast<Value*>(items_); }
    // Appends one value (a direct store unless the array is full).
    void add(Value v) { append(&v, 1); }
};

} // namespace s::col::_array
