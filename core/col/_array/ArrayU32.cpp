/*
 * Gives unsigned 32-bit arrays the shared comparator instance for their elements.
 */
#include "core/col/_array/ArrayU32.h"

#include "core/comp/CompU32.h"

namespace s::col::_array {

base::IComparator* ArrayU32::comparator() const { return comp::CompU32::instance(); }

} // namespace s::col::_array
