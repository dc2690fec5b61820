#pragma once
// The interface thread of a top-level window. The window's native window is created on it
// and every message of that window is handled on it.
//
// Start-up handshake: the window starts the thread and waits until it runs; the thread then
// waits until the window has been handed to it, creates the native window on itself and
// reports ready. When its message loop ends it destroys the native window (only the owning
// thread may) and clears the ready flag.
#include <atomic>
#include <cstdint>

#include "platform/framework/InterfaceThread.h"

namespace s::gui::win {

class Window;

class UIThread : public plat::framework::InterfaceThread {
  public:
    UIThread() = default;
    ~UIThread() override;

    // Gives the thread the window whose native window it creates.
    void handOver(Window* window) { window_.store(window); }
    // Running: the thread has started and has a message queue.
    bool isStarted() const { return started_.load(); }
    // Ready: the native window exists (or its creation failed, see creationFailed()).
    bool isReady() const { return ready_.load(); }
    bool creationFailed() const { return failed_.load(); }

    bool initInstance() override;
    int32_t exitInstance() override;

  private:
    std::atomic<Window*> window_{nullptr};
    std::atomic<bool> started_{false}, ready_{false}, failed_{false};
};

} // namespace s::gui::win
