#pragma once
// Numbered timers for the application: timer n runs as the window's platform timer
// n + 10000, and each tick raises the window's timer event with n. A tick counts as handled
// only when a listener marks it so; otherwise the window passes it on to default processing.
#include <cstdint>

#include "gui/win/IExtrasHost.h"

namespace s::gui::win {

class AppTimers {
  public:
    static constexpr uint32_t kStartMessage = 1044; // wParam: id, lParam: period in ms
    static constexpr uint32_t kStopMessage = 1045;  // wParam: id
    static constexpr uintptr_t kFirstPlatformId = 10000;

    explicit AppTimers(IExtrasHost& host) : host_(host) {}

    // From any thread: false without a native window or when the timer cannot start.
    [[nodiscard]] bool start(uint64_t id, uint32_t periodMs);
    void stop(uint64_t id);
    uint64_t timerId() const { return timerId_; }
    void markHandled() { handled_ = true; }

    // On the window's thread: the two messages above and WM_TIMER from 10000 up. A tick that no
    // listener marked returns false (unhandled).
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);

  private:
    IExtrasHost& host_;
    uint64_t timerId_ = 0;
    bool handled_ = false;
};

} // namespace s::gui::win
