#include "core/thread/win/Thread.h"

#include <new>

namespace s::thread::win {

namespace pt = plat::thread;

Thread::Thread() { start(); }

Thread::~Thread() {
    if (handle_) {
        exit();
        pt::closeThread(handle_);
        handle_ = nullptr;
    }
    unref(control_);
    control_ = nullptr;
}

void Thread::unref(Control* control) {
    if (control && control->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete control;
}

void Thread::start() {
    handle_ = nullptr;
    threadId_ = 0;
    priority_ = pt::kPriorityNormal;
    control_ = new Control();
    // The loop holds its own reference from before it can first run.
    control_->refs.fetch_add(1, std::memory_order_relaxed);
    uint32_t id = 0;
    pt::ThreadHandle h = pt::createThread(&Thread::loop, control_, true, &id);
    if (!h) {
        control_->refs.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    handle_ = h;
    threadId_ = id;
    {
        ObjLocker::Scope scope(control_->locker);
        control_->handle = h;
    }
    pt::setPriority(h, priority_);
}

uint32_t Thread::loop(void* arg) {
    auto* c = static_cast<Control*>(arg);
    c->locker.lock();
    c->entered = true;
    while (!c->stopRequested && !c->abandoned) {
        if (c->delayMs != 0) {
            uint32_t ms = c->delayMs;
            c->delayMs = 0;
            c->locker.unlock();
            pt::sleepMs(ms);
        } else if (c->remaining != 0) {
            if (c->remaining != -1) --c->remaining;
            int32_t remaining = c->remaining;
            uint8_t pacing = c->pacing;
            ITask* task = c->task;
            uint32_t intervalMs = c->intervalMs;
            c->locker.unlock();
            uint32_t runStart = pt::tickMs();
            if (task) {
                task->run();
                if (pacing != kNoPacing && remaining != 0) {
                    if (pacing == kFixedPause) {
                        pt::sleepMs(intervalMs);
                    } else {
                        uint32_t left = rateWaitMs(runStart, pt::tickMs(), intervalMs);
                        if (left > 0) pt::sleepMs(left);
                    }
                }
            }
            c->locker.lock();
            c->entered = true;
            continue;
        } else {
            c->idle = true;
            c->locker.unlock();
        }
        // Idle (or after a delay with nothing else to do): sleep until woken.
        c->locker.lock();
        bool idle = c->idle;
        c->locker.unlock();
        if (idle) {
            std::unique_lock wake(c->wakeMutex);
            c->wakeSignal.wait(wake, [c] { return c->wakeRequested; });
            c->wakeRequested = false;
        }
        c->locker.lock();
        c->entered = true;
    }
    // An ended loop runs nothing: it counts as idle, or waitIdle() and everything built on it
    // (stopAndWait, reset, the pool's release) would wait for ever after an exit() that
    // came while a task ran.
    c->idle = true;
    c->exited = true;
    c->locker.unlock();
    unref(c);
    return 0;
}

uint32_t Thread::rateWaitMs(uint32_t startTick, uint32_t nowTick, uint32_t intervalMs) {
    // The tick wraps every 2^32 ms: the unsigned difference is the time elapsed across a wrap too.
    uint32_t elapsed = nowTick - startTick;
    return elapsed >= intervalMs ? 0 : intervalMs - elapsed;
}

void Thread::request(ITask* task, int32_t remaining, uint8_t pacing, uint32_t intervalMs) {
    if (!control_) return;
    control_->locker.lock();
    // Without a loop, or with one that has ended or is ending, nobody would take the work:
    // marking it busy (or not exited) would leave waitIdle() and waitExit() waiting forever.
    if (!handle_ || control_->exited || control_->stopRequested) {
        control_->locker.unlock();
        return;
    }
    control_->task = task;
    control_->remaining = remaining;
    control_->pacing = pacing;
    control_->intervalMs = intervalMs;
    control_->delayMs = 0;
    control_->entered = false;
    control_->idle = false;
    control_->exited = false;
    control_->locker.unlock();
    resume();
}

void Thread::runOnce(ITask* task) { request(task, 1, kNoPacing, 0); }

void Thread::runTimes(ITask* task, int32_t n) { request(task, n, kNoPacing, 0); }

void Thread::runTimesPaced(ITask* task, int32_t n, uint32_t ms) { request(task, n, kFixedPause, ms); }

void Thread::runTimesAtRate(ITask* task, int32_t n, uint32_t ms) { request(task, n, kFixedRate, ms); }

void Thread::runForever(ITask* task) { request(task, -1, kNoPacing, 0); }

void Thread::runForeverPaced(ITask* task, uint32_t ms) { request(task, -1, kFixedPause, ms); }

void Thread::runForeverAtRate(ITask* task, uint32_t ms) { request(task, -1, kFixedRate, ms); }

bool Thread::isIdle() {
    if (!control_) return true;
    ObjLocker::Scope scope(control_->locker);
    return control_->idle;
}

void Thread::waitIdle() {
    while (!isIdle()) pt::sleepMs(kPollMs);
}

bool Thread::waitIdleOrRestart(uint32_t ms) {
    uint64_t until = pt::tickMs64() + ms;
    while (!isIdle()) {
        if (pt::tickMs64() >= until) {
            // A thread cannot be killed safely here: give the loop up instead.
            int32_t priority = priority_;
            replaceLoop();
            setPriority(priority);
            return false;
        }
        pt::sleepMs(kPollMs);
    }
    return true;
}

void Thread::replaceLoop() {
    // The old loop keeps its control block, ends after its current task (at once when it has
    // none or has ended already) and never touches this object again.
    Control* old = control_;
    old->locker.lock();
    old->abandoned = true;
    old->locker.unlock();
    {
        std::lock_guard wake(old->wakeMutex);
        old->wakeRequested = true;
    }
    old->wakeSignal.notify_all();
    if (handle_) pt::closeThread(handle_);
    unref(old);
    start();
}

void Thread::stopRepeating() {
    if (!control_) return;
    control_->locker.lock();
    control_->remaining = 0;
    control_->locker.unlock();
    resume();
}

void Thread::stopAndWait() {
    stopRepeating();
    waitIdle();
}

bool Thread::hasExited() {
    if (!control_) return true;
    ObjLocker::Scope scope(control_->locker);
    return control_->exited;
}

bool Thread::exitRequested() {
    ObjLocker::Scope scope(control_->locker);
    return control_->stopRequested || control_->exited;
}

void Thread::waitExit() {
    if (!handle_) return;
    while (!hasExited()) {
        resume();
        (void)pt::waitThread(handle_, 100); // the loop asks hasExited()
    }
}

void Thread::requestExit() {
    if (!control_) return;
    control_->locker.lock();
    control_->stopRequested = true;
    control_->locker.unlock();
    resume();
}

void Thread::exit() {
    requestExit();
    waitExit();
}

void Thread::delay(uint32_t ms) {
    if (!control_) return;
    ObjLocker::Scope scope(control_->locker);
    control_->delayMs = ms;
}

void Thread::resume() {
    if (!handle_) return;
    {
        std::lock_guard wake(control_->wakeMutex);
        control_->wakeRequested = true;
    }
    control_->wakeSignal.notify_all();
    // Undo every suspension: each platform resume returns the count it found.
    for (;;) {
        int32_t previous = pt::resumeThread(handle_);
        if (previous <= 1) break;
    }
}

void Thread::suspend() {
    if (!handle_) return;
    ObjLocker::Scope scope(control_->locker);
    pt::suspendThread(handle_);
}

int32_t Thread::getPriority() { return handle_ ? pt::getPriority(handle_) : priority_; }

void Thread::setPriority(int32_t priority) {
    // A priority the system refused is not remembered: the thread keeps the one it runs at.
    if (handle_ && !pt::setPriority(handle_, priority)) return;
    priority_ = priority;
}

void Thread::run() {
    if (runFunction_) runFunction_();
}

void Thread::reset() {
    if (!isIdle()) stopAndWait();
    // A worker whose loop was asked to end would take no more work: once that loop has ended,
    // the pool hands out a worker with a live one.
    if (control_ && exitRequested()) {
        waitExit();
        replaceLoop();
    }
    setPriority(pt::kPriorityNormal);
    suspend();
    if (control_) {
        ObjLocker::Scope scope(control_->locker);
        control_->idle = true;
    }
    runFunction_ = nullptr;
}

} // namespace s::thread::win
