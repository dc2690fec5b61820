#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IBorder.h"

namespace s::gui::drawer::border::win {

// With shading each side takes its own tone of the base colour, so a frame looks raised or
// pressed; without it every side is the base colour.
class Thin : public IBorder {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_border_win_Thin")
  public:
    void reset() override { shading_ = true; }
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t state,
               int32_t kind, uint8_t r, uint8_t g, uint8_t b) override;
    bool getShading() const override { return shading_; }
    void setShading(bool shading) override { shading_ = shading; }

    // The frame of any border drawer: with `shading` each side in its tone of the base.
    static void paintFrame(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t state, int32_t kind, uint32_t base, bool shading);

  private:
    bool shading_ = true;
};

} // namespace s::gui::drawer::border::win
