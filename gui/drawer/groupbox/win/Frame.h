#pragma once
// What both group-box drawers share: the title styles and the frame, whose lines are
// `thickness` pixels thick.
#include "gui/drawer/IGroupBox.h"

namespace s::gui::drawer::groupbox::win {

class Frame {
  public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void reset();
    void paint(plat::gdi::Hdc dc, int32_t a, int32_t b, int32_t c, int32_t d, const char16_t* title,
               const IFontSetting* font, int32_t titleWidth, int32_t titleHeight, int32_t thickness,
               uint32_t color);
    IFontSetting* titleStyle(int32_t style) const;

  private:
    IFontSetting* titles_[2] = {};
};

} // namespace s::gui::drawer::groupbox::win
