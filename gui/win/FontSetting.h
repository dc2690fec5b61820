#pragma once
// A font style without a platform font (see IFontSetting). Drawers keep their text styles
// in these; createFont() turns one into a font when drawing needs it.
#include "core/thread/Pool.h"
#include "gui/IFontSetting.h"
#include "gui/win/FontProperties.h"

namespace s::gui::win {

class FontSetting : public IFontSetting {
    S_POOLED_OBJECT(FontSetting, u"s_gui_win_FontSetting")
  public:
    FontSetting() = default;
    void reset() override { props_.reset(); }

    void setSizeCode(int32_t code) override;
    int32_t getSizeCode() const override { return props_.sizeCode; }
    bool hasExplicitSettings() const override { return props_.hasExplicitSettings(); }
    const char16_t* getFaceName() const override { return props_.logFont.faceName; }
    void setFaceName(const char16_t* face) override;
    uint32_t getTextColor() const override { return props_.textColor; }
    uint8_t getTextRed() const override { return uint8_t(props_.textColor); }
    uint8_t getTextGreen() const override { return uint8_t(props_.textColor >> 8); }
    uint8_t getTextBlue() const override { return uint8_t(props_.textColor >> 16); }
    void setTextColor(uint8_t r, uint8_t g, uint8_t b) override;
    uint32_t getBackColor() const override { return props_.backColor; }
    void setBackColor(uint8_t r, uint8_t g, uint8_t b) override;
    uint32_t getEffectColor() const override { return props_.effectColor; }
    void setEffectColor(uint8_t r, uint8_t g, uint8_t b) override;
    void setPointSize(int32_t points) override;
    int32_t getHeight() const override { return props_.logFont.height; }
    void setHeight(int32_t height) override;
    int32_t getWidth() const override { return props_.logFont.width; }
    void setWidth(int32_t width) override;
    bool isBold() const override { return props_.logFont.weight >= 500; }
    void setBold(bool bold) override;
    bool isItalic() const override { return props_.logFont.italic != 0; }
    void setItalic(bool italic) override;
    bool isUnderline() const override { return props_.logFont.underline != 0; }
    void setUnderline(bool underline) override;
    bool isStrikeOut() const override { return props_.logFont.strikeOut != 0; }
    void setStrikeOut(bool strikeOut) override;
    int32_t getWeight() const override { return props_.logFont.weight; }
    void setWeight(int32_t weight) override;
    bool getWordWrap() const override { return props_.wordWrap; }
    void setWordWrap(bool wrap) override { props_.wordWrap = wrap; }
    bool getEndEllipsis() const override { return props_.endEllipsis; }
    void setEndEllipsis(bool ellipsis) override { props_.endEllipsis = ellipsis; }
    int32_t getEffect() const override { return props_.effect; }
    void setEffect(int32_t effect) override { props_.effect = effect; }
    bool isClearType() const override { return props_.logFont.quality == 5; }
    void setClearType(bool clearType) override;
    void inheritFrom(const IFont* font) override;
    const plat::gdi::LogFont* getLogFont() const override { return &props_.logFont; }
    IFont* createFont() const override;

    const FontProperties& properties() const { return props_; }

  private:
    FontProperties props_;
};

} // namespace s::gui::win
