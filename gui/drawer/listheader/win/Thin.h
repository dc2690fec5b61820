/*
 * Declares a pooled list-header drawer that keeps, besides its colour slots, a pointer to one text
 * drawer, one flag, a second value and a size. Copying is deleted, so the text drawer pointer
 * cannot be shared through a copy. reset restores the flag, second value and size along with the
 * colours.
 */
#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IListHeader.h"

namespace s::gui::drawer::text::win {
class Basic;
}

namespace s::gui::drawer::listheader::win {

// A header row: the fill colour with a line colour bottom line and column separators, titles in the header
// text style.
class Thin : public Colored<IListHeader> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_listheader_win_Thin")
  public:
    Thin();
    ~Thin() override;
    Thin(const Thin&) = delete;
    Thin& operator=(const Thin&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               const char16_t* title) override;
    bool measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) override;
    // Only index 0 is valid: reads outside it give 0 and writes outside it are ignored.
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 1 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 1) flags_[i] = value;
    }
    IFontSetting* getTextStyle(int32_t style) const override;
    int32_t getSecondValue() const { return second_; }
    // Stored as given, with no range check.
    void setSecondValue(int32_t v) { second_ = v; }
    int32_t getSize() const { return size_; }
    // Any value is accepted; 22 is both the initial value and the one reset restores.
    void setSize(int32_t v) { size_ = v; }

  private:
    uint8_t flags_[1] = {};
    text::win::Basic* text_ = nullptr;
    int32_t second_ = 0;
    int32_t size_ = 22;
};

} // namespace s::gui::drawer::listheader::win
