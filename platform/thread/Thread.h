#pragma once
// Threads, critical sections, sleeping and the millisecond clock.
//
// Threads keep the suspend-count model the class library was written for: a thread
// can be created suspended, and each suspend adds one to its count and each resume
// takes one away, returning the previous count. On Linux a thread cannot be stopped
// from outside at an arbitrary point, so suspension is cooperative: a thread blocks
// when it suspends itself (and before it first runs) until its count is back at 0.
// The worker loop of the class library only ever suspends itself, and suspends
// others only while they are idle, so this is the whole contract it needs.
#include <cstdint>
#include <mutex>

namespace plat::thread {

using ThreadProc = uint32_t (*)(void* arg);

struct ThreadObject;                 // opaque, reference counted
using ThreadHandle = ThreadObject*;  // null: no thread

// Priorities as the class library counts them: -2 lowest ... 0 normal ... 2 highest.
constexpr int kPriorityLowest = -2;
constexpr int kPriorityBelowNormal = -1;
constexpr int kPriorityNormal = 0;
constexpr int kPriorityAboveNormal = 1;
constexpr int kPriorityHighest = 2;

// Starts `proc(arg)` on a new thread. With `suspended` the thread waits for a resume
// before it calls `proc`. Returns null when the system cannot make a thread.
[[nodiscard]] ThreadHandle createThread(ThreadProc proc, void* arg, bool suspended,
                                        uint32_t* outId = nullptr);

// Adds one to the suspend count and returns the previous count (-1 for a null handle).
// When `h` is the calling thread, the call blocks until the count is back at 0.
int32_t suspendThread(ThreadHandle h);
// Takes one from the suspend count (never below 0) and returns the previous count.
int32_t resumeThread(ThreadHandle h);
// Waits up to `ms` milliseconds for the thread to end; true once it has ended.
[[nodiscard]] bool waitThread(ThreadHandle h, uint32_t ms);
bool hasEnded(ThreadHandle h);
// The current suspend count (0 for a null handle).
int32_t suspendCount(ThreadHandle h);
// Gives up the caller's reference. A thread still running goes on and ends by itself.
void closeThread(ThreadHandle h);
uint32_t threadId(ThreadHandle h);
// The priority the thread runs at (normal until set).
int32_t getPriority(ThreadHandle h);
// Applies the priority to the thread: below normal (-1, -2) as the batch scheduling policy,
// normal as the ordinary one, which an ordinary user can switch between both ways. Above
// normal needs privileges and is refused. False, with the priority unchanged, when the system
// refused it (errno tells why) or the thread has ended.
bool setPriority(ThreadHandle h, int32_t priority);

uint32_t currentThreadId();
void sleepMs(uint32_t ms);
// Milliseconds of a monotonic clock, wrapping at 2^32 like the original tick counter.
uint32_t tickMs();
uint64_t tickMs64();

// A recursive lock: the owning thread may enter it again.
class CriticalSection {
public:
    void enter() { mutex_.lock(); }
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace plat::thread
