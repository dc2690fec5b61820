#pragma once
#include "core/col/_array/ValueArray.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

// An array of unsigned 32-bit values.
class ArrayU32 : public ValueArray<uint32_t> {
    S_POOLED_OBJECT(ArrayU32, u"s_col__array_ArrayU32")
public:
    ArrayU32() = default;

    base::IComparator* comparator() const override;
};

} // namespace s::col::_array
