#pragma once
#include "core/col/_array/ValueArray.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

// An array of unsigned bytes.
class ArrayU08 : public ValueArray<uint8_t> {
    S_POOLED_OBJECT(ArrayU08, u"s_col__array_ArrayU08")
public:
    ArrayU08() = default;

    base::IComparator* comparator() const override;
};

} // namespace s::col::_array
