/*
 * Converts window sizes and places to and from stored ones by the desktop's screen scale, and
 * reads a middle-click text as one of the three action constants, returning the constant's own
 * pointer so callers can compare by address.
 */
#include "gui/IWindowSettings.h"

#include <cmath>

#include "platform/text/Text.h"
#include "platform/window/Window.h"

namespace s::gui {

int32_t IWindowSettings::toStoredPixels(int32_t windowPixels) {
    double k = plat::window::screenScale();
    // At a scale of 1.5, 101 window pixels store as 152 (151.5 rounded away from zero), and 152
    // comes back as 101.
    return k == 1 ? windowPixels : int32_t(std::lround(windowPixels * k));
}

int32_t IWindowSettings::fromStoredPixels(int32_t storedPixels) {
    double k = plat::window::screenScale();
    return k == 1 ? storedPixels : int32_t(std::lround(storedPixels / k));
}

const char16_t* IWindowSettings::middleClickActionOf(const char16_t* text) {
    if (!text) return kDoNothing;
    if (plat::text::compareNoCase(text, kIconize) == 0) return kIconize;
    if (plat::text::compareNoCase(text, kClose) == 0) return kClose;
    return kDoNothing;
}

} // namespace s::gui
