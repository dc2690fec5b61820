/*
 * Destroys the guarded object through the first disposal route that is set, then nulls the slot;
 * lockers themselves come from plain new.
 */
#include "core/thread/ObjLocker.h"

#include <new>

namespace s::thread {

ObjLocker::~ObjLocker() {
    if (!guarded) return;
    if (freeFn) {
        freeFn(guarded);
    } else if (disposer) {
        disposer->destroy(&guarded);
    } else {
        delete static_cast<base::IObject*>(guarded);
    }
    guarded = nullptr;
}

base::IObject* ObjLocker::newInstance() { return new (std::nothrow) ObjLocker(); }

} // namespace s::thread
