#pragma once
// The pool accessor of every pooled class, and the few lines each such class repeats.
//
//   class Foo : public s::base::IObject, public virtual s::thread::IPoolable {
//       S_POOLED_OBJECT(Foo, u"s_x_Foo")
//   public:
//       void reset() override;
//   };
//   Foo* f = s::thread::take<Foo>();   ...   f->release();
//
// A class whose pool keeps a capacity other than 1000 declares
// `static constexpr int32_t kPoolCapacity = N;`.
#include "core/base/IObject.h"
#include "core/thread/EasyPooler.h"
#include "core/thread/IPoolable.h"

#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace s::thread {

constexpr int32_t kStandardPoolCapacity = 1000;
constexpr int32_t kRecordPoolCapacity = 10000;

template <class T>
constexpr int32_t poolCapacityOf() {
    if constexpr (requires { { T::kPoolCapacity } -> std::convertible_to<int32_t>; })
        return T::kPoolCapacity;
    else
        return kStandardPoolCapacity;
}

// Objects are stored in the pool by their IObject identity.
// The class pools live until the process is gone: other statics (shared buffers behind
// lockers, caches) give objects back from their own destructors at exit, in an order
// no one controls, and they must still find their pool. Idle objects stay reachable,
// so leak checkers do not count them.
template <class T>
EasyPooler& poolOf() {
    static EasyPooler& pool = *new EasyPooler(
        poolCapacityOf<T>(),
        []() -> void* { return static_cast<base::IObject*>(new (std::nothrow) T()); },
        [](void* item) { delete static_cast<base::IObject*>(item); },
        [](void* item) {
            if (item) static_cast<T*>(static_cast<base::IObject*>(item))->reset();
        });
    return pool;
}

// Takes an object of class T from its pool (reset, or new). Null only when out of memory.
template <class T>
T* take() {
    return static_cast<T*>(static_cast<base::IObject*>(poolOf<T>().get()));
}

// Gives an object back to its class's pool (what T::release() does).
template <class T>
void giveBack(T* object) {
    if (object) poolOf<T>().put(static_cast<base::IObject*>(object));
}

// Pools of zero-filled plain records of `Size` bytes (hash-table entries and the like).
template <std::size_t Size>
EasyPooler& recordPool() {
    static EasyPooler& pool = *new EasyPooler(
        kRecordPoolCapacity, []() -> void* { return std::calloc(1, Size); },
        [](void* item) { std::free(item); },
        [](void* item) {
            if (item) std::memset(item, 0, Size);
        });
    return pool;
}

} // namespace s::thread

// The class-name text, newInstance() from the class's pool, and release() back to it.
#define S_POOLED_OBJECT(Class, nameLiteral)                                                  \
public:                                                                                      \
    const char16_t* getClassName() const override { return nameLiteral; }                    \
    ::s::base::IObject* newInstance() override {                                             \
        return static_cast<::s::base::IObject*>(::s::thread::take<Class>());                  \
    }                                                                                        \
    void release() override { ::s::thread::giveBack<Class>(this); }                          \
                                                                                             \
private:
