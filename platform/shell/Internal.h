#pragma once
// What the shell's parts share: the link to the display and the handlers of its service
// events.
#include <cstdint>

#include "platform/display/Display.h"

namespace plat::shell::detail {

// The display of the process with the shell's service sink installed on it; null without
// a display. Every shell call goes through here first, so events reach the shell as soon
// as it is used.
display::Display* services();

void clipboardChangedElsewhere();
uint32_t dragOver(const display::Display::SharedDropData& data, int32_t x, int32_t y);
void dragLeave();
bool drop(const display::Display::SharedDropData& data, int32_t x, int32_t y);
void trayInput(uint32_t key, uint32_t mouseMessage);

} // namespace plat::shell::detail
