/*
 * One shared deleter that frees raw ::operator new memory without running any destructor, then
 * nulls the slot.
 */
#include "core/cleaner/CleanerRawObject.h"

#include <new>

namespace s::cleaner {

CleanerRawObject& CleanerRawObject::instance() {
    static CleanerRawObject shared;
    return shared;
}

void CleanerRawObject::destroy(void** slot) {
    if (!slot || !*slot) return;
    ::operator delete(*slot);
    *slot = nullptr;
}

} // namespace s::cleaner
