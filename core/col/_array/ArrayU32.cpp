#include "core/col/_array/ArrayU32.h"

#include "core/comp/CompU32.h"

namespace s::col::_array {

const void* ArrayU32::samples() const {
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

base::IComparator* ArrayU32::comparator() const { return comp::CompU32::instance(); }

} // namespace s::col::_array
