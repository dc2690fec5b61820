/*
 * Gives signed 32-bit arrays the shared comparator instance for their elements.
 */
#include "core/col/_array/ArrayS32.h"

#include "core/comp/CompS32.h"

namespace s::col::_array {

base::IComparator* ArrayS32::comparator() const { return comp::CompS32::instance(); }

} // namespace s::col::_array
