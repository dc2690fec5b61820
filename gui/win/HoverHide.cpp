/*
 * Runs hover hiding as a chain of six window timers, each tick handled by onTimer. trigger
 * restarts the chain with a fade-out or a shrink. Once the window is fully faded or shrunk, a wait
 * timer watches the pointer and then starts the fade-in or the grow. running_ mirrors the timers
 * this object started, and fullWidth_/fullHeight_ hold the size before shrinking while also
 * marking that the window is shrunk. With shiftKeeps_ set, holding Shift sends a fade straight
 * back to full opacity.
 */
#include "gui/win/HoverHide.h"

#include <algorithm>

namespace s::gui::win {

namespace w = plat::window;

void HoverHide::start(uint32_t id, uint32_t periodMs) {
    w::Hwnd hwnd = host_.extrasWindow();
    // The bit is set only when setTimer succeeds; ids 1 to 6 fit the 32-bit mask.
    if (hwnd && w::setTimer(hwnd, id, periodMs, nullptr) != 0) running_ |= 1u << id;
}

void HoverHide::stop(uint32_t id) {
    if (w::Hwnd hwnd = host_.extrasWindow()) w::killTimer(hwnd, id);
    // The bit is cleared even without a window, so the mask never claims a timer that cannot run.
    running_ &= ~(1u << id);
}

void HoverHide::stopAll() {
    // The ids are consecutive, so this stops every timer from 1 to 6.
    for (uint32_t id = kWaitFaded; id <= kShrink; ++id)
        stop(id);
}

void HoverHide::resize(int32_t width, int32_t height) {
    if (w::Hwnd hwnd = host_.extrasWindow())
        w::setWindowPos(hwnd, nullptr, 0, 0, width, height,
                        plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

bool HoverHide::shiftHeld() const {
    // Bit 0x8000 of the async state means the key is down now.
    return (w::getAsyncKeyState(plat::VK_LSHIFT) & 0x8000) ||
           (w::getAsyncKeyState(plat::VK_RSHIFT) & 0x8000) || (w::getAsyncKeyState(plat::VK_SHIFT) & 0x8000);
}

bool HoverHide::pointer(int32_t& x, int32_t& y) const {
    w::Hwnd hwnd = host_.extrasWindow();
    plat::Point pt;
    plat::Rect r;
    if (!hwnd || !w::getCursorPos(&pt) || !w::getWindowRect(hwnd, &r)) return false;
    // Screen to window coordinates: cursor (110,220) over a window at (100,200) gives (10,20).
    x = pt.x - r.left;
    y = pt.y - r.top;
    return true;
}

void HoverHide::endShrink() {
    if (!isShrunk()) return;
    stop(kWaitShrunk);
    stop(kGrow);
    stop(kShrink);
    resize(fullWidth_, fullHeight_);
    // -1 marks "not shrunk", set only after resize has read the full size.
    fullWidth_ = fullHeight_ = -1;
}

void HoverHide::set(bool enable, int32_t mode, bool onlyWhileOnTop, int32_t delaySeconds, int32_t shrunkWidth,
                    int32_t shrunkHeight, bool shiftKeeps) {
    shrunkWidth_ = shrunkWidth;
    shrunkHeight_ = shrunkHeight;
    shiftKeeps_ = shiftKeeps;
    if ((fade_ || shrink_) && host_.extrasWindow()) {
        endShrink();
        // A fade that has started but not yet taken a step stops too: its next tick would
        // hide a window whose hiding was just switched off.
        stop(kWaitFaded);
        stop(kFadeIn);
        stop(kFadeOut);
        // Opacity is restored after the fade timers stop, so no later tick changes it again.
        opacity_.restore();
    }
    if (enable) {
        shrink_ = mode != 0;
        fade_ = mode == 0;
        onlyOnTop_ = onlyWhileOnTop;
        delaySeconds_ = delaySeconds;
    } else {
        shrink_ = fade_ = false;
        onlyOnTop_ = true;
        delaySeconds_ = 5;
    }
}

void HoverHide::trigger() {
    if (!(fade_ || shrink_) || !enabledHere() || !host_.extrasWindow()) return;
    // Every mouse move restarts the sequence from its first step.
    stopAll();
    if (fade_) {
        // A shrink left over from shrinking mode is undone before fading.
        endShrink();
        if (shiftKeeps_ && shiftHeld()) {
            opacity_.restore();
            return;
        }
        start(kFadeOut, 10);
        return;
    }
    // A partial fade left over from fading mode is undone before shrinking.
    opacity_.restore();
    if (shiftKeeps_ && shiftHeld()) {
        endShrink();
        return;
    }
    plat::Rect r;
    w::getWindowRect(host_.extrasWindow(), &r);
    // The full size is captured only when not already shrunk, so a second trigger keeps the true
    // size rather than a shrunk one.
    if (fullWidth_ < 0) fullWidth_ = r.width();
    if (fullHeight_ < 0) fullHeight_ = r.height();
    start(kShrink, 10);
}

bool HoverHide::onTimer(uintptr_t id) {
    // Other ids return false so the caller handles them.
    if (id < kWaitFaded || id > kShrink) return false;
    w::Hwnd hwnd = host_.extrasWindow();
    if (!hwnd) return true;
    int32_t target = opacity_.target();
    bool keep = shiftKeeps_ && shiftHeld();
    switch (id) {
    case kWaitFaded: {
        if (keep) {
            stop(kWaitFaded);
            // A zero period makes the next fade-in tick jump straight to the target while Shift is
            // held.
            start(kFadeIn, 0);
            break;
        }
        plat::Rect r;
        w::getWindowRect(hwnd, &r);
        int32_t x = 0, y = 0;
        // The countdown pauses while the pointer is inside the window, edges included.
        if (pointer(x, y) && x >= 0 && y >= 0 && x <= r.width() && y <= r.height()) break;
        // Ticks come every 500 ms: a delay of 5 gives 5000, so fade-in starts after 10 ticks with
        // the pointer outside.
        restoreCountdown_ -= 500;
        if (restoreCountdown_ < 1) {
            stop(kWaitFaded);
            start(kFadeIn, 25);
        }
        break;
    }
    case kFadeIn: {
        if (keep) {
            opacity_.apply(target);
            stop(kFadeIn);
            break;
        }
        // The step is a tenth of the target, at least 1: for target 255 it is 25, reaching 250
        // after 10 ticks, and the 11th tick clamps to 255.
        int32_t next = opacity_.current() + std::max(target / 10, 1);
        if (next < target) {
            opacity_.apply(next);
        } else {
            opacity_.apply(target);
            stop(kFadeIn);
        }
        break;
    }
    case kFadeOut: {
        if (keep) {
            stop(kFadeOut);
            start(kWaitFaded, 0);
            break;
        }
        // The step is a fifth of the target: for 255 it goes 204, 153, 102, 51, then to 0.
        int32_t next = opacity_.current() - std::max(target / 5, 1);
        if (next > 0) {
            opacity_.apply(next);
        } else {
            stop(kFadeOut);
            opacity_.apply(0);
            restoreCountdown_ = delaySeconds_ * 1000;
            start(kWaitFaded, 500);
        }
        break;
    }
    case kWaitShrunk: {
        int32_t x = 0, y = 0;
        // Growing waits until the pointer leaves the full-size area, not just the small window.
        if (pointer(x, y) && (x < 0 || y < 0 || x > fullWidth_ || y > fullHeight_)) {
            stop(kWaitShrunk);
            start(kGrow, 25);
        }
        break;
    }
    case kGrow:
    case kShrink: {
        // The shrink was ended elsewhere, so this animation has nothing left to do.
        if (!isShrunk()) {
            stop(uint32_t(id));
            break;
        }
        plat::Rect r;
        w::getWindowRect(hwnd, &r);
        // A negative shrunk width leaves the width alone, else a negative shrunk height the
        // height. A shrunk side never goes below one pixel.
        bool widthMoves = shrunkWidth_ >= 0, heightMoves = shrunkWidth_ < 0 || shrunkHeight_ >= 0;
        int32_t shrunkW = std::max(shrunkWidth_, 1), shrunkH = std::max(shrunkHeight_, 1);
        // Growing takes 15 steps and shrinking 5: for a full width of 300, dx is 20 when growing
        // and 60 when shrinking.
        int32_t div = id == kGrow ? 15 : 5;
        int32_t dx = widthMoves ? std::max(fullWidth_ / div, 1) : 0;
        int32_t dy = heightMoves ? std::max(fullHeight_ / div, 1) : 0;
        if (id == kGrow) {
            // A step that would reach or pass the full size snaps to it exactly.
            bool room = (!widthMoves || r.width() + dx < fullWidth_) &&
                        (!heightMoves || r.height() + dy < fullHeight_);
            if (room) {
                resize(r.width() + dx, r.height() + dy);
            } else {
                stop(kGrow);
                resize(fullWidth_, fullHeight_);
                fullWidth_ = fullHeight_ = -1;
            }
        } else {
            // Full width 300, shrunk 23, dx 60: 240, 180, 120, 60, and the next step (0) is not
            // above 23, so the width snaps to 23.
            bool room =
                (!widthMoves || shrunkW < r.width() - dx) && (!heightMoves || shrunkH < r.height() - dy);
            if (room) {
                resize(r.width() - dx, r.height() - dy);
            } else {
                stop(kShrink);
                resize(widthMoves ? shrunkW : r.width(), heightMoves ? shrunkH : r.height());
                // The wait's first check comes only after the delay; a negative delay counts as 0.
                start(kWaitShrunk, uint32_t(std::max(delaySeconds_, 0)) * 1000);
            }
        }
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace s::gui::win
