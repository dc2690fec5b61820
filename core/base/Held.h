#pragma once
// An owning holder for a pooled object: the object goes back to its pool (release()) when the
// holder ends, on every way out of a scope. For objects taken and given back in one scope;
// detach() hands the object on to a caller who releases it.
//
//   s::base::Held<StrBuffer> name(s::thread::take<StrBuffer>());
//   name->fromUtf8(bytes);
//   return newPath(name->cStr());  // name is released here
#include <utility>

namespace s::base {

template <class T> class Held {
  public:
    Held() = default;
    explicit Held(T* object) : object_(object) {}
    Held(Held&& other) noexcept : object_(other.detach()) {}
    Held& operator=(Held&& other) noexcept {
        reset(other.detach());
        return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Gives the object up without releasing it; the caller owns it now.
    T* detach() { return std::exchange(object_, nullptr); }
    // Releases the object held, then holds `object`.
    void reset(T* object = nullptr) {
        T* old = std::exchange(object_, object);
        if (old) old->release();
    }

  private:
    T* object_ = nullptr;
};

} // namespace s::base
