/*
 * Draws the frame shared with the shaded border with shading switched off, so every side takes the
 * base colour and the state has no effect.
 */
#include "gui/drawer/border/win/Plain.h"

#include "gui/drawer/border/win/Thin.h"

namespace s::gui::drawer::border::win {

void Plain::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t state,
                  int32_t kind, uint8_t r, uint8_t g, uint8_t b) {
    Thin::paintFrame(dc, left, top, right, bottom, state, kind, plat::rgb(r, g, b), false);
}

} // namespace s::gui::drawer::border::win
