// The job pool: every job runs once, the caller receives them in index order whatever order
// they finish in, the finished callback names each job, and cancel stops the batch at once
// keeping what was done.
#include "core/thread/JobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using s::thread::JobPool;

TEST(JobPool, WorkersAreTheCoresAtMostEight) {
    EXPECT_GE(JobPool::defaultWorkers(), 1);
    EXPECT_LE(JobPool::defaultWorkers(), 8);
    EXPECT_EQ(JobPool(0).workers(), 1);
    EXPECT_EQ(JobPool(3).workers(), 3);
    EXPECT_EQ(JobPool(50).workers(), 8);
}

struct OrderCase {
    int32_t workers;
    std::size_t jobs;
};

class JobPoolOrder : public ::testing::TestWithParam<OrderCase> {};

// The jobs finish in reverse order (each waits for the one after it), yet the caller gets
// them from first to last, and each result is its own.
TEST_P(JobPoolOrder, DeliversInIndexOrderWhateverOrderJobsFinishIn) {
    const OrderCase c = GetParam();
    JobPool pool(c.workers);
    std::vector<std::size_t> results(c.jobs, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> done(c.jobs, false);
    std::vector<std::size_t> finishOrder;
    const std::size_t width = static_cast<std::size_t>(pool.workers());
    pool.start(
        c.jobs,
        [&](std::size_t i, const std::atomic<bool>&) {
            // Within each group of `width` jobs (those that can run together), the later job
            // finishes first.
            const std::size_t groupEnd = std::min(c.jobs, (i / width + 1) * width);
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return i + 1 >= groupEnd || done[i + 1]; });
            results[i] = i * i;
            done[i] = true;
            finishOrder.push_back(i);
            changed.notify_all();
        },
        [&](std::size_t) {});
    std::vector<std::size_t> delivered;
    pool.deliverInOrder([&](std::size_t i) {
        EXPECT_EQ(results[i], i * i);
        delivered.push_back(i);
    });
    ASSERT_EQ(delivered.size(), c.jobs);
    for (std::size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(delivered[i], i);
    EXPECT_EQ(pool.finishedCount(), c.jobs);
    if (width > 1 && c.jobs > 1) {
        EXPECT_NE(finishOrder.front(), 0u) << "the jobs did not run side by side";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JobPoolOrder,
                         ::testing::Values(OrderCase{1, 5}, OrderCase{2, 7}, OrderCase{4, 12}, OrderCase{8, 3},
                                           OrderCase{3, 0}, OrderCase{2, 1}));

TEST(JobPool, FinishedCallbackNamesEveryJobOnce) {
    JobPool pool(4);
    std::mutex mutex;
    std::vector<int> seen(100, 0);
    pool.start(
        100, [](std::size_t, const std::atomic<bool>&) {},
        [&](std::size_t i) {
            std::lock_guard lock(mutex);
            ++seen[i];
        });
    pool.wait();
    pool.deliverInOrder([](std::size_t) {});
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << i;
}

// Jobs 0 and 1 finish; jobs 2 and 3 block until the stop flag is raised; the rest never
// start. After cancel the batch ends, the two finished jobs are delivered and nothing else.
TEST(JobPool, CancelStopsRunningJobsSkipsTheRestAndKeepsWhatWasDone) {
    JobPool pool(2);
    std::atomic<int> blocked{0};
    std::atomic<int> started{0};
    std::vector<int> results(10, -1);
    pool.start(10, [&](std::size_t i, const std::atomic<bool>& stop) {
        ++started;
        if (i < 2) {
            results[i] = static_cast<int>(i);
            return;
        }
        ++blocked;
        while (!stop.load()) std::this_thread::yield();
    });
    while (blocked.load() < 2) std::this_thread::yield();
    EXPECT_FALSE(pool.cancelled());
    pool.cancel();
    EXPECT_TRUE(pool.cancelled());
    std::vector<std::size_t> delivered;
    pool.deliverInOrder([&](std::size_t i) { delivered.push_back(i); });
    // The two blocked jobs returned on the stop request, which counts as finishing them: the
    // job itself says what its result is worth. None after them started.
    EXPECT_EQ(started.load(), 4);
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(pool.finished(1));
    EXPECT_FALSE(pool.finished(4));
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 1);
}

TEST(JobPool, ANewBatchStartsClearedAfterACancelledOne) {
    JobPool pool(2);
    pool.start(4, [](std::size_t, const std::atomic<bool>& stop) {
        while (!stop.load()) std::this_thread::yield();
    });
    pool.cancel();
    pool.wait();
    std::atomic<int> ran{0};
    pool.start(6, [&](std::size_t, const std::atomic<bool>& stop) {
        if (!stop.load()) ++ran;
    });
    pool.wait();
    EXPECT_FALSE(pool.cancelled());
    EXPECT_EQ(ran.load(), 6);
    EXPECT_EQ(pool.finishedCount(), 6u);
}

TEST(JobPool, DestroyingARunningPoolStopsItsJobs) {
    std::atomic<int> started{0};
    std::atomic<int> returned{0};
    {
        JobPool pool(3);
        pool.start(3, [&](std::size_t, const std::atomic<bool>& stop) {
            ++started;
            while (!stop.load()) std::this_thread::yield();
            ++returned;
        });
        while (started.load() < 3) std::this_thread::yield();
    }
    EXPECT_EQ(returned.load(), 3);
}

} // namespace
