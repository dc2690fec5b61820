#pragma once
// The interface-thread class: a thread with a message queue and a message loop.
//
// start() runs initInstance on the new thread (after its queue exists, so messages can
// be posted to it at once), then run(), the message loop, which ends with WM_QUIT and
// calls exitInstance. stop() posts WM_QUIT and waits for the end.
#include <atomic>
#include <cstdint>

#include "platform/thread/Thread.h"
#include "platform/window/Window.h"

namespace plat::framework {

class InterfaceThread {
  public:
    InterfaceThread() = default;
    InterfaceThread(const InterfaceThread&) = delete;
    InterfaceThread& operator=(const InterfaceThread&) = delete;
    // Stops a running thread (5 seconds at most) and lets go of it. A derived class whose
    // overrides the thread still calls must stop it in its own destructor: by the time this
    // one runs, those overrides are gone.
    virtual ~InterfaceThread();

    // Starts the thread; with `suspended` it waits for resume() before initInstance.
    [[nodiscard]] bool start(bool suspended = false);
    [[nodiscard]] bool resume();
    // Posts WM_QUIT (again until the queue exists) and waits up to `timeoutMs` for the end.
    [[nodiscard]] bool stop(uint32_t timeoutMs);
    [[nodiscard]] bool wait(uint32_t timeoutMs);
    bool isRunning() const { return running_.load(); }
    uint32_t threadId() const { return threadId_.load(); }
    thread::ThreadHandle threadHandle() const { return handle_; }
    int32_t exitCode() const { return exitCode_; }

    [[nodiscard]] bool postThreadMessage(uint32_t message, WParam wParam, LParam lParam);

    // Runs on the thread first; false ends the thread at once (after exitInstance).
    virtual bool initInstance() { return true; }
    // The message loop: until WM_QUIT, each message goes through preTranslateMessage,
    // then translation and dispatch. Returns exitInstance().
    virtual int32_t run();
    // Runs when the loop ends; its answer is the thread's exit code.
    virtual int32_t exitInstance() { return exitCode_; }
    // Lets the thread take a message before it is dispatched (true: taken).
    virtual bool preTranslateMessage(window::Msg& msg);

  protected:
    // Set on the thread, read by any thread after it ended.
    std::atomic<int32_t> exitCode_{0};

  private:
    static uint32_t threadMain(void* self);

    thread::ThreadHandle handle_ = nullptr;
    std::atomic<uint32_t> threadId_{0};
    std::atomic<bool> running_{false};
};

} // namespace plat::framework
