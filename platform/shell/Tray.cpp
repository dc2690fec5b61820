/*
 * Keeps the program's tray icons in a process-wide map keyed by a counter the display knows them
 * by, each entry recording the window and id the program named it with. shellNotifyIcon turns
 * NIM_ADD, NIM_MODIFY and NIM_DELETE into display calls after finding the key for (hwnd, id);
 * trayInput goes the other way, from a display key to a message posted to the icon's window. add
 * and modify change the map only after the display accepts the change.
 */
#include "platform/shell/Tray.h"

#include <map>
#include <mutex>

#include "platform/shell/Internal.h"

namespace plat::shell {

namespace {

struct Icon {
    Hwnd hwnd = nullptr;
    uint32_t id = 0;
    uint32_t callbackMessage = 0;
    // shown is what the display gets; a callbackMessage of 0 means clicks post nothing.
    display::Display::TrayIcon shown;
};

struct Icons {
    std::mutex mutex;
    std::map<uint32_t, Icon> byKey;
    uint32_t nextKey = 1;
};

Icons& icons() {
    static Icons* i = new Icons;
    return *i;
}

// The key of (hwnd, id), 0 when there is none. Needs the lock.
uint32_t keyOf(const Icons& all, Hwnd hwnd, uint32_t id) {
    // A linear scan; 0 can mean "none" because keys start at 1.
    for (auto& [key, icon] : all.byKey)
        if (icon.hwnd == hwnd && icon.id == id) return key;
    return 0;
}

// Up to the first zero and at most kTrayTipLength units, never cutting a character that
// takes two units in half.
std::u16string cutTip(const std::u16string& tip) {
    size_t n = 0;
    while (n < tip.size() && tip[n] != 0 && n < kTrayTipLength)
        ++n;
    // If the tip runs past the limit and the last kept unit is a high surrogate, one fewer unit is
    // kept.
    if (n == kTrayTipLength && n < tip.size() && tip[n - 1] >= 0xD800 && tip[n - 1] <= 0xDBFF) --n;
    return tip.substr(0, n);
}

void apply(Icon& icon, const NotifyIconData& data) {
    // Only fields whose flag is set change, so a NIM_MODIFY with only NIF_TIP keeps the image and
    // callback message.
    if (data.flags & NIF_MESSAGE) icon.callbackMessage = data.callbackMessage;
    if (data.flags & NIF_ICON) icon.shown.image = data.icon;
    if (data.flags & NIF_TIP) icon.shown.tip = cutTip(data.tip);
}

bool add(display::Display* d, const NotifyIconData& data) {
    Icons& all = icons();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (keyOf(all, data.hwnd, data.id)) return false;
    Icon icon;
    icon.hwnd = data.hwnd;
    icon.id = data.id;
    apply(icon, data);
    // The key is used up even when the display refuses the icon; keys are never reused.
    uint32_t key = all.nextKey++;
    if (!d->addTrayIcon(key, icon.shown)) return false;
    all.byKey.emplace(key, std::move(icon));
    return true;
}

bool modify(display::Display* d, const NotifyIconData& data) {
    Icons& all = icons();
    std::lock_guard<std::mutex> lock(all.mutex);
    uint32_t key = keyOf(all, data.hwnd, data.id);
    if (!key) return false;
    // Works on a copy so that a refusal by the display leaves the stored entry as it was.
    Icon changed = all.byKey[key];
    apply(changed, data);
    if (!d->modifyTrayIcon(key, changed.shown)) return false;
    all.byKey[key] = std::move(changed);
    return true;
}

bool remove(display::Display* d, Hwnd hwnd, uint32_t id) {
    Icons& all = icons();
    std::lock_guard<std::mutex> lock(all.mutex);
    uint32_t key = keyOf(all, hwnd, id);
    if (!key) return false;
    all.byKey.erase(key);
    d->deleteTrayIcon(key);
    return true;
}

} // namespace

bool shellNotifyIcon(uint32_t message, const NotifyIconData& data) {
    display::Display* d = detail::services();
    if (!d) return false;
    switch (message) {
    case NIM_ADD:
        // Only adding checks that the window is live; modify and delete go by the stored (hwnd,
        // id) pair.
        return window::isWindow(data.hwnd) && add(d, data);
    case NIM_MODIFY:
        return modify(d, data);
    case NIM_DELETE:
        return remove(d, data.hwnd, data.id);
    default:
        return false;
    }
}

namespace detail {

void trayInput(uint32_t key, uint32_t mouseMessage) {
    Icon icon;
    {
        Icons& all = icons();
        std::lock_guard<std::mutex> lock(all.mutex);
        auto it = all.byKey.find(key);
        if (it == all.byKey.end()) return;
        // Copied out so that the post and remove run after the lock is released; remove takes the
        // same non-recursive mutex again.
        icon = it->second;
    }
    if (!window::isWindow(icon.hwnd)) {
        // The window went away without deleting its icon: the icon goes now.
        if (display::Display* d = detail::services()) remove(d, icon.hwnd, icon.id);
        return;
    }
    // wParam carries the program's icon id and lParam the mouse message from the display.
    if (icon.callbackMessage)
        (void)window::postMessage(icon.hwnd, icon.callbackMessage, WParam(icon.id),
                                  LParam(mouseMessage)); // checked live above
}

} // namespace detail

} // namespace plat::shell
