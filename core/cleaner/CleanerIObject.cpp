/*
 * One shared deleter that destroys an object through IObject's virtual destructor and then nulls
 * the slot, so the slot cannot be deleted twice.
 */
#include "core/cleaner/CleanerIObject.h"

#include "core/base/IObject.h"

namespace s::cleaner {

CleanerIObject& CleanerIObject::instance() {
    static CleanerIObject shared;
    return shared;
}

void CleanerIObject::destroy(void** slot) {
    // A null slot pointer or an empty slot is a no-op.
    if (!slot || !*slot) return;
    delete static_cast<base::IObject*>(*slot);
    *slot = nullptr;
}

} // namespace s::cleaner
