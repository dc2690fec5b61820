/*
 * Declares a pooled button drawer that adds to the colour slots it inherits from Colored three
 * one-byte flags, a border style, and pointers to two caption text drawers and a border drawer.
 * Callers change the flags and style through the setters and read them back through flag and
 * borderStyle. The caption styles, second caption style and border drawer are handed out through
 * the getters.
 */
#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IButton.h"

namespace s::gui::drawer::text::win {
class Basic;
}
namespace s::gui::drawer::border::win {
class Thin;
}

namespace s::gui::drawer::button::win {

class Thin : public Colored<IButton> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_button_win_Thin")
  public:
    Thin();
    ~Thin() override;
    // Copying is deleted, so the three drawer pointers can never end up shared between two buttons
    // through a copy.
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;

    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t look,
               bool framed, const char16_t* caption, const IFontSetting* captionFont, bool enabled,
               bool pressed, bool frameWhenIdle) override;
    // The first, second and third flag setters write slots 0, 1 and 2 of flags_ as given, with no
    // check on the value. setBorderStyle sits between them in the list but writes its own field.
    void setFirstFlag(uint8_t flag) override { flags_[0] = flag; }
    void setSecondFlag(uint8_t flag) override { flags_[1] = flag; }
    void setBorderStyle(int32_t style) override { borderStyle_ = style; }
    void setThirdFlag(uint8_t flag) override { flags_[2] = flag; }
    bool paintGlyph(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const char16_t* name, uint8_t r, uint8_t g, uint8_t b) override;
    bool measureCaption(plat::gdi::Hdc dc, const char16_t* caption, plat::Size* out) override;
    int32_t measureCaptionHeight(plat::gdi::Hdc dc, const char16_t* caption, int32_t width) override;
    IFontSetting* getCaptionStyle1() const override;
    IFontSetting* getCaptionStyle2() const override;
    bool measureSecondCaption(plat::gdi::Hdc dc, const char16_t* caption, plat::Size* out) override;
    int32_t measureSecondCaptionHeight(plat::gdi::Hdc dc, const char16_t* caption, int32_t width) override;
    IFontSetting* getSecondCaptionStyle1() const override;
    IBorder* getBorderDrawer() const override;

    // The slot is read without a range check; the setters only ever fill indexes 0 to 2.
    uint8_t flag(int32_t i) const { return flags_[i]; }
    int32_t borderStyle() const { return borderStyle_; }
    // Both read straight from the inherited colour slots, so they return whatever was last stored
    // there.
    uint32_t furtherColor() const { return colors_[kFurtherColor]; }
    uint32_t pressedBorder() const { return colors_[kPressedBorder]; }

  private:
    void applyDefaults();

    // Values held before any setter runs: flags 1, 1 and 0, and border style 1.
    uint8_t flags_[3] = {1, 1, 0};
    int32_t borderStyle_ = 1;
    // All three drawer pointers start null through their member initialisers.
    text::win::Basic* caption1_ = nullptr;
    text::win::Basic* caption2_ = nullptr;
    border::win::Thin* border_ = nullptr;
};

} // namespace s::gui::drawer::button::win
