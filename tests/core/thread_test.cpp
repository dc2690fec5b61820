#include "core/thread/ITask.h"
#include "core/thread/Pool.h"
#include "core/thread/win/Thread.h"
#include "platform/thread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
