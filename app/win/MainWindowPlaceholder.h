#pragma once
// The main window until the drop frame takes its place: the toolkit's top-level window,
// empty, with the program's caption, placed and sized as remembered. It comes to the front
// for a later start and ends the run when it is closed.
#include <atomic>
#include <functional>

namespace s::gui::win {
class Window;
}

namespace s::app::win {

class AppWindow;

class MainWindowPlaceholder {
  public:
    // Shows the window and returns once it has been closed: the exit status. `window` is
    // published while the window exists, so that a later start can reach it; `closed` runs
    // once it is closed and before it goes, so that nobody still holds it then.
    static int run(AppWindow& settings, std::atomic<gui::win::Window*>& window,
                   const std::function<void()>& closed);
};

} // namespace s::app::win
