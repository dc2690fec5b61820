#include "core/col/_array/ArrayS08.h"

#include "core/comp/CompS08.h"

namespace s::col::_array {

const void* ArrayS08::samples() const {
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

base::IComparator* ArrayS08::comparator() const { return comp::CompS08::instance(); }

} // namespace s::col::_array
