#pragma once
// A font style without a platform font (see IFontSetting). Drawers keep their text styles
// in these; createFont() turns one into a font when drawing needs it.
#include "core/thread/Pool.h"
#include "gui/IFontSetting.h"
#include "gui/win/FontAttributes.h"

namespace s::gui::win {

class FontSetting : public FontAttributes<IFontSetting> {
    S_POOLED_OBJECT(FontSetting, u"s_gui_win_FontSetting")
  public:
    FontSetting() = default;
    void reset() override { props_.reset(); }

    uint8_t getTextRed() const override { return plat::redOf(props_.textColor); }
    uint8_t getTextGreen() const override { return plat::greenOf(props_.textColor); }
    uint8_t getTextBlue() const override { return plat::blueOf(props_.textColor); }
    [[nodiscard]] IFont* createFont() const override;

    const FontProperties& properties() const { return props_; }
};

} // namespace s::gui::win
