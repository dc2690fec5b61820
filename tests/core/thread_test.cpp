#include "core/thread/ITask.h"
#include "core/thread/Pool.h"
#include "core/thread/win/Thread.h"
#include "platform/thread/Thread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using s::thread::win::Thread;

namespace {

// Waits for a condition with a generous limit; false only when it never came.
template <class Pred>
bool eventually(Pred pred, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        plat::thread::sleepMs(1);
    }
    return true;
}

// Counts its runs and notes when each started.
class CountingTask : public s::thread::ITask {
public:
    void run() override {
        std::lock_guard lock(mutex);
        starts.push_back(plat::thread::tickMs64());
        ++runs;
    }
    int count() {
        std::lock_guard lock(mutex);
        return runs;
    }
    std::vector<uint64_t> startTimes() {
        std::lock_guard lock(mutex);
        return starts;
    }

private:
    std::mutex mutex;
    std::vector<uint64_t> starts;
    int runs = 0;
};

// Blocks in run() until opened.
class GateTask : public s::thread::ITask {
public:
    void run() override {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        ++finished;
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool waitEntered(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered >= n; });
    }
    int finishedCount() {
        std::lock_guard lock(mutex);
        return finished;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    int finished = 0;
};

} // namespace

TEST(WorkerThread, NewThreadIsIdleAndNamed) {
    Thread t;
    EXPECT_TRUE(t.isIdle());
    EXPECT_NE(t.getThreadId(), 0u);
    EXPECT_EQ(t.getPriority(), 0);
    EXPECT_EQ(std::u16string(t.getClassName()), u"s_thread_win_Thread");
}

TEST(WorkerThread, RunTimesRunsThatOftenThenTurnsIdle) {
    Thread t;
    CountingTask task;
    t.runTimes(&task, 3);
    t.waitIdle();
    EXPECT_EQ(task.count(), 3);
    t.runOnce(&task);
    t.waitIdle();
    EXPECT_EQ(task.count(), 4);
}

TEST(WorkerThread, RequestsRightAfterEachOtherAreNotLost) {
    Thread t;
    CountingTask task;
    for (int i = 0; i < 40; ++i) {
        t.runOnce(&task);
        t.waitIdle();
    }
    EXPECT_EQ(task.count(), 40);
}

TEST(WorkerThread, PacedRunsPauseBetweenRunsButNotAfterTheLast) {
    Thread t;
    CountingTask task;
    t.runTimesPaced(&task, 3, 100);
    t.waitIdle();
    auto starts = task.startTimes();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(starts[1] - starts[0], 100u);
    EXPECT_GE(starts[2] - starts[1], 100u);

    // A pause after the last run would keep the thread busy for a minute.
    CountingTask once;
    t.runTimesPaced(&once, 1, 60000);
    EXPECT_TRUE(eventually([&] { return t.isIdle(); }, 20));
    EXPECT_EQ(once.count(), 1);
}

TEST(WorkerThread, RateKeepsTheStartsApart) {
    Thread t;
    CountingTask task;
    t.runTimesAtRate(&task, 3, 80);
    t.waitIdle();
    auto starts = task.startTimes();
    ASSERT_EQ(starts.size(), 3u);
    // The period is kept from the loop's own start reading, a little before the task's:
    // allow for that, the point is that runs do not follow each other at once.
    EXPECT_GE(starts[1] - starts[0], 60u);
    EXPECT_GE(starts[2] - starts[1], 60u);
}

TEST(WorkerThread, StopRepeatingLetsTheCurrentRunFinish) {
    Thread t;
    GateTask gate;
    t.runForever(&gate);
    ASSERT_TRUE(gate.waitEntered(1));
    t.stopRepeating();
    EXPECT_FALSE(t.isIdle());
    gate.release();
    t.waitIdle();
    EXPECT_EQ(gate.finishedCount(), 1);
}

TEST(WorkerThread, ForeverPacedRunsUntilStopped) {
    Thread t;
    CountingTask task;
    t.runForeverPaced(&task, 1);
    ASSERT_TRUE(eventually([&] { return task.count() >= 5; }));
    t.stopAndWait();
    int after = task.count();
    EXPECT_TRUE(t.isIdle());
    t.runForeverAtRate(&task, 1);
    ASSERT_TRUE(eventually([&] { return task.count() >= after + 5; }));
    t.stopAndWait();
}

