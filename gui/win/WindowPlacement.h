#pragma once
// Where a top-level window is: the bounds remembered in the application's settings (read
// when settings are attached, written back as they change), the screens (the work area it is
// on, whether it is lost off every monitor, keeping it inside the screen) and the bounds it
// returns to from maximised or minimised. The window holds one and offers it every message;
// everything runs on the window's thread unless said otherwise.
#include <cstdint>

#include "platform/window/Window.h"

namespace s::gui {
class IWindowSettings;
}

namespace s::gui::win {

class WindowPlacement {
  public:
    // What the placement needs of its window.
    class Host {
      public:
        virtual ~Host() = default;
        virtual plat::window::Hwnd placedWindow() const = 0;
        // The window's bounds as the toolkit knows them (screen coordinates).
        virtual plat::Rect placedBounds() const = 0;
        virtual bool placedShown() const = 0;
        virtual bool placedMinimized() const = 0;
        virtual bool placedMaximized() const = 0;
        virtual void placeAt(int32_t x, int32_t y) = 0;
        virtual void placeSize(int32_t w, int32_t h) = 0;
        virtual void placeBounds(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
        virtual void placeMaximized() = 0;
        // Lays the window's contents out for its new size.
        virtual void placedLayout() = 0;
    };

    explicit WindowPlacement(Host& host) : host_(host) {}

    void reset() { state_ = State{}; }

    void setSettings(IWindowSettings* settings) { state_.settings = settings; }
    IWindowSettings* settings() const { return state_.settings; }

    // The work area of the monitor the window is on (nearest to it).
    plat::Rect workArea() const;
    // False when the window is lost: too small, off the virtual screen, or between monitors.
    bool isOnScreen() const;
    void setCheckPositionOnShow(bool on) { state_.checkPositionOnShow = on; }
    // Centred on the work area of the primary monitor.
    void centre();
    void setKeepInScreen(bool on);
    // Moved back inside the virtual screen (not while maximised).
    void moveIntoScreen();

    // The stored bounds are applied: only sizes a window can have, and a window placed off
    // every screen is centred instead.
    void applyStored();
    // Before the window is shown: maximised again, or centred when no usable place is stored.
    void beforeShow();
    // The current bounds go to the settings (while shown, not minimised, not maximised).
    void save();

    // The native window moved or changed size to `r`.
    void boundsChanged(const plat::Rect& r);
    // WM_SIZE's kind (SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED).
    void sizeKindChanged(plat::WParam kind);

    // WM_WINDOWPOSCHANGING: keeps the window inside the screen when asked to. Always false:
    // the window goes on with the message.
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);

  private:
    struct State {
        IWindowSettings* settings = nullptr;
        bool keepInScreen = false, checkPositionOnShow = true;
        bool maximized = false;
        plat::Rect restoreRect{0, 0, 500, 500};
    };

    void clamp(plat::window::WindowPos* pos);
    void saveRestoreBounds(bool maximized);

    Host& host_;
    State state_;
};

} // namespace s::gui::win
