#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/ICombo.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::combo::win {

// A drop-down field: a frame in the line colour, the text in the text style and a "#Down" glyph in the glyph
// colour.
class Thin : public ICombo {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_combo_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* text, bool enabled) override;
    void setGlyphColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[0] = plat::rgb(r, g, b); }
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[1] = plat::rgb(r, g, b); }
    uint32_t getGlyphColor() const override { return colors_[0]; }
    uint32_t getLineColor() const override { return colors_[1]; }
    IFontSetting* getTextStyle(int32_t style) const override;
    int32_t getValue() const { return value_; }
    void setValue(int32_t v) { value_ = v; }

  private:
    uint32_t colors_[2] = {};
    text::win::Basic* text_ = nullptr;
    int32_t value_ = 0;
};

} // namespace s::gui::drawer::combo::win