TEST(WorkerThread, ExitEndsTheLoop) {
    Thread t;
    CountingTask task;
    t.runOnce(&task);
    t.waitIdle();
    t.exit();
    EXPECT_TRUE(t.hasExited());
}

TEST(WorkerThread, DelayIsTakenBeforeTheNextRun) {
    Thread t;
    CountingTask task;
    t.runForeverPaced(&task, 2);
    ASSERT_TRUE(eventually([&] { return task.count() > 0; }));
    uint64_t asked = plat::thread::tickMs64();
    t.delay(150);
    ASSERT_TRUE(eventually([&] {
        auto s = task.startTimes();
        return s.back() >= asked + 150;
    }));
    // Some run started at least 150 ms after the request: the loop slept in between.
    auto s = task.startTimes();
    bool gap = false;
    for (size_t i = 1; i < s.size(); ++i) gap = gap || s[i] - s[i - 1] >= 150;
    EXPECT_TRUE(gap);
    t.stopAndWait();
}

TEST(WorkerThread, StuckThreadIsReplacedWithTheSamePriority) {
    Thread t;
    t.setPriority(-1);
    GateTask gate;
    t.runOnce(&gate);
    ASSERT_TRUE(gate.waitEntered(1));
    uint32_t oldId = t.getThreadId();
    EXPECT_FALSE(t.waitIdleOrRestart(60));
    EXPECT_TRUE(t.isIdle());
    EXPECT_NE(t.getThreadId(), oldId);
    EXPECT_EQ(t.getPriority(), -1);
    // The fresh thread works while the old one is still inside its task.
    CountingTask task;
    t.runTimes(&task, 2);
    t.waitIdle();
    EXPECT_EQ(task.count(), 2);
    EXPECT_EQ(gate.finishedCount(), 0);
    // The old loop ends by itself once its task returns.
    gate.release();
    EXPECT_TRUE(eventually([&] { return gate.finishedCount() == 1; }));
}

TEST(WorkerThread, IdleThreadIsNotRestarted) {
    Thread t;
    uint32_t id = t.getThreadId();
    EXPECT_TRUE(t.waitIdleOrRestart(100));
    EXPECT_EQ(t.getThreadId(), id);
}

TEST(WorkerThread, RunFunctionIsCalledWhenTheThreadIsTheTask) {
    static std::atomic<int> calls{0};
    calls = 0;
    Thread* t = s::thread::take<Thread>();
    ASSERT_NE(t, nullptr);
    t->setRunFunction([] { calls++; });
    Thread worker;
    worker.runTimes(t, 2);
    worker.waitIdle();
    EXPECT_EQ(calls, 2);
    t->release();
}

TEST(WorkerThread, PooledThreadComesBackIdleWithNormalPriority) {
    Thread* t = s::thread::take<Thread>();
    ASSERT_NE(t, nullptr);
    CountingTask task;
    t->setPriority(-1);
    t->runForever(&task);
    ASSERT_TRUE(eventually([&] { return task.count() > 0; }));
    t->release();  // the pool's reset stops it
    Thread* again = s::thread::take<Thread>();
    EXPECT_EQ(again, t);
    EXPECT_TRUE(again->isIdle());
    EXPECT_EQ(again->getPriority(), 0);
    int before = task.count();
    CountingTask other;
    again->runTimes(&other, 3);  // a suspended pooled thread still wakes for work
    again->waitIdle();
    EXPECT_EQ(other.count(), 3);
    EXPECT_EQ(task.count(), before);
    again->release();
}

// Workers taken from the pool by several threads at once, each used and given back.
TEST(WorkerThread, PooledWorkersFromManyThreads) {
    std::atomic<int> runs{0};
    struct Bump : s::thread::ITask {
        std::atomic<int>* runs;
        void run() override { (*runs)++; }
    };
    std::vector<std::thread> users;
    for (int u = 0; u < 3; ++u) {
        users.emplace_back([&runs] {
            Bump task;
            task.runs = &runs;
            for (int round = 0; round < 10; ++round) {
                Thread* t = s::thread::take<Thread>();
                t->runTimes(&task, 3);
                t->waitIdle();
                t->release();
            }
        });
    }
    for (auto& u : users) u.join();
    EXPECT_EQ(runs, 90);
}

