#pragma once
// A label that reads as a link: underlined, a hand over it, and its text colour following the
// pointer through the three visual states (0 normal, 1 under the pointer, 2 pressed).
//
//   auto* link = thread::take<LinkLabel>();
//   link->setText(u"example.org");
//   link->setStateColours({0, 0, 238}, {51, 51, 51}, {0, 0, 238});
//   link->addClickListener(listener);
#include <cstdint>

#include "core/thread/Pool.h"
#include "gui/win/Label.h"

namespace s::gui::win {

class LinkLabel : public Label {
    S_POOLED_OBJECT(LinkLabel, u"s_gui_win_LinkLabel")
  public:
    struct Colour {
        uint8_t r = 0, g = 0, b = 0;
    };

    void reset() override;
    // The text's colour in each visual state; the label is underlined from now on.
    void setStateColours(Colour normal, Colour hover, Colour pressed);
    int32_t visualState() const { return state_; }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  protected:
    // A link takes the mouse even before anyone listens to its clicks.
    uint32_t nativeStyle() const override { return Label::nativeStyle() | plat::SS_NOTIFY; }

  private:
    void applyState(int32_t state);

    int32_t state_ = 0;
    Colour colours_[3];
};

} // namespace s::gui::win
