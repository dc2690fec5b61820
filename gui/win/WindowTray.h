#pragma once
// The notification-area side of a top-level window: its tray icon (picture, tip, pinning),
// tray mode (the window hidden with only the icon left), closing to the tray, the icon's
// clicks and its menu. The window holds one and offers it every message. Everything here runs
// on the window's thread; the flags may be read on any thread.
#include <cstdint>
#include <string>

#include "core/base/Shared.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"

namespace s::gui {
class IComponent;
class IPopupMenu;
} // namespace s::gui

namespace s::gui::win {

class WindowTray {
  public:
    // What the tray needs of its window.
    class Host {
      public:
        virtual ~Host() = default;
        virtual plat::window::Hwnd trayWindow() const = 0;
        // The window's title: the icon's tip.
        virtual std::u16string trayTip() const = 0;
        // The window's small icon: the icon's picture when none is set.
        virtual plat::window::Hicon traySmallIcon() const = 0;
        virtual void trayRaise(int32_t event) = 0;
        // The window is shown (not hidden in the tray, not closed).
        virtual bool trayWindowShown() const = 0;
        // The window is active, or was until just now (the click on the icon took it).
        virtual bool trayWindowActive() const = 0;
        virtual bool trayHidesPointer() const = 0;
        virtual void trayMinimize() = 0;
        virtual void trayHide() = 0;
        // Shown again and brought to the front, out of tray mode.
        virtual void trayComeBack() = 0;
        // Out of minimised or tray mode to the normal size.
        virtual void trayRestore() = 0;
        virtual void trayActivate() = 0;
        // The component the tray menu belongs to.
        virtual IComponent* trayMenuOwner() = 0;
    };

    // The private message the icon's mouse messages arrive with (lParam: the mouse message).
    static constexpr uint32_t kTrayMessage = plat::WM_USER + 2;

    explicit WindowTray(Host& host) : host_(host) {}

    // Back to a new window's tray: no icon, no tray mode, no menu.
    void reset() { state_ = State{}; }

    bool isIconShown() const { return state_.iconShown; }
    bool isInTray() const { return state_.inTray; }
    bool isClosingToTray() const { return state_.closeToTray; }
    void setCloseToTray(bool on) { state_.closeToTray = on; }
    // Any thread: the window closes to the tray and counts as in it from now on.
    void markInTray() { state_.inTray = true; }
    void setClickToggles(bool on) { state_.clickToggles = on; }
    void setShowIcon(bool show);
    void setPinned(bool pin);
    // The window closes: a pinned icon goes too.
    void unpin() { state_.pinned = false; }
    // Shown or removed, without tray mode (a pinned one stays).
    void setIcon(bool on);
    bool addIcon();
    void removeIcon();
    // The window hides with only the icon left; without a notification area it only
    // minimises, so that it is never hidden with no way back.
    void iconize();
    // The window comes back from tray mode: the icon goes unless it is to stay.
    void leave();
    void setPicture(const plat::display::IconImage& picture);
    // The small icon changed: an icon without a picture of its own shows the new one.
    void smallIconChanged();
    // The tip (the window's title) changed.
    void tipChanged();
    // A shown icon takes the window's current picture and title again.
    void update();

    void setMenu(IPopupMenu* menu) { state_.menu = menu; }
    IPopupMenu* menu() const { return state_.menu; }

    // kTrayMessage; false for every other message.
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);

  private:
    struct State {
        base::Shared<bool> iconShown{false}, inTray{false}, closeToTray{false};
        bool showIcon = false, pinned = false, clickToggles = true;
        plat::display::IconImage picture;
        IPopupMenu* menu = nullptr;
    };

    plat::display::IconImage pictureOrDefault() const;
    void modify(uint32_t flags);
    void onMouse(uint32_t mouseMessage);
    void openMenu();

    Host& host_;
    State state_;
};

} // namespace s::gui::win
