#pragma once
// The interface thread of a top-level window. The window's native window is created on it
// and every message of that window is handled on it.
//
// Start-up: the window is handed over before the thread starts; the thread creates the native
// window first thing and opens the ready latch with the outcome, which the starting thread
// waits for with a bound of its own. When its message loop ends the thread destroys the
// native window (only the owning thread may).
#include <atomic>
#include <cstdint>

#include "platform/framework/InterfaceThread.h"
#include "platform/thread/Latch.h"

namespace s::gui::win {

class Window;

class UIThread : public plat::framework::InterfaceThread {
  public:
    UIThread() = default;
    ~UIThread() override;

    // Any thread, before start(): the window whose native window the thread creates.
    void handOver(Window* window) { window_.store(window); }
    // Any thread: waits at most `timeoutMs` for the native window to exist.
    [[nodiscard]] plat::thread::Latch::Result waitReady(uint32_t timeoutMs) { return ready_.wait(timeoutMs); }

    bool initInstance() override;
    int32_t exitInstance() override;
    // The window's keyboard shortcuts come before the control that has the keyboard.
    bool preTranslateMessage(plat::window::Msg& msg) override;

  private:
    std::atomic<Window*> window_{nullptr};
    plat::thread::Latch ready_;
};

} // namespace s::gui::win
