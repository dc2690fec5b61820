#pragma once
// A pool of worker threads for a numbered batch of independent jobs (probing many files).
//
//   s::thread::JobPool pool;                       // as many workers as cores, at most 8
//   pool.start(paths.size(), [&](std::size_t i, const std::atomic<bool>& stop) {
//       records[i] = probeMedia(paths[i], &stop);  // stop: the pool's cancel flag
//   });
//   pool.deliverInOrder([&](std::size_t i) { print(records[i]); });
//
// Jobs are taken in index order by whichever worker is free; each job fills its own slot of
// the caller's storage. The caller receives the finished jobs in index order
// (deliverInOrder, on its own thread, each as soon as it and all before it are finished), or
// as each finishes, with its index (the `finished` callback, on the worker's thread). cancel()
// stops the batch at once: no worker takes another job, and the running ones see the flag they
// were given (the probe hands it to FFmpeg's interrupt), so they return soon; the jobs that
// were finished stay finished. The pool keeps one byte of state per job.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace s::thread {

class JobPool {
  public:
    // One job: its index and the pool's stop request, to be watched while it works.
    using Job = std::function<void(std::size_t index, const std::atomic<bool>& stop)>;
    // Called on the worker's thread right after job `index` finished (not for skipped jobs).
    using Finished = std::function<void(std::size_t index)>;

    static constexpr int32_t kMaxWorkers = 8;

    // The number of cores the system reports, between 1 and kMaxWorkers.
    static int32_t defaultWorkers();

    // `workers` below 1 means 1; above kMaxWorkers means kMaxWorkers.
    explicit JobPool(int32_t workers = defaultWorkers());
    // Cancels what still runs and waits for the workers.
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    int32_t workers() const { return workers_; }

    // Starts jobs 0 .. count-1 and returns at once. A batch still running is cancelled and
    // waited for first. The stop flag is cleared for the new batch.
    void start(std::size_t count, Job job, Finished finished = {});

    // Stops the batch: jobs not begun are skipped, running ones see the stop flag. Any thread.
    void cancel();
    bool cancelled() const { return stop_.load(std::memory_order_relaxed); }

    // Waits until every job has finished or was skipped.
    void wait();

    // Calls `deliver(index)` on the calling thread for every finished job, in index order,
    // each as soon as it and every job before it are finished or skipped; skipped jobs are
    // passed over. Returns when the batch is over.
    void deliverInOrder(const std::function<void(std::size_t index)>& deliver);

    // Whether job `index` of the last batch ran to its end (false while it runs or when it
    // was skipped).
    bool finished(std::size_t index) const;
    // Jobs of the last batch that ran to their end.
    std::size_t finishedCount() const;

  private:
    enum State : uint8_t { kWaiting, kRunning, kFinished, kSkipped };

    void work();
    void join();

    const int32_t workers_;
    std::vector<std::thread> threads_;
    Job job_;
    Finished onFinished_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> next_{0};
    std::size_t count_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint8_t> states_;
    std::size_t over_ = 0;     // jobs finished or skipped
    std::size_t finished_ = 0; // jobs finished
};

} // namespace s::thread
