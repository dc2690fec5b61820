#pragma once
// Notification-area icons on the X server: each icon is a small window of ours that the
// tray manager (the owner of _NET_SYSTEM_TRAY_S<screen>) embeds with XEmbed. When a
// manager goes away and another announces itself (MANAGER on the root window), the icons
// dock again. Clicks and moves on an icon reach the service sink as mouse messages.
//
// Lives on the service thread of X11Services: every call and every event comes from there.
#include <cstdint>
#include <map>

#include "platform/display/Display.h"

namespace plat::display {

class X11Services;

class X11Tray {
  public:
    explicit X11Tray(X11Services& services);
    ~X11Tray();

    // False when no tray manager runs (nothing is created then).
    bool add(uint32_t key, const Display::TrayIcon& icon);
    bool modify(uint32_t key, const Display::TrayIcon& icon);
    bool remove(uint32_t key);
    unsigned long windowOf(uint32_t key) const;
    // Takes the events that concern the icons or the tray manager.
    bool handle(void* xevent);

    struct Icon;

  private:
    unsigned long manager();
    bool createWindow(Icon& icon);
    void dock(Icon& icon, unsigned long manager);
    void draw(Icon& icon);
    void name(Icon& icon);

    X11Services& services_;
    unsigned long selection_ = 0;
    unsigned long watched_ = 0; // the manager whose end we watch
    std::map<uint32_t, Icon*> icons_;
};

} // namespace plat::display
