#pragma once
#include "core/col/_array/ValueArray.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

// An array of signed 32-bit values.
class ArrayS32 : public ValueArray<int32_t> {
    S_POOLED_OBJECT(ArrayS32, u"s_col__array_ArrayS32")
public:
    ArrayS32() = default;

    base::IComparator* comparator() const override;
};

} // namespace s::col::_array
