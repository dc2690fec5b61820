#include "core/col/_array/ArrayS32.h"

#include "core/comp/CompS32.h"

namespace s::col::_array {

const void* ArrayS32::samples() const {
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

base::IComparator* ArrayS32::comparator() const { return comp::CompS32::instance(); }

} // namespace s::col::_array
