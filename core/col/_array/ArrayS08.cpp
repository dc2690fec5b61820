/*
 * Gives signed-byte arrays the shared comparator instance for their elements.
 */
#include "core/col/_array/ArrayS08.h"

#include "core/comp/CompS08.h"

namespace s::col::_array {

base::IComparator* ArrayS08::comparator() const { return comp::CompS08::instance(); }

} // namespace s::col::_array
