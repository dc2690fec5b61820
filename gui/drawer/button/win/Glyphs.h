#pragma once
// The small pictures buttons show instead of a caption ("#X", "#Up", "#Play" ...): 2 x 2
// squares and one-pixel runs in one colour, centred in the rectangle shrunk by one pixel on
// each side and sized from the smaller of its sides, rounded down to an even number. A colour
// swatch fills that whole rectangle: a one-pixel frame in the glyph colour around its colour.
#include <cstdint>
#include <string>

#include "platform/gdi/Gdi.h"

namespace s::gui::drawer::button::win {

class Glyphs {
  public:
    // False, drawing nothing, for a name without the leading '#' or an unknown name.
    static bool paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const char16_t* name, uint32_t color);
    static bool isKnown(const char16_t* name);
    // A colour swatch is named "#Color-" and six hexadecimal digits, red, green and blue
    // ("#Color-FF8000"). Its colour, or false for any other name.
    static bool swatchColor(const char16_t* name, uint32_t* color);
    // The swatch name of a colour.
    static std::u16string swatchName(uint8_t r, uint8_t g, uint8_t b);
};

} // namespace s::gui::drawer::button::win
