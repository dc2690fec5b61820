#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace s::gui::dialogs::dragndrop {

// What other threads hand to the window's thread with a sent request. Each send keeps its value
// under a number of its own, which travels in the request: senders hold no lock while they wait
// for the window's thread, and two senders never see each other's values.
class SentValues {
  public:
    struct Value {
        const std::function<void()>* call = nullptr;
        const char16_t* entry = nullptr;
    };

    // Keeps a value for as long as the scope lives; the sender waits on its request inside it.
    class Scope {
      public:
        Scope(SentValues& values, const Value& value) : values_(values), number_(values.keep(value)) {}
        ~Scope() { values_.forget(number_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        int32_t number() const { return number_; }

      private:
        SentValues& values_;
        int32_t number_;
    };

    // The value kept under a number; empty once its sender has stopped waiting.
    Value valueOf(int32_t number) const {
        std::lock_guard<std::mutex> lock(lock_);
        for (const auto& [kept, value] : values_)
            if (kept == number) return value;
        return {};
    }

  private:
    int32_t keep(const Value& value) {
        std::lock_guard<std::mutex> lock(lock_);
        int32_t number = ++next_;
        if (number <= 0) number = next_ = 1; // wrapped: numbers stay positive
        values_.emplace_back(number, value);
        return number;
    }

    void forget(int32_t number) {
        std::lock_guard<std::mutex> lock(lock_);
        for (auto it = values_.begin(); it != values_.end(); ++it)
            if (it->first == number) {
                values_.erase(it);
                return;
            }
    }

    mutable std::mutex lock_;
    std::vector<std::pair<int32_t, Value>> values_;
    int32_t next_ = 0;
};

} // namespace s::gui::dialogs::dragndrop
