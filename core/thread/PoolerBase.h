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

// A pool whose item handling is given by virtual operations: generate() creates,
// resetItem() clears and destroyItem() disposes. With size accounting on, items that
// are too large, or that would lift the total size of the idle items above its limit,
// are destroyed instead of kept.
//
// A subclass that keeps items must call destroyIdleItems() from its own destructor:
// destroyItem() cannot be reached from this class's destructor.
class PoolerBase : public base::IObject, public base::IGenerator, public base::IDestructor {
public:
    PoolerBase();
    ~PoolerBase() override;
    PoolerBase(const PoolerBase&) = delete;
    PoolerBase& operator=(const PoolerBase&) = delete;

    const char16_t* getClassName() const override { return u"s_thread_PoolerBase"; }

    virtual int32_t sizeOf(void* item);
    // A size of -1 asks sizeOf().
    virtual void put(void* item, int32_t size = -1);
    virtual void* get();
    virtual void resetItem(void* item) = 0;
    // Disposes of *slot and nulls it.
    virtual void destroyItem(void** slot) = 0;

    // put(*slot, -1), then nulls the slot.
    void destroy(void** slot) override;

    int32_t idleCount();
    int32_t totalSize();

    int32_t maxCount = 1000;
    int32_t maxItemSize = 1024;
    int32_t maxTotalSize = 102400;
    bool sizeAccounting = false;

protected:
    // destroyItem() on every idle item in stack order; the stack is left empty.
    void destroyIdleItems();

    ObjLocker locker;
    col::_array::ArrayP* freeStack;
    int32_t totalSize_ = 0;
};

} // namespace s::thread
