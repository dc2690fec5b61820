#include "platform/thread/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <new>

namespace plat::thread {

struct ThreadObject {
    std::mutex mutex;
    std::condition_variable changed;
    int32_t suspendCount = 0;
    bool ended = false;
    int32_t priority = kPriorityNormal;
    pid_t tid = 0;  // kernel id, for the nice value
    uint32_t id = 0;
    ThreadProc proc = nullptr;
    void* arg = nullptr;
    // Two references: the creator's handle and the running thread itself.
    std::atomic<int> refs{2};
};

namespace {

thread_local ThreadObject* tlsSelf = nullptr;
std::atomic<uint32_t> nextId{1};

void unref(ThreadObject* t) {
    if (t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete t;
}

// Priorities below normal run the thread under the batch policy, normal under the ordinary
// one, both at the thread's nice value as the process has it. An ordinary user may switch a
// thread between these two policies both ways, so a worker lowered for a long job can be
// brought back to normal later. A higher nice value (or the idle policy) could not be undone
// without privileges, and raising a thread above normal needs them in any case, so the
// priorities above normal are refused.
bool applyPriority(pid_t tid, int32_t priority) {
    if (priority < kPriorityLowest || priority > kPriorityHighest) {
        errno = EINVAL;
        return false;
    }
    if (priority > kPriorityNormal) {
        errno = EPERM;
        return false;
    }
    sched_param param{};
    param.sched_priority = 0;
    int policy = priority < kPriorityNormal ? SCHED_BATCH : SCHED_OTHER;
    return sched_setscheduler(tid, policy, &param) == 0;
}

void* threadMain(void* p) {
    auto* t = static_cast<ThreadObject*>(p);
    tlsSelf = t;
    {
        std::unique_lock lock(t->mutex);
        t->tid = static_cast<pid_t>(syscall(SYS_gettid));
        // A thread inherits its creator's policy: start from the remembered priority (normal,
        // unless it was set before this point, when setPriority waited for this line).
        if (!applyPriority(t->tid, t->priority)) t->priority = kPriorityNormal;
        t->changed.notify_all();
        t->changed.wait(lock, [t] { return t->suspendCount == 0; });
    }
    t->proc(t->arg);
    {
        std::lock_guard lock(t->mutex);
        t->ended = true;
    }
    t->changed.notify_all();
    tlsSelf = nullptr;
    unref(t);
    return nullptr;
}

} // namespace

ThreadHandle createThread(ThreadProc proc, void* arg, bool suspended, uint32_t* outId) {
    auto* t = new (std::nothrow) ThreadObject;
    if (!t) return nullptr;
    t->proc = proc;
    t->arg = arg;
    t->suspendCount = suspended ? 1 : 0;
    t->id = nextId.fetch_add(1);
    pthread_t pt;
    if (pthread_create(&pt, nullptr, threadMain, t) != 0) {
        delete t;
        return nullptr;
    }
    pthread_detach(pt);
    if (outId) *outId = t->id;
    return t;
}

int32_t suspendThread(ThreadHandle h) {
    if (!h) return -1;
    std::unique_lock lock(h->mutex);
    int32_t previous = h->suspendCount++;
    if (h == tlsSelf) h->changed.wait(lock, [h] { return h->suspendCount == 0; });
    return previous;
}

int32_t resumeThread(ThreadHandle h) {
    if (!h) return -1;
    int32_t previous;
    {
        std::lock_guard lock(h->mutex);
        previous = h->suspendCount;
        if (h->suspendCount > 0) --h->suspendCount;
    }
    h->changed.notify_all();
    return previous;
}

bool waitThread(ThreadHandle h, uint32_t ms) {
    if (!h) return true;
    std::unique_lock lock(h->mutex);
    return h->changed.wait_for(lock, std::chrono::milliseconds(ms), [h] { return h->ended; });
}

bool hasEnded(ThreadHandle h) {
    if (!h) return true;
    std::lock_guard lock(h->mutex);
    return h->ended;
}

int32_t suspendCount(ThreadHandle h) {
    if (!h) return 0;
    std::lock_guard lock(h->mutex);
    return h->suspendCount;
}

void closeThread(ThreadHandle h) {
    if (h) unref(h);
}

uint32_t threadId(ThreadHandle h) { return h ? h->id : 0; }

int32_t getPriority(ThreadHandle h) {
    if (!h) return kPriorityNormal;
    std::lock_guard lock(h->mutex);
    return h->priority;
}

bool setPriority(ThreadHandle h, int32_t priority) {
    if (!h) return false;
    std::unique_lock lock(h->mutex);
    // A thread just created may not have told its kernel id yet; it does before anything else.
    h->changed.wait(lock, [h] { return h->tid != 0 || h->ended; });
    if (h->ended) return false;
    if (!applyPriority(h->tid, priority)) return false;
    h->priority = priority;
    return true;
}

uint32_t currentThreadId() {
    if (tlsSelf) return tlsSelf->id;
    // Threads not made here (the main thread, test threads) get an id on first ask.
    thread_local uint32_t own = nextId.fetch_add(1);
    return own;
}

void sleepMs(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // Interrupted by a signal: sleep the rest. Any other failure would come again at once.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint64_t tickMs64() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t tickMs() { return static_cast<uint32_t>(tickMs64()); }

} // namespace plat::thread
