#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IGroupBox.h"
#include "gui/drawer/groupbox/win/Frame.h"

namespace s::gui::drawer::groupbox::win {

// A titled frame of 2-pixel lines in the line colour (208,208,191 after reset); the first
// title style is blue (0,70,213).
class Thin : public IGroupBox {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_groupbox_win_Thin")
  public:
    static constexpr int32_t kThickness = 2;

    void reset() override { frame_.reset(); }
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* title, const IFontSetting* font, int32_t titleWidth,
               int32_t titleHeight) override {
        paintInColor(dc, left, top, right, bottom, title, font, titleWidth, titleHeight, frame_.line);
    }
    void paintInColor(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const char16_t* title, const IFontSetting* font, int32_t titleWidth,
                      int32_t titleHeight, uint32_t lineColor) override {
        frame_.paint(dc, left, top, right, bottom, title, font, titleWidth, titleHeight, kThickness,
                     lineColor);
    }
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) override { frame_.line = plat::rgb(r, g, b); }
    uint32_t getLineColor() const override { return frame_.line; }
    IFontSetting* getTitleStyle(int32_t style) const override { return frame_.titleStyle(style); }

  private:
    Frame frame_;
};

} // namespace s::gui::drawer::groupbox::win
