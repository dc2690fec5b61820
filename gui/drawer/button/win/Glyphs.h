#pragma once
// The small pictures buttons show instead of a caption ("#X", "#Up", "#Play" ...): 2 x 2
// squares and one-pixel runs in one colour, centred in the rectangle shrunk by one pixel on
// each side and sized from the smaller of its sides, rounded down to an even number.
#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace s::gui::drawer::button::win {

class Glyphs {
  public:
    // False, drawing nothing, for a name without the leading '#' or an unknown name.
    static bool paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const char16_t* name, uint32_t color);
    static bool isKnown(const char16_t* name);
};

} // namespace s::gui::drawer::button::win
