/*
 * Gives unsigned-byte arrays the shared comparator instance for their elements.
 */
#include "core/col/_array/ArrayU08.h"

#include "core/comp/CompU08.h"

namespace s::col::_array {

base::IComparator* ArrayU08::comparator() const { return comp::CompU08::instance(); }

} // namespace s::col::_array
