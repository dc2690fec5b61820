#pragma once
#include "core/thread/IThread.h"
#include "core/thread/ObjLocker.h"
#include "core/thread/Pool.h"
#include "platform/thread/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace s::thread::win {

// The pooled worker thread. Its loop runs on a control block that the loop and the
// object share; both hold a reference to it, so a loop that has been given up
// (waitIdleOrRestart) can finish its task and end without touching the object again.
class Thread : public IThread {
    S_POOLED_OBJECT(Thread, u"s_thread_win_Thread")
public:
    Thread();
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    uint32_t getThreadId() override { return threadId_; }
    // Run requests. A thread asked to exit (or whose loop has ended) takes no more work:
    // the request is ignored and the thread stays idle and exited.
    void runOnce(ITask* task) override;
    void runTimes(ITask* task, int32_t n) override;
    void runTimesPaced(ITask* task, int32_t n, uint32_t ms) override;
    void runTimesAtRate(ITask* task, int32_t n, uint32_t ms) override;
    void runForever(ITask* task) override;
    void runForeverPaced(ITask* task, uint32_t ms) override;
    void runForeverAtRate(ITask* task, uint32_t ms) override;
    bool isIdle() override;
    void waitIdle() override;
    bool waitIdleOrRestart(uint32_t ms) override;
    void stopRepeating() override;
    void stopAndWait() override;
    void waitExit() override;
    void requestExit() override;
    void exit() override;
    void delay(uint32_t ms) override;
    void resume() override;
    void suspend() override;
    int32_t getPriority() override;
    void setPriority(int32_t priority) override;
    void setRunFunction(RunFunction fn) override { runFunction_ = fn; }

    // As a task: calls the run function, if one is set.
    void run() override;
    // Back in the pool: stopped, normal priority, idle, with a live loop (one that was ended
    // is replaced).
    void reset() override;

    // True once the loop has ended (after exit()).
    bool hasExited();

    static constexpr uint32_t kPollMs = 20;

    // How long a loop paced at a fixed rate still waits after a run that started at
    // `startTick` (tickMs() readings), so that starts are `intervalMs` apart; 0 when the run
    // took that long already. Correct across the wrap of the 32-bit tick.
    static uint32_t rateWaitMs(uint32_t startTick, uint32_t nowTick, uint32_t intervalMs);

private:
    enum Pacing : uint8_t { kNoPacing = 0, kFixedPause = 1, kFixedRate = 2 };

    // Shared by the object and its loop; guarded by `locker`.
    struct Control {
        ObjLocker locker;
        plat::thread::ThreadHandle handle = nullptr;
        uint32_t delayMs = 0;
        ITask* task = nullptr;
        int32_t remaining = 0;
        uint8_t pacing = kNoPacing;
        uint32_t intervalMs = 0;
        bool entered = false;
        bool idle = true;
        bool stopRequested = false;
        bool exited = false;
        // Set when the object gave this loop up: the loop ends after its current task.
        bool abandoned = false;
        // The idle loop sleeps here until a resume() comes. The flag keeps a wake-up that
        // arrives before the loop is asleep, so it cannot be lost.
        std::mutex wakeMutex;
        std::condition_variable wakeSignal;
        bool wakeRequested = false;
        std::atomic<int> refs{1};
    };

    static uint32_t loop(void* arg);
    static void unref(Control* control);
    // Creates the suspended, idle platform thread and its control block.
    void start();
    void request(ITask* task, int32_t remaining, uint8_t pacing, uint32_t intervalMs);
    // Gives the current loop up and starts a fresh one (normal priority).
    void replaceLoop();
    // True once exit was asked for (or the loop has ended).
    bool exitRequested();

    plat::thread::ThreadHandle handle_ = nullptr;
    uint32_t threadId_ = 0;
    Control* control_ = nullptr;
    int32_t priority_ = plat::thread::kPriorityNormal;
    RunFunction runFunction_ = nullptr;
};

} // namespace s::thread::win
