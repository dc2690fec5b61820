#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IButton.h"

namespace s::gui::drawer::text::win {
class Basic;
}
namespace s::gui::drawer::border::win {
class Thin;
}

namespace s::gui::drawer::button::win {

class Thin : public IButton {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_button_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;

    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t look,
               bool framed, const char16_t* caption, const IFontSetting* captionFont, bool enabled,
               bool pressed, bool frameWhenIdle) override;
    void setFurtherColor(uint8_t r, uint8_t g, uint8_t b) override { further_ = plat::rgb(r, g, b); }
    void setFirstFlag(uint8_t flag) override { flags_[0] = flag; }
    void setSecondFlag(uint8_t flag) override { flags_[1] = flag; }
    void setBorderStyle(int32_t style) override { borderStyle_ = style; }
    void setThirdFlag(uint8_t flag) override { flags_[2] = flag; }
    uint8_t getNormalBorderRed() const override { return plat::redOf(normal_); }
    uint8_t getNormalBorderGreen() const override { return plat::greenOf(normal_); }
    uint8_t getNormalBorderBlue() const override { return plat::blueOf(normal_); }
    void setNormalBorder(uint8_t r, uint8_t g, uint8_t b) override { normal_ = plat::rgb(r, g, b); }
    uint8_t getDisabledBorderRed() const override { return plat::redOf(disabled_); }
    uint8_t getDisabledBorderGreen() const override { return plat::greenOf(disabled_); }
    uint8_t getDisabledBorderBlue() const override { return plat::blueOf(disabled_); }
    void setDisabledBorder(uint8_t r, uint8_t g, uint8_t b) override { disabled_ = plat::rgb(r, g, b); }
    void setPressedBorder(uint8_t r, uint8_t g, uint8_t b) override { pressedBorder_ = plat::rgb(r, g, b); }
    void setPressedFill(uint8_t r, uint8_t g, uint8_t b) override { pressedFill_ = plat::rgb(r, g, b); }
    uint8_t getPressedFillRed() const override { return plat::redOf(pressedFill_); }
    uint8_t getPressedFillGreen() const override { return plat::greenOf(pressedFill_); }
    uint8_t getPressedFillBlue() const override { return plat::blueOf(pressedFill_); }
    bool paintGlyph(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const char16_t* name, uint8_t r, uint8_t g, uint8_t b) override;
    bool measureCaption(plat::gdi::Hdc dc, const char16_t* caption, plat::Size* out) override;
    int32_t measureCaptionHeight(plat::gdi::Hdc dc, const char16_t* caption, int32_t width) override;
    IFontSetting* getCaptionStyle1() const override;
    IFontSetting* getCaptionStyle2() const override;
    bool measureSecondCaption(plat::gdi::Hdc dc, const char16_t* caption, plat::Size* out) override;
    int32_t measureSecondCaptionHeight(plat::gdi::Hdc dc, const char16_t* caption, int32_t width) override;
    IFontSetting* getSecondCaptionStyle1() const override;
    IBorder* getBorderDrawer() const override;

    uint8_t flag(int32_t i) const { return flags_[i]; }
    int32_t borderStyle() const { return borderStyle_; }
    uint32_t furtherColor() const { return further_; }
    uint32_t pressedBorder() const { return pressedBorder_; }

  private:
    void applyDefaults();

    uint32_t normal_ = 0, disabled_ = 0, pressedBorder_ = 0, pressedFill_ = 0, further_ = 0;
    uint8_t flags_[3] = {1, 1, 0};
    int32_t borderStyle_ = 1;
    text::win::Basic* caption1_ = nullptr;
    text::win::Basic* caption2_ = nullptr;
    border::win::Thin* border_ = nullptr;
};

} // namespace s::gui::drawer::button::win
