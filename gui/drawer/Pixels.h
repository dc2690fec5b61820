#pragma once
// Small drawing helpers the drawers share: rectangles given as (x, y, width, height) and
// colour tones.
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Types.h"

namespace s::gui::drawer {

// Fills (x, y, w, h); nothing when either side is empty.
inline void fillBox(plat::gdi::Hdc dc, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    if (w > 0 && h > 0) plat::gdi::fillSolidRect(dc, plat::Rect{x, y, x + w, y + h}, color);
}

// Each channel multiplied by `factor`, to the nearest integer, limited to 255.
inline uint32_t tone(uint32_t color, float factor) {
    auto channel = [factor](uint8_t c) -> uint8_t {
        float v = float(c) * factor + 0.5f;
        return v >= 255.0f ? uint8_t(255) : uint8_t(v);
    };
    return plat::rgb(channel(plat::redOf(color)), channel(plat::greenOf(color)),
                     channel(plat::blueOf(color)));
}

} // namespace s::gui::drawer
