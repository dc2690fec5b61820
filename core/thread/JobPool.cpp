/*
 * Runs a numbered batch of jobs on up to workers_ threads: each worker claims the next index from
 * an atomic counter and records that job's state under the mutex, so cancel, wait and in-order
 * delivery all read the same per-job states through one condition variable. start() must end any
 * earlier batch first, since workers read count_, job_ and onFinished_ without the lock.
 */
#include "core/thread/JobPool.h"

#include <algorithm>

namespace s::thread {

int32_t JobPool::defaultWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may report 0 when unknown, which clamps to 1; 16 cores give 8.
    return std::clamp(static_cast<int32_t>(cores), 1, kMaxWorkers);
}

JobPool::JobPool(int32_t workers) : workers_(std::clamp(workers, 1, kMaxWorkers)) {}

JobPool::~JobPool() {
    cancel();
    join();
}

void JobPool::start(std::size_t count, Job job, Finished finished) {
    // Old workers still read job_ and states_, so they are stopped and joined before these are
    // replaced.
    cancel();
    join();
    job_ = std::move(job);
    onFinished_ = std::move(finished);
    {
        std::lock_guard lock(mutex_);
        count_ = count;
        // A count of 0 starts no threads, and wait() returns at once since over_ already equals
        // count_.
        states_.assign(count, kWaiting);
        over_ = 0;
        finished_ = 0;
    }
    next_.store(0, std::memory_order_relaxed);
    stop_.store(false, std::memory_order_relaxed);
    // No more threads than jobs: 3 jobs with 8 workers start 3 threads.
    const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(workers_));
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back(&JobPool::work, this);
}

void JobPool::work() {
    for (;;) {
        // Each index is handed out once; a worker that draws an index at or past count_ just ends.
        const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= count_) return;
        if (stop_.load(std::memory_order_relaxed)) {
            // This job and every later one are skipped; the other workers skip theirs.
            std::lock_guard lock(mutex_);
            for (std::size_t i = index; i < count_; ++i)
                if (states_[i] == kWaiting) {
                    states_[i] = kSkipped;
                    // Skipped jobs count toward over_ so wait() and deliverInOrder() see the batch
                    // end.
                    ++over_;
                }
            changed_.notify_all();
            return;
        }
        {
            // A worker that saw the stop request first may have skipped this job already.
            std::lock_guard lock(mutex_);
            if (states_[index] != kWaiting) continue;
            states_[index] = kRunning;
        }
        // The job runs without the lock and is expected to watch stop_ to return early after
        // cancel().
        job_(index, stop_);
        {
            std::lock_guard lock(mutex_);
            states_[index] = kFinished;
            ++over_;
            ++finished_;
        }
        // wait() and deliverInOrder() share changed_, so all waiters are woken.
        changed_.notify_all();
        if (onFinished_) onFinished_(index);
    }
}

void JobPool::cancel() {
    // Only sets the flag; workers notice it at their next claim or inside the running job.
    stop_.store(true, std::memory_order_relaxed);
}

void JobPool::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return over_ == count_; });
}

void JobPool::deliverInOrder(const std::function<void(std::size_t)>& deliver) {
    for (std::size_t i = 0;; ++i) {
        bool done = false;
        {
            std::unique_lock lock(mutex_);
            if (i >= count_) break;
            // Waits for job i alone; later jobs finished earlier are delivered when the loop
            // reaches them, so with job 2 done first it waits until 0 and 1 are over.
            changed_.wait(lock, [&] { return states_[i] == kFinished || states_[i] == kSkipped; });
            done = states_[i] == kFinished;
        }
        // deliver runs outside the lock, so it can call finished() or cancel() without blocking on
        // mutex_.
        if (done) deliver(i);
    }
    join();
}

void JobPool::join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

bool JobPool::finished(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // An index past the last batch reports false instead of reading out of range.
    return index < states_.size() && states_[index] == kFinished;
}

std::size_t JobPool::finishedCount() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

} // namespace s::thread
