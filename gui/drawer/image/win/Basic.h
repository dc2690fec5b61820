#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IImage.h"

namespace s::gui::drawer::image::win {

// A picture centred in the control: at its own size when it fits, otherwise scaled down to
// fit with its proportions kept. The frame is (120,120,120) after reset; the area around the
// picture is not filled until a background is set.
class Basic : public IImage {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_image_win_Basic")
  public:
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               s::image::win::BufferedImage* picture, bool framed) override;
    uint32_t getFrameColor() const override { return frame_; }
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) override { frame_ = plat::rgb(r, g, b); }
    uint32_t getBackground() const override { return background_; }
    void setBackground(uint8_t r, uint8_t g, uint8_t b) override;
    bool isNoFill() const override { return noFill_; }

    // Where a picture of w x h goes inside `area`: centred, shrunk to fit with its
    // proportions kept (never below one pixel a side), never enlarged.
    static plat::Rect placement(const plat::Rect& area, int32_t w, int32_t h);

  private:
    uint32_t frame_ = plat::rgb(120, 120, 120);
    uint32_t background_ = plat::rgb(255, 255, 255);
    bool noFill_ = true;
};

} // namespace s::gui::drawer::image::win
