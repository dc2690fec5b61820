#pragma once
// The desktop services of the window system: the clipboard, dropped files and web
// addresses, notification-area icons (each in its own header, gathered here).
#include "platform/shell/Clipboard.h"
#include "platform/shell/Drop.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/shell/Tray.h"

namespace plat::shell {

// Connects the shell to the display of the process, so that drops, clipboard changes of
// other programs and clicks on icons reach it. Every shell call does this by itself; a
// program (or a test) that expects such events before its first shell call calls it first.
void attach();

} // namespace plat::shell
