#pragma once
// Text drawers: text in one of five styles, with the style's wrapping, ellipsis and effect.
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IText : public IDrawer {
  public:
    static constexpr int32_t kStyleCount = 5;

    // Draws `text` in the rectangle in style `style` (1 to 5) with a transparent background.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* text, int32_t style) = 0;
    // The size of `text` on one line in a style.
    virtual bool measure(plat::gdi::Hdc dc, const char16_t* text, int32_t style, plat::Size* out) = 0;
    // The height of the text laid out in `width` pixels as paint lays it out.
    virtual int32_t measureHeight(plat::gdi::Hdc dc, const char16_t* text, int32_t style, int32_t width) = 0;
    // The layout flags paint uses for a style.
    virtual uint32_t layoutFlags(int32_t style) const = 0;
    virtual bool isCentered() const = 0;
    // Styles 1 to 5 (owned by the drawer).
    virtual IFontSetting* getStyle(int32_t style) const = 0;
    virtual void setCentered(bool centered) = 0;
};

} // namespace s::gui::drawer
