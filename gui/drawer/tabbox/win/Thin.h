#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/ITabBox.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::tabbox::win {

// Tabs: each tab framed in the line colour (open at the bottom for the selected one), titles in three styles
// (normal, selected, disabled).
class Thin : public Colored<ITabBox> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_tabbox_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* title, bool selected, bool enabled) override;
    IFontSetting* getTextStyle(int32_t style) const override;

  private:
    text::win::Basic* text_ = nullptr;
};

} // namespace s::gui::drawer::tabbox::win
