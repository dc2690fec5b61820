#pragma once
// A one-time signal between threads that also tells how it ended: one thread opens it with
// success or failure, others wait for that with a bound of their own.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat::thread {

class Latch {
  public:
    enum class Result { kSucceeded, kFailed, kTimedOut };

    // Any thread; the first call counts.
    void open(bool succeeded) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ != State::kClosed) return;
            state_ = succeeded ? State::kSucceeded : State::kFailed;
        }
        changed_.notify_all();
    }
    // Any thread: waits at most `timeoutMs` for the latch to open.
    [[nodiscard]] Result wait(uint32_t timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_ != State::kClosed; }))
            return Result::kTimedOut;
        return state_ == State::kSucceeded ? Result::kSucceeded : Result::kFailed;
    }
    // Closed again, for the next round (no thread may be waiting).
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::kClosed;
    }

  private:
    enum class State { kClosed, kSucceeded, kFailed };
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::kClosed;
};

} // namespace plat::thread
