#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IListBox.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::listbox::win {

// A list: background, text, selection fill, selection text and frame colours; rows in the text colour, the
// selected row on the selection fill.
class Thin : public Colored<IListBox> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_listbox_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* row, bool selected) override;
    void paintCell(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const char16_t* text,
                   bool selected, bool marked) override;
    bool measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) override;
    IFontSetting* getTextStyle(int32_t style) const override;

  private:
    text::win::Basic* text_ = nullptr;
};

} // namespace s::gui::drawer::listbox::win
