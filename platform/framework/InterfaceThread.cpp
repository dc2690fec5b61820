/*
 * Runs a thread that first creates its message queue, then calls initInstance, and then loops over
 * messages until WM_QUIT, returning exitInstance's code. start passes the object itself to
 * threadMain, which sets the thread id and running flag that other threads read. stop posts
 * WM_QUIT until the queue accepts it, then waits out the rest of the deadline.
 */
#include "platform/framework/InterfaceThread.h"

namespace plat::framework {

InterfaceThread::~InterfaceThread() {
    if (!handle_) return;
    // A thread that does not stop in time is let go of all the same: its handle closes.
    if (!thread::hasEnded(handle_)) (void)stop(5000);
    thread::closeThread(handle_);
}

bool InterfaceThread::start(bool suspended) {
    if (handle_) return false;
    uint32_t id = 0;
    handle_ = thread::createThread(&InterfaceThread::threadMain, this, suspended, &id);
    if (!handle_) return false;
    threadId_ = id;
    return true;
}

bool InterfaceThread::resume() {
    return handle_ && thread::resumeThread(handle_) >= 0;
}

uint32_t InterfaceThread::threadMain(void* arg) {
    auto* self = static_cast<InterfaceThread*>(arg);
    // Stored from the thread as well, because start stores the id only after createThread returns,
    // and the thread may already be running by then.
    self->threadId_ = thread::currentThreadId();
    // Peeking makes the queue, so posts to this thread work from now on.
    window::Msg m;
    window::peekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    self->running_ = true;
    int32_t code;
    if (!self->initInstance())
        code = self->exitInstance();
    else
        code = self->run();
    self->exitCode_ = code;
    self->running_ = false;
    return uint32_t(code);
}

int32_t InterfaceThread::run() {
    window::Msg msg;
    for (;;) {
        if (!window::getMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT makes getMessage return false; its wParam becomes the exit code that the
            // default exitInstance returns.
            exitCode_ = int32_t(msg.wParam);
            break;
        }
        if (preTranslateMessage(msg)) continue;
        window::translateMessage(&msg);
        window::dispatchMessage(&msg);
    }
    return exitInstance();
}

bool InterfaceThread::preTranslateMessage(window::Msg&) {
    return false;
}

bool InterfaceThread::postThreadMessage(uint32_t message, WParam wParam, LParam lParam) {
    uint32_t id = threadId_.load();
    return id && window::postThreadMessage(id, message, wParam, lParam);
}

bool InterfaceThread::stop(uint32_t timeoutMs) {
    if (!handle_) return true;
    // For example, a timeoutMs of 5000 at tick 1000 gives an end of 6000; if the post succeeds at
    // tick 1200, the final wait gets 4800 ms.
    uint64_t end = thread::tickMs64() + timeoutMs;
    // The queue exists once the thread has started; until then posting fails.
    while (!thread::hasEnded(handle_) && !postThreadMessage(WM_QUIT, 0, 0)) {
        if (thread::tickMs64() >= end) return false;
        // A suspended thread never reaches its peekMessage, so posting would fail until the
        // deadline unless the thread is resumed here.
        if (thread::suspendCount(handle_) > 0) thread::resumeThread(handle_);
        thread::sleepMs(10);
    }
    uint64_t now = thread::tickMs64();
    return thread::waitThread(handle_, now >= end ? 0 : uint32_t(end - now));
}

bool InterfaceThread::wait(uint32_t timeoutMs) {
    return !handle_ || thread::waitThread(handle_, timeoutMs);
}

} // namespace plat::framework
