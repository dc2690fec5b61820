#pragma once
#include "core/base/IDestructor.h"
#include "core/base/IObject.h"
#include "platform/thread/Thread.h"

namespace s::thread {

// A recursive critical section with an optional guarded object that the locker owns.
// The guarded object is disposed of with freeFn, else disposer, else plain delete
// (of an IObject, through its virtual destructor) when the locker is destroyed.
class ObjLocker : public base::IObject {
public:
    using FreeFn = void (*)(void*);

    ObjLocker() = default;
    ~ObjLocker() override;
    ObjLocker(const ObjLocker&) = delete;
    ObjLocker& operator=(const ObjLocker&) = delete;

    void lock() { section_.enter(); }
    void unlock() { section_.leave(); }

    const char16_t* getClassName() const override { return u"s_thread_ObjLocker"; }
    // Lockers are not pooled: a new, unlocked locker without a guarded object.
    base::IObject* newInstance() override;

    // Lock for the lifetime of a scope.
    class Scope {
    public:
        explicit Scope(ObjLocker& locker) : locker_(locker) { locker_.lock(); }
        ~Scope() { locker_.unlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ObjLocker& locker_;
    };

    void* guarded = nullptr;
    FreeFn freeFn = nullptr;
    base::IDestructor* disposer = nullptr;

private:
    plat::thread::CriticalSection section_;
};

} // namespace s::thread
