#pragma once
// Hiding a top-level window while the mouse is over it, by fading it out or by shrinking it.
// Every mouse move over the window calls trigger(); the window's timers 1 to 6 then run the
// animation: fading runs 3 (fade out), 1 (wait while the pointer stays), 2 (fade in);
// shrinking runs 6 (shrink), 4 (wait while the pointer stays), 5 (grow back).
#include <atomic>
#include <cstdint>

#include "gui/win/IExtrasHost.h"
#include "gui/win/Opacity.h"

namespace s::gui::win {

class HoverHide {
  public:
    enum Timer : uint32_t {
        kWaitFaded = 1,
        kFadeIn = 2,
        kFadeOut = 3,
        kWaitShrunk = 4,
        kGrow = 5,
        kShrink = 6
    };

    HoverHide(IExtrasHost& host, Opacity& opacity) : host_(host), opacity_(opacity) {}

    // mode 0 fades, any other mode shrinks. Ends any hiding in progress first; the shrunk
    // size and `shiftKeeps` are stored even when disabling.
    void set(bool enable, int32_t mode, bool onlyWhileOnTop, int32_t delaySeconds, int32_t shrunkWidth,
             int32_t shrunkHeight, bool shiftKeeps);
    // Ends hiding with the current settings (the window is resized, minimised, ...).
    void end() {
        set(fade_ || shrink_, shrink_ ? 1 : 0, onlyOnTop_, delaySeconds_, shrunkWidth_, shrunkHeight_,
            shiftKeeps_);
    }
    // The window is gone with its timers: nothing is shrunk or running any more.
    void forget() {
        fullWidth_ = fullHeight_ = -1;
        running_ = 0;
    }
    // A mouse move over the window.
    void trigger();
    // A tick of timer 1 to 6; false for any other id.
    bool onTimer(uintptr_t id);

    bool isShrunk() const { return fullWidth_ != -1 && fullHeight_ != -1; }
    bool isFaded() const { return opacity_.isFaded(); }
    bool isHoverHidden() const { return isShrunk() || isFaded(); }
    bool fades() const { return fade_; }
    bool shrinks() const { return shrink_; }
    // Bit n set while timer n runs (as this object started and stopped them).
    uint32_t runningTimers() const { return running_; }

  private:
    void start(uint32_t id, uint32_t periodMs);
    void stop(uint32_t id);
    void stopAll();
    void endShrink();
    void resize(int32_t width, int32_t height);
    bool shiftHeld() const;
    bool enabledHere() const { return !onlyOnTop_ || host_.extrasTopMost(); }
    // The pointer relative to the window's top-left corner; false when it cannot be read.
    bool pointer(int32_t& x, int32_t& y) const;

    IExtrasHost& host_;
    Opacity& opacity_;
    bool fade_ = false;
    bool shrink_ = false;
    bool onlyOnTop_ = true;
    bool shiftKeeps_ = false;
    int32_t delaySeconds_ = 5;
    int32_t shrunkWidth_ = 23;
    int32_t shrunkHeight_ = 23;
    // The full size while shrunk (-1: not shrunk); any thread may ask whether it is.
    std::atomic<int32_t> fullWidth_{-1};
    std::atomic<int32_t> fullHeight_{-1};
    int32_t restoreCountdown_ = 5000;
    uint32_t running_ = 0;
};

} // namespace s::gui::win
