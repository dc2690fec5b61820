#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IMenu.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::menu::win {

// Menu items: text, line and back colours; a highlighted item on the platform highlight colour in the
// highlight text colour; two item styles at size code -2.
class Basic : public Colored<IMenu> {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_menu_win_Basic")
  public:
    Basic();
    ~Basic() override;
    Basic(const Basic&) = delete;
    Basic& operator=(const Basic&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* item, bool highlighted, bool separator) override;
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 2 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 2) flags_[i] = value;
    }
    IFontSetting* getTextStyle(int32_t style) const override;

  private:
    uint8_t flags_[2] = {};
    text::win::Basic* text_ = nullptr;
};

} // namespace s::gui::drawer::menu::win
