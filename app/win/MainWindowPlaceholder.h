#pragma once
// The main window until the drop frame takes its place: an empty top-level window with the
// program's caption, placed and sized as remembered. It answers the raise request of a later
// start and ends the run when it is closed.
#include <atomic>
#include <string>

#include "platform/window/Window.h"

namespace s::app::win {

class AppWindow;

class MainWindowPlaceholder {
  public:
    // Shows the window and serves its messages until it is closed; returns the exit status.
    // `window` is published while it exists, so that other threads can post to it.
    static int run(const std::u16string& caption, const AppWindow& settings,
                   std::atomic<plat::window::Hwnd>& window);
};

} // namespace s::app::win
