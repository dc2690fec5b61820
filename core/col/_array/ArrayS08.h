#pragma once
#include "core/col/_array/ValueArray.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

// An array of signed bytes.
class ArrayS08 : public ValueArray<int8_t> {
    S_POOLED_OBJECT(ArrayS08, u"s_col__array_ArrayS08")
public:
    ArrayS08() = default;

    base::IComparator* comparator() const override;
};

} // namespace s::col::_array
