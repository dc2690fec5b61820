#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/ITabBox.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::tabbox::win {

// Tabs: each tab framed in the line colour (open at the bottom for the selected one), titles in three styles
// (normal, selected, disabled).
class Thin : public ITabBox {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_tabbox_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* title, bool selected, bool enabled) override;
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[0] = plat::rgb(r, g, b); }
    uint32_t getLineColor() const override { return colors_[0]; }
    IFontSetting* getTextStyle(int32_t style) const override;

  private:
    uint32_t colors_[1] = {};
    text::win::Basic* text_ = nullptr;
};

} // namespace s::gui::drawer::tabbox::win
