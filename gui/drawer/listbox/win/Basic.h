#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IListBox.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::listbox::win {

// A list in the desktop's own colours: after reset the window background and text, the
// highlight and highlight text for the selected row, and the button shadow for the frame
// that marks the selected row.
class Basic : public Colored<IListBox> {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_listbox_win_Basic")
  public:
    Basic();
    ~Basic() override;
    Basic(const Basic&) = delete;
    Basic& operator=(const Basic&) = delete;
    void reset() override;
    // Fills the row, frames it when selected, and writes its text two pixels in from the
    // sides, on a single line.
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