TEST(WorkerThread, ResumeUndoesEverySuspension) {
    Thread t; // starts suspended; more suspensions pile up on that one
    t.suspend();
    t.suspend();
    t.suspend();
    CountingTask task;
    t.runOnce(&task); // one resume must bring the count back to zero, or nothing runs
    ASSERT_TRUE(eventually([&] { return task.count() == 1 && t.isIdle(); }));
    // An idle thread suspended and resumed by hand stays idle and runs nothing by itself.
    t.suspend();
    t.suspend();
    t.resume();
    t.resume();
    EXPECT_TRUE(t.isIdle());
    t.runOnce(&task);
    t.waitIdle();
    EXPECT_EQ(task.count(), 2);
}

TEST(WorkerThread, RequestExitLetsTheCurrentRunFinishThenEndsTheLoop) {
    Thread t;
    GateTask gate;
    t.runForever(&gate);
    ASSERT_TRUE(gate.waitEntered(1));
    t.requestExit(); // asks and returns: the task is not cut short
    EXPECT_FALSE(t.hasExited());
    EXPECT_EQ(gate.finishedCount(), 0);
    gate.release();
    t.waitExit();
    EXPECT_TRUE(t.hasExited());
    EXPECT_EQ(gate.finishedCount(), 1) << "no further run after the stop request";
    t.waitExit(); // an ended loop: returns at once
    EXPECT_TRUE(t.hasExited());
}

TEST(WorkerThread, RequestExitEndsAThreadThatNeverRan) {
    Thread t;
    EXPECT_FALSE(t.hasExited());
    t.requestExit();
    t.waitExit();
    EXPECT_TRUE(t.hasExited());
}

// A thread whose loop has ended takes no more work: the request must not make it look
// busy or alive again, or waiting for it (and destroying it) would never end.
TEST(WorkerThread, RunRequestsAfterExitAreIgnored) {
    Thread t;
    CountingTask task;
    t.runOnce(&task);
    t.waitIdle();
    t.exit();
    t.runOnce(&task);
    t.runForever(&task);
    EXPECT_TRUE(t.hasExited());
    EXPECT_TRUE(t.isIdle());
    t.waitIdle();
    t.waitExit();
    EXPECT_EQ(task.count(), 1);
    // Asked to stop but maybe not ended yet: work given meanwhile is not taken either.
    Thread u;
    u.requestExit();
    u.runForever(&task);
    u.waitExit();
    EXPECT_TRUE(u.isIdle());
    EXPECT_EQ(task.count(), 1);
}

