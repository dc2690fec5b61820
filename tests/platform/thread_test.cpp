#include "platform/thread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace plat::thread;

namespace {

struct Probe {
    std::atomic<int> runs{0};
    std::atomic<bool> selfSuspend{false};
    ThreadHandle self = nullptr;
};

uint32_t body(void* arg) {
    auto* p = static_cast<Probe*>(arg);
    p->runs++;
    if (p->selfSuspend) {
        suspendThread(p->self);  // blocks until resumed
        p->runs++;
    }
    return 0;
}

} // namespace

TEST(PlatformThread, CreatedSuspendedRunsOnlyAfterResume) {
    Probe probe;
    ThreadHandle h = createThread(body, &probe, true);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(waitThread(h, 50));
    EXPECT_EQ(probe.runs, 0);
    EXPECT_EQ(resumeThread(h), 1);
    EXPECT_TRUE(waitThread(h, 2000));
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(resumeThread(h), 0);  // never below zero
    closeThread(h);
}

TEST(PlatformThread, SelfSuspensionCountsWithOutsideSuspension) {
    Probe probe;
    probe.selfSuspend = true;
    ThreadHandle h = createThread(body, &probe, true);
    probe.self = h;
    EXPECT_EQ(resumeThread(h), 1);
    // Wait until the thread has suspended itself; an outside suspend stacks on it.
    while (suspendCount(h) == 0) sleepMs(1);
    EXPECT_EQ(suspendThread(h), 1);
    EXPECT_EQ(resumeThread(h), 2);
    EXPECT_FALSE(waitThread(h, 30));
    EXPECT_EQ(resumeThread(h), 1);
    EXPECT_TRUE(waitThread(h, 2000));
    EXPECT_EQ(probe.runs, 2);
    closeThread(h);
}

TEST(PlatformThread, ClosingARunningThreadLetsItFinish) {
    Probe probe;
    ThreadHandle h = createThread(body, &probe, false);
    closeThread(h);  // the thread keeps its own reference
    for (int i = 0; i < 200 && probe.runs == 0; ++i) sleepMs(5);
    EXPECT_EQ(probe.runs, 1);
}

TEST(PlatformThread, ClockIsMonotonicAndSleepWaits) {
    uint64_t before = tickMs64();
    sleepMs(30);
    EXPECT_GE(tickMs64() - before, 30u);
}

TEST(PlatformThread, PriorityIsRemembered) {
    Probe probe;
    ThreadHandle h = createThread(body, &probe, true);
    EXPECT_EQ(getPriority(h), kPriorityNormal);
    EXPECT_TRUE(setPriority(h, kPriorityBelowNormal));
    EXPECT_EQ(getPriority(h), kPriorityBelowNormal);
    resumeThread(h);
    EXPECT_TRUE(waitThread(h, 2000));
    closeThread(h);
}
