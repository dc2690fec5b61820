/*
 * Adapts Frame to the IGroupBox interface. paint forwards to paintInColor with the stored line
 * colour, and paintInColor lets a caller supply any colour. Both hand Frame::paint the template's
 * thickness.
 */
#pragma once
// Both group-box drawers: a Frame with its title styles, the line colour in the drawer's
// colour slot (208,208,191 after reset), and lines `Thickness` pixels thick.
#include "gui/drawer/Colored.h"
#include "gui/drawer/IGroupBox.h"
#include "gui/drawer/groupbox/win/Frame.h"

namespace s::gui::drawer::groupbox::win {

template <int32_t Thickness> class TitledFrame : public Colored<IGroupBox> {
  public:
    static constexpr int32_t kThickness = Thickness;

    // The constructor only sets the line colour, because Frame's own constructor has already reset
    // the title styles.
    TitledFrame() { resetLine(); }
    // Resets both the title styles and the line colour, undoing any colour a caller stored in the
    // slot.
    void reset() override {
        frame_.reset();
        resetLine();
    }
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* title, const IFontSetting* font, int32_t titleWidth,
               int32_t titleHeight) override {
        paintInColor(dc, left, top, right, bottom, title, font, titleWidth, titleHeight, colors_[kLineColor]);
    }
    void paintInColor(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const char16_t* title, const IFontSetting* font, int32_t titleWidth,
                      int32_t titleHeight, uint32_t lineColor) override {
        frame_.paint(dc, left, top, right, bottom, title, font, titleWidth, titleHeight, kThickness,
                     lineColor);
    }
    // The style number is passed on unchanged; Frame accepts only 1 and 2.
    IFontSetting* getTitleStyle(int32_t style) const override { return frame_.titleStyle(style); }

  private:
    void resetLine() { colors_[kLineColor] = plat::rgb(208, 208, 191); }

    Frame frame_;
};

} // namespace s::gui::drawer::groupbox::win