namespace {

// Runs `action` on a thread of its own and answers whether it returned within `seconds`.
// When it did not, the thread is left behind: the caller's test fails, and whatever the
// action uses must then stay alive, so callers pass it shared state only.
bool returnsWithin(std::function<void()> action, int seconds = 10) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([action = std::move(action), done] {
        action();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
}

} // namespace

// exit() while a task runs: once the loop has ended the worker counts as idle, and every
// wait for idleness returns.
TEST(WorkerThread, ALoopEndedDuringATaskCountsAsIdle) {
    auto t = std::make_shared<Thread>();
    auto gate = std::make_shared<GateTask>();
    t->runOnce(gate.get());
    ASSERT_TRUE(gate->waitEntered(1));
    t->requestExit();
    gate->release();
    t->waitExit();
    EXPECT_TRUE(t->hasExited());
    EXPECT_TRUE(t->isIdle());
    EXPECT_TRUE(returnsWithin([t] { t->waitIdle(); }));
    EXPECT_TRUE(returnsWithin([t] { t->stopAndWait(); }));
    EXPECT_TRUE(returnsWithin([t] { t->reset(); }));
}

// A pooled worker given back after its loop was ended comes out of the pool working.
TEST(WorkerThread, PooledWorkerEndedBeforeItsReleaseWorksAgain) {
    Thread* t = s::thread::take<Thread>();
    ASSERT_NE(t, nullptr);
    auto gate = std::make_shared<GateTask>();
    t->runOnce(gate.get());
    ASSERT_TRUE(gate->waitEntered(1));
    t->requestExit();
    gate->release();
    ASSERT_TRUE(returnsWithin([t] { t->release(); })) << "release waited for a loop that had ended";
    Thread* again = s::thread::take<Thread>();
    EXPECT_EQ(again, t);
    EXPECT_FALSE(again->hasExited());
    CountingTask task;
    again->runTimes(&task, 2);
    ASSERT_TRUE(eventually([&] { return task.count() == 2 && again->isIdle(); }));
    again->release();
}

// Giving a busy worker back waits for its task; a task that meanwhile takes and gives back
// a worker of its own needs the pool, which must not be held during that wait.
TEST(WorkerThread, ReleasingAWorkerWhoseTaskUsesThePoolDoesNotDeadlock) {
    struct UsesThePool : s::thread::ITask {
        std::atomic<bool> started{false};
        std::atomic<bool> done{false};
        void run() override {
            started = true;
            plat::thread::sleepMs(100); // long enough for the release to be waiting
            Thread* other = s::thread::take<Thread>();
            if (other) other->release();
            done = true;
        }
    };
    Thread* t = s::thread::take<Thread>();
    ASSERT_NE(t, nullptr);
    auto task = std::make_shared<UsesThePool>();
    t->runOnce(task.get());
    ASSERT_TRUE(eventually([&] { return task->started.load(); }));
    ASSERT_TRUE(returnsWithin([t, task] { t->release(); })) << "the release and the task wait for each other";
    EXPECT_TRUE(task->done);
}

// The wait between runs at a fixed rate, from tick readings taken before and after a run,
// including readings across the wrap of the 32-bit tick.
TEST(WorkerThread, RateWaitIsCorrectAcrossTheTickWrap) {
    struct Case {
        uint32_t start, now, interval, wait;
    } cases[] = {
        {1000, 1000, 100, 100},
        {1000, 1030, 100, 70},
        {1000, 1100, 100, 0},
        {1000, 5000, 100, 0},
        {0xFFFFFFF0u, 0xFFFFFFF0u, 100, 100},
        {0xFFFFFFF0u, 0x00000010u, 100, 68}, // 32 ms elapsed across the wrap
        {0xFFFFFFF0u, 0x00000060u, 100, 0},  // 112 ms elapsed across the wrap
        {0xFFFFFFFFu, 0x00000000u, 1, 0},
        {5, 4, 100, 0}, // a reading from before the start: no wait of 49 days
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread::rateWaitMs(c.start, c.now, c.interval), c.wait) << c.start << " " << c.now;
}

// A worker lowered by one user and given back to the pool runs at normal priority again,
// really, not only by what getPriority() says.
TEST(WorkerThread, PooledWorkerComesBackRunningAtNormalPriority) {
    struct Policy : s::thread::ITask {
        std::atomic<int> seen{-1};
        void run() override { seen = sched_getscheduler(0); }
    };
    Thread* t = s::thread::take<Thread>();
    ASSERT_NE(t, nullptr);
    Policy policy;
    t->setPriority(plat::thread::kPriorityBelowNormal);
    EXPECT_EQ(t->getPriority(), plat::thread::kPriorityBelowNormal);
    t->runOnce(&policy);
    t->waitIdle();
    EXPECT_EQ(policy.seen, SCHED_BATCH);
    t->release();
    Thread* again = s::thread::take<Thread>();
    EXPECT_EQ(again, t);
    EXPECT_EQ(again->getPriority(), plat::thread::kPriorityNormal);
    again->runOnce(&policy);
    again->waitIdle();
    EXPECT_EQ(policy.seen, SCHED_OTHER);
    // A priority the system refuses is not taken for the thread's own.
    again->setPriority(plat::thread::kPriorityHighest);
    EXPECT_EQ(again->getPriority(), plat::thread::kPriorityNormal);
    again->release();
}

// Asked to end while idle, a pooled worker may be given back before its loop has ended: it
// still comes out of the pool working.
TEST(WorkerThread, PooledWorkerAskedToEndWhileIdleWorksAgain) {
    for (int round = 0; round < 20; ++round) {
        Thread* t = s::thread::take<Thread>();
        ASSERT_NE(t, nullptr);
        t->requestExit();
        ASSERT_TRUE(returnsWithin([t] { t->release(); }));
        Thread* again = s::thread::take<Thread>();
        CountingTask task;
        again->runOnce(&task);
        ASSERT_TRUE(eventually([&] { return task.count() == 1 && again->isIdle(); }, 5)) << "round " << round;
        again->release();
    }
}
