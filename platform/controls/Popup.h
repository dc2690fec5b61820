#pragma once
// The one place where the controls make their pop-up surfaces (menus, drop-down lists):
// top-level windows without frame that stay above the others and do not take the
// activation from their owner.
#include "platform/controls/Controls.h"

namespace plat::controls::detail {

window::Hwnd createPopupSurface(const char16_t* className, window::Hwnd owner, const Rect& screenRect,
                                void* params);
// Shows it without activating it.
void showPopupSurface(window::Hwnd popup, const Rect& screenRect);

} // namespace plat::controls::detail
