#include "core/thread/EasyPooler.h"

#include "core/col/_array/ArrayP.h"

#include <new>

namespace s::thread {

// The free stack is a plain array, not one from the ArrayP pool: that pool is itself
// an EasyPooler and would need its own stack first.
EasyPooler::EasyPooler(int32_t capacity, CreateFn create, DestroyFn destroy, ResetFn reset)
    : freeStack_(new col::_array::ArrayP()), capacity_(capacity), createFn_(create), destroyFn_(destroy),
      resetFn_(reset) {}

EasyPooler::~EasyPooler() {
    // Idle objects go for good, from the bottom of the stack to the top.
    for (uint32_t i = 0; i < freeStack_->count(); ++i) destroyFn_(freeStack_->get(i));
    freeStack_->clear();
    delete freeStack_;
}

void* EasyPooler::get() {
    locker_.lock();
    uint32_t idle = freeStack_->count();
    if (idle > 0) {
        void* item = freeStack_->get(idle - 1);
        freeStack_->dropLast(1);
        locker_.unlock();
        return item;
    }
    locker_.unlock();
    // Creation runs outside the lock: two threads may create at the same time.
    return createFn_();
}

void EasyPooler::put(void* item) {
    if (!item) return;
    // The reset runs outside the lock: resetting a worker waits for its task, and a task that
    // takes or gives back an object of this class needs the lock meanwhile. An item that will
    // not be kept is not reset; one reset while others filled the pool goes all the same.
    if (hasRoom()) {
        resetFn_(item);
        locker_.lock();
        if (freeStack_->count() < limit()) {
            freeStack_->add(item);
            locker_.unlock();
            return;
        }
        locker_.unlock();
    }
    destroyFn_(item);
}

bool EasyPooler::hasRoom() {
    ObjLocker::Scope scope(locker_);
    return freeStack_->count() < limit();
}

int32_t EasyPooler::idleCount() {
    ObjLocker::Scope scope(locker_);
    return static_cast<int32_t>(freeStack_->count());
}

base::IObject* EasyPooler::newInstance() {
    return new (std::nothrow) EasyPooler(capacity_, createFn_, destroyFn_, resetFn_);
}

void EasyPooler::destroy(void** slot) {
    if (!slot || !*slot) return;
    put(*slot);
    *slot = nullptr;
}

} // namespace s::thread
