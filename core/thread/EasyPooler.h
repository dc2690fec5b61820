#pragma once
#include "core/base/IDestructor.h"
#include "core/base/IGenerator.h"
#include "core/base/IObject.h"
#include "core/thread/ObjLocker.h"

#include <cstdint>

namespace s::col::_array {
class ArrayP;
}

namespace s::thread {

// The per-class pool: a last-in-first-out stack of idle items behind a lock.
// Items are untyped so the same pool serves objects (stored by their IObject
// identity, see Pool.h) and small plain records.
class EasyPooler : public base::IObject, public base::IGenerator, public base::IDestructor {
public:
    using CreateFn = void* (*)();
    using DestroyFn = void (*)(void*);
    using ResetFn = void (*)(void*);

    EasyPooler(int32_t capacity, CreateFn create, DestroyFn destroy, ResetFn reset);
    ~EasyPooler() override;
    EasyPooler(const EasyPooler&) = delete;
    EasyPooler& operator=(const EasyPooler&) = delete;

    // An idle item (already reset), or a new one from createFn (null when out of memory).
    void* get();
    // Keeps the item (reset) while fewer than `capacity` are idle, else destroys it.
    void put(void* item);

    int32_t capacity() const { return capacity_; }
    int32_t idleCount();

    const char16_t* getClassName() const override { return u"s_thread_EasyPooler"; }
    // A new empty pool with the same capacity and functions.
    base::IObject* newInstance() override;
    void* generate() override { return get(); }
    void destroy(void** slot) override;

private:
    uint32_t limit() const { return static_cast<uint32_t>(capacity_ < 0 ? 0 : capacity_); }
    bool hasRoom();

    ObjLocker locker_;
    col::_array::ArrayP* freeStack_;
    int32_t capacity_;
    CreateFn createFn_;
    DestroyFn destroyFn_;
    ResetFn resetFn_;
};

} // namespace s::thread
