#pragma once
// The six system fonts of the visual-style theme (caption, small caption, menu, status,
// message box, icon title), read through "UxTheme.dll" on systems of major version 6 and
// later. The toolkit's default face is the caption font's face when it could be read.
#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace s::gui::win {

class ThemeFonts {
  public:
    static constexpr int32_t kCount = 6;
    static constexpr int32_t kFirstId = 801; // the caption font; the others follow in order

    // Reads the fonts as a system of version `systemMajor` does; false (and nothing
    // available) on older systems, without the library or one of its three functions, or
    // when the theme data cannot be opened.
    bool read(uint32_t systemMajor);
    bool available() const { return available_; }
    const plat::gdi::LogFont& font(int32_t index) const { return fonts_[index]; }

    // Read once, on first need, for the running system.
    static const ThemeFonts& shared();
    // The face every new font starts with: the theme's caption face, else "MS Shell Dlg 2".
    static const char16_t* defaultFace();

  private:
    plat::gdi::LogFont fonts_[kCount];
    bool available_ = false;
};

} // namespace s::gui::win
