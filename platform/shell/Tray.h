#pragma once
// Icons in the desktop's notification area. An icon belongs to a window and is named by the
// window and a number of its choice; mouse messages on it reach the window as its callback
// message, with the icon's number in the first parameter and the mouse message
// (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) in the second.
#include <cstdint>
#include <string>

#include "platform/display/Display.h"
#include "platform/window/Window.h"

namespace plat::shell {

using window::Hwnd;

constexpr uint32_t NIM_ADD = 0;
constexpr uint32_t NIM_MODIFY = 1;
constexpr uint32_t NIM_DELETE = 2;

constexpr uint32_t NIF_MESSAGE = 0x1;
constexpr uint32_t NIF_ICON = 0x2;
constexpr uint32_t NIF_TIP = 0x4;

// The notification area keeps this many characters of a tip.
constexpr size_t kTrayTipLength = 127;

struct NotifyIconData {
    Hwnd hwnd = nullptr;
    uint32_t id = 0;
    uint32_t flags = 0; // NIF_*: which of the fields below count
    uint32_t callbackMessage = 0;
    display::IconImage icon;
    std::u16string tip; // cut to kTrayTipLength characters
};

// Adds, changes or deletes the icon of (hwnd, id). False when the window is gone, the icon
// exists already (adding) or does not (changing, deleting), or the desktop has no
// notification area.
[[nodiscard]] bool shellNotifyIcon(uint32_t message, const NotifyIconData& data);

} // namespace plat::shell
