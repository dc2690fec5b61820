#pragma once
// Looking windows up: by class and title, and the top-level windows of a thread.
#include <cstdint>
#include <vector>

#include "platform/window/Window.h"

namespace plat::window {

// The topmost top-level window whose class (without regard to case) and title match; a
// null argument matches any. Null when there is none.
Hwnd findWindow(const char16_t* className, const char16_t* windowName);
// The top-level windows that belong to a thread, topmost first.
std::vector<Hwnd> threadTopLevels(uint32_t threadId);

} // namespace plat::window
