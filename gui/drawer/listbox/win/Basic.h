#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IListBox.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::listbox::win {

// A list in the desktop's own colours: after reset the window background and text, the
// highlight and highlight text for the selected row, and the button shadow for the frame
// that marks the selected row.
class Basic : public IListBox {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_listbox_win_Basic")
  public:
    Basic();
    ~Basic() override;
    Basic(const Basic&) = delete;
    Basic& operator=(const Basic&) = delete;
    void reset() override;
    // Fills the row, frames it when selected, and writes its text two pixels in from the
    // sides, on a single line.
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* row, bool selected) override;
    void setBackColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[0] = plat::rgb(r, g, b); }
    void setTextColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[1] = plat::rgb(r, g, b); }
    void setSelectionColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[2] = plat::rgb(r, g, b); }
    void setSelectionTextColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[3] = plat::rgb(r, g, b); }
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[4] = plat::rgb(r, g, b); }
    uint32_t getBackColor() const override { return colors_[0]; }
    uint32_t getTextColor() const override { return colors_[1]; }
    uint32_t getSelectionColor() const override { return colors_[2]; }
    uint32_t getSelectionTextColor() const override { return colors_[3]; }
    uint32_t getFrameColor() const override { return colors_[4]; }
    IFontSetting* getTextStyle(int32_t style) const override;

  private:
    uint32_t colors_[5] = {};
    text::win::Basic* text_ = nullptr;
};

} // namespace s::gui::drawer::listbox::win
