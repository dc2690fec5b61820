#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IImage.h"

namespace s::gui::drawer::image::win {

// A picture centred in the control: at its own size when it fits, otherwise scaled down to
// fit with its proportions kept. The frame is (120,120,120) after reset; the area around the
// picture is not filled until a background is set.
class Basic : public Colored<IImage> {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_image_win_Basic")
  public:
    Basic() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               s::image::win::BufferedImage* picture, bool framed) override;
    void setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) override;
    bool isNoFill() const override { return noFill_; }

    // Where a picture of w x h goes inside `area`: centred, shrunk to fit with its
    // proportions kept (never below one pixel a side), never enlarged.
    static plat::Rect placement(const plat::Rect& area, int32_t w, int32_t h);

  private:
    bool noFill_ = true;
};

} // namespace s::gui::drawer::image::win
