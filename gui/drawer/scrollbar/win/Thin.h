#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IScrollBar.h"

namespace s::gui::drawer::button::win {
class Thin;
}

namespace s::gui::drawer::scrollbar::win {

// Arrows and thumb are buttons of its own button drawer; the tracks are solid fills.
class Thin : public Colored<IScrollBar> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_scrollbar_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;

    int32_t hitTest(plat::Point point, const plat::Rect& bar, bool horizontal, int32_t range, int32_t page,
                    int32_t position, bool hasGrip) override;
    int32_t dragPosition(int32_t delta, int32_t startPosition, const plat::Rect& bar, bool horizontal,
                         int32_t range, int32_t page, bool hasGrip) override;
    void paint(plat::gdi::Hdc dc, const plat::Rect& bar, bool horizontal, int32_t range, int32_t page,
               int32_t position, bool hasGrip, int32_t pressedPart, uint32_t pressedColor,
               int32_t hoverPart) override;
    // The fill of a part in the hover look, from the track's and the line's colours.
    uint32_t hoverColor() const;
    IButton* getButtonDrawer() const override;
    void setSize(int32_t size) override { size_ = size; }
    void setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) override;
    int32_t getSize() const override { return size_; }
    uint32_t lineColor() const { return colors_[kLineColor]; }
    uint32_t trackColor() const { return colors_[kTrackColor]; }

  private:
    void applyDefaults();

    int32_t size_ = 15;
    int32_t borderStyle_ = 1;
    button::win::Thin* button_ = nullptr;
};

} // namespace s::gui::drawer::scrollbar::win
