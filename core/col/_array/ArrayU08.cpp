#include "core/col/_array/ArrayU08.h"

#include "core/comp/CompU08.h"

namespace s::col::_array {

const void* ArrayU08::samples() const {
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

base::IComparator* ArrayU08::comparator() const { return comp::CompU08::instance(); }

} // namespace s::col::_array
