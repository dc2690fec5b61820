/*
 * Keeps idle items on a last-in-first-out stack behind one recursive locker: get() pops the newest
 * item or falls back to generate(), and put() resets and pushes an item unless a limit says to
 * destroy it. With sizeAccounting on, totalSize_ holds the summed sizes of idle items, raised on
 * put and lowered on get.
 */
#include "core/thread/PoolerBase.h"

#include "core/col/_array/ArrayP.h"

namespace s::thread {

PoolerBase::PoolerBase() : freeStack(new col::_array::ArrayP()) {}

PoolerBase::~PoolerBase() {
    // Items a subclass left behind cannot be disposed of from here (its destroyItem is
    // gone); they are dropped with the stack.
    freeStack->clear();
    delete freeStack;
}

void PoolerBase::destroyIdleItems() {
    locker.lock();
    uint32_t n = freeStack->count();
    for (uint32_t i = 0; i < n; ++i) {
        void* item = freeStack->get(i);
        destroyItem(&item);
    }
    freeStack->clear();
    // The total must match the now empty stack.
    totalSize_ = 0;
    locker.unlock();
}

// Used when put gets -1; it equals the default maxItemSize, so such items just fit.
int32_t PoolerBase::sizeOf(void*) { return 1024; }

void PoolerBase::put(void* item, int32_t size) {
    if (!item) return;
    if (!sizeAccounting) {
        locker.lock();
        // The test is count > maxCount, so with maxCount 1000 a put at 1000 idle items still keeps
        // it and the stack reaches 1001.
        if (static_cast<int32_t>(freeStack->count()) > maxCount) {
            locker.unlock();
            destroyItem(&item);
            return;
        }
        // resetItem runs while the lock is held.
        resetItem(item);
        freeStack->add(item);
        locker.unlock();
        return;
    }
    if (size == -1) size = sizeOf(item);
    locker.lock();
    if (static_cast<int32_t>(freeStack->count()) > maxCount || size > maxItemSize ||
        int64_t{totalSize_} + size > maxTotalSize) {
        locker.unlock();
        destroyItem(&item);
        return;
    }
    resetItem(item);
    freeStack->add(item);
    totalSize_ += size;
    locker.unlock();
}

void* PoolerBase::get() {
    locker.lock();
    uint32_t idle = freeStack->count();
    if (idle > 0) {
        void* item = freeStack->get(idle - 1);
        freeStack->dropLast(1);
        // The amount removed is sizeOf(item), whatever size put was given for it.
        if (sizeAccounting) totalSize_ -= sizeOf(item);
        locker.unlock();
        return item;
    }
    locker.unlock();
    // Creation runs outside the lock, through the subclass's generate().
    return generate();
}

void PoolerBase::destroy(void** slot) {
    if (!slot || !*slot) return;
    put(*slot, -1);
    *slot = nullptr;
}

int32_t PoolerBase::idleCount() {
    ObjLocker::Scope scope(locker);
    return static_cast<int32_t>(freeStack->count());
}

int32_t PoolerBase::totalSize() {
    ObjLocker::Scope scope(locker);
    return totalSize_;
}

} // namespace s::thread
