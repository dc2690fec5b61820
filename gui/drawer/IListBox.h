#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IListBox : public IColored {
  public:
    static constexpr int32_t kBackColor = 0;
    static constexpr int32_t kTextColor = 1;
    static constexpr int32_t kSelectionColor = 2;
    static constexpr int32_t kSelectionTextColor = 3;
    static constexpr int32_t kFrameColor = 4;
    // The fill of a table cell whose value differs from the rest of its column.
    static constexpr int32_t kDifferenceColor = 5;
    static constexpr int32_t kColorCount = 6;

    // Paints one row.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* row, bool selected) = 0;
    // Paints one cell of a table row, its text centred vertically and cut with an ellipsis
    // when it does not fit; a `marked` cell (its value differs from its column's) is filled
    // with the difference colour, or, when selected, keeps the selection fill with a bar of
    // the difference colour along its bottom.
    virtual void paintCell(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           const char16_t* text, bool selected, bool marked) = 0;
    // The size of `text` on one line in the rows' font.
    virtual bool measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) = 0;
    void setBackColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kBackColor, r, g, b); }
    void setTextColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kTextColor, r, g, b); }
    void setSelectionColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kSelectionColor, r, g, b); }
    void setSelectionTextColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kSelectionTextColor, r, g, b); }
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kFrameColor, r, g, b); }
    void setDifferenceColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kDifferenceColor, r, g, b); }
    uint32_t getBackColor() const { return slotColor(kBackColor); }
    uint32_t getTextColor() const { return slotColor(kTextColor); }
    uint32_t getSelectionColor() const { return slotColor(kSelectionColor); }
    uint32_t getSelectionTextColor() const { return slotColor(kSelectionTextColor); }
    uint32_t getFrameColor() const { return slotColor(kFrameColor); }
    uint32_t getDifferenceColor() const { return slotColor(kDifferenceColor); }
    // Text style `style` (1 to 1; owned by the drawer).
    virtual IFontSetting* getTextStyle(int32_t style) const = 0;
};

} // namespace s::gui::drawer
