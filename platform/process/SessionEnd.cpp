/*
 * Runs the listeners when SIGTERM or SIGHUP arrives, on a thread of the watcher's own. The handler
 * writes one byte into a pipe, and the watcher thread reads it and calls each listener while
 * holding the watcher's mutex. Adding a listener starts everything once under that same mutex:
 * first the pipe, then the thread, then the handlers.
 */
#include "platform/process/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace plat::process {

namespace {

struct Watcher {
    // Held while listeners run, so that removal waits for a running listener to finish.
    std::recursive_mutex mutex;
    std::map<uint64_t, std::function<void()>> listeners;
    // Ids start at 1 and are never reused, so 0 can mean that no listener was added.
    uint64_t nextId = 1;
    // The read end is index 0, for the watcher thread, and the write end is index 1, for the
    // signal handler.
    int pipe[2] = {-1, -1};
    bool started = false;
};

// Never destroyed: the watcher thread and the signal handler may outlive static destruction.
Watcher& watcher() {
    static Watcher* w = new Watcher;
    return *w;
}

void onTerminationSignal(int) {
    // The handler can interrupt code that is about to read errno, so errno is restored after the
    // write.
    int saved = errno;
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(watcher().pipe[1], &c, 1);
    errno = saved;
}

void watch() {
    Watcher& w = watcher();
    char c;
    // Each signal byte triggers one round of every listener. Only a read error other than EINTR,
    // or the end of the pipe, ends the thread.
    while (::read(w.pipe[0], &c, 1) > 0 || errno == EINTR) {
        std::lock_guard<std::recursive_mutex> lock(w.mutex);
        for (auto& [id, listener] : w.listeners)
            if (listener) listener();
    }
}

// Under the watcher's lock.
bool start(Watcher& w) {
    if (w.started) return true;
    // The pipe exists before the handlers are installed, so a signal never writes to descriptor
    // -1. O_CLOEXEC keeps both ends out of spawned children.
    if (::pipe2(w.pipe, O_CLOEXEC) != 0) return false;
    std::thread(watch).detach();
    struct sigaction sa {};
    sa.sa_handler = &onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets a system call that the signal interrupts on another thread resume instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    w.started = true;
    return true;
}

} // namespace

uint64_t addSessionEndListener(std::function<void()> listener) {
    Watcher& w = watcher();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    if (!start(w)) return 0;
    uint64_t id = w.nextId++;
    w.listeners.emplace(id, std::move(listener));
    return id;
}

void removeSessionEndListener(uint64_t id) {
    Watcher& w = watcher();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    w.listeners.erase(id);
}

} // namespace plat::process
