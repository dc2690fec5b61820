#pragma once
// A font with its platform font (see IFont). Every change of a logical-font property makes
// the platform font again. Fonts are never kept idle: giving one back deletes it.
#include "core/thread/Pool.h"
#include "gui/IFont.h"
#include "gui/win/FontAttributes.h"

namespace s::gui::win {

class Font : public FontAttributes<IFont> {
    S_POOLED_OBJECT(Font, u"s_gui_win_Font")
  public:
    static constexpr int32_t kPoolCapacity = 0;

    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    void reset() override;

    // Takes every property (and the explicitly-set flags) and makes the platform font.
    void assign(const FontProperties& props);

    int32_t measureHeight() override;
    void inheritFromSetting(const IFontSetting* setting) override;
    plat::gdi::Hfont handle() const override { return font_; }
    void applyTo(plat::gdi::Hdc dc) override;

  protected:
    void changed(Change change) override;

  private:
    void recreate();

    plat::gdi::Hfont font_ = nullptr;
    plat::gdi::Hdc appliedTo_ = nullptr;
};

} // namespace s::gui::win
