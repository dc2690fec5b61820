#pragma once
#include "core/base/Held.h"
#include "core/thread/Pool.h"
#include "gui/drawer/IText.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFont;
}

namespace s::gui::drawer::text::win {

// Style 1 plain; 2 grey (161,161,146); 3 green (0,170,0) underlined; 4 and 5 olive
// (170,170,0) underlined. Effects of a style's effect code: 0 none, 1 a shadow in the
// style's effect colour, 2 a grey shadow, 3 a black and white outline, 4 an outline in the
// effect colour.
class Basic : public IText {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_text_win_Basic")
  public:
    Basic();
    ~Basic() override;
    Basic(const Basic&) = delete;
    Basic& operator=(const Basic&) = delete;
    void reset() override;

    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* text, int32_t style) override;
    bool measure(plat::gdi::Hdc dc, const char16_t* text, int32_t style, plat::Size* out) override;
    int32_t measureHeight(plat::gdi::Hdc dc, const char16_t* text, int32_t style, int32_t width) override;
    uint32_t layoutFlags(int32_t style) const override;
    bool isCentered() const override { return centered_; }
    IFontSetting* getStyle(int32_t style) const override;
    void setCentered(bool centered) override { centered_ = centered; }

  private:
    void applyDefaults();
    // The font of a style, made again only when the style changed since the last paint.
    IFont* fontOf(int32_t style);

    IFontSetting* styles_[kStyleCount] = {};
    base::Held<IFont> fonts_[kStyleCount];
    plat::gdi::LogFont fontLogFonts_[kStyleCount];
    bool centered_ = false;
};

} // namespace s::gui::drawer::text::win
