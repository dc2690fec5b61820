/*
 * Hands out pooled objects: createFont() copies this setting's properties into a pooled Font, or
 * returns null when none is taken.
 */
#include "gui/win/FontSetting.h"

#include "gui/win/Font.h"

namespace s::gui::win {

IFont* FontSetting::createFont() const {
    Font* font = thread::take<Font>();
    if (font) font->assign(props_);
    return font;
}

} // namespace s::gui::win

s::gui::IFontSetting* s::gui::IFontSetting::newSetting() {
    return thread::take<win::FontSetting>();
}
