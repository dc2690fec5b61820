#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/ICombo.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::combo::win {

// A drop-down field: a frame in the line colour, the text in the text style and a "#Down" glyph in the glyph
// colour.
class Thin : public Colored<ICombo> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_combo_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* text, bool enabled) override;
    IFontSetting* getTextStyle(int32_t style) const override;
    int32_t getValue() const { return value_; }
    void setValue(int32_t v) { value_ = v; }

  private:
    text::win::Basic* text_ = nullptr;
    int32_t value_ = 0;
};

} // namespace s::gui::drawer::combo::win
