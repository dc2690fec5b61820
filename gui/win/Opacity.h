#pragma once
// The overall opacity of a top-level window. The alpha goes through the layered-window
// function of the built-in "user32.dll", looked up by name once per process; the layered
// extended style is on only while the window is not fully opaque.
#include <cstdint>

#include "gui/win/IExtrasHost.h"

namespace s::gui::win {

class Opacity {
  public:
    explicit Opacity(IExtrasHost& host) : host_(host) {}

    // Stores the target and applies it (100 when `onlyWhileOnTop` and the window is not top-most).
    void set(int32_t percent, bool onlyWhileOnTop);
    // The percentage the window should show: `percent` when top-most or not limited to it, else 100.
    int32_t target() const;
    // Applies `percent` to the native window unless it already shows it.
    void apply(int32_t percent);
    // Brings the opacity back up to the target when it is below it.
    void restore();

    int32_t percent() const { return percent_; }
    int32_t current() const { return current_; }
    bool onlyOnTop() const { return onlyOnTop_; }
    // Hover fading has taken the window below (or above) the opacity it should show now. A
    // window limited to top-most opacity that is not top-most shows 100 and is not faded.
    bool isFaded() const { return current_ != target(); }
    // Gives back the library the alpha function came from; the next change loads it again.
    static void releaseLibrary();
    // The window was destroyed: the next native window starts fully opaque.
    void reset();
    // Back to the settings of a new window: fully opaque, not limited to top-most.
    void clear() {
        percent_ = current_ = 100;
        onlyOnTop_ = false;
    }

  private:
    IExtrasHost& host_;
    int32_t percent_ = 100;
    int32_t current_ = 100;
    bool onlyOnTop_ = false;
};

} // namespace s::gui::win
