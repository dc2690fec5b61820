#pragma once
// A value that one thread changes and any thread may read: an atomic that can also be copied
// and assigned as a whole, so that a struct of such values has its defaults written once and
// goes back to them with `state = State{}`. A copy is a plain load and store, not one atomic
// step: copy only while no other thread writes.
#include <atomic>

namespace s::base {

template <class T> class Shared : public std::atomic<T> {
  public:
    constexpr Shared() noexcept : std::atomic<T>(T{}) {}
    constexpr Shared(T value) noexcept : std::atomic<T>(value) {}
    Shared(const Shared& other) noexcept : std::atomic<T>(other.load()) {}
    Shared& operator=(const Shared& other) noexcept {
        this->store(other.load());
        return *this;
    }
    Shared& operator=(T value) noexcept {
        this->store(value);
        return *this;
    }
};

} // namespace s::base
