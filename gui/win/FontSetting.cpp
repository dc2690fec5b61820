#include "gui/win/FontSetting.h"

#include "gui/win/Font.h"
#include "platform/gdi/Types.h"

namespace s::gui::win {

void FontSetting::setSizeCode(int32_t code) {
    int32_t points = props_.applySizeCode(code);
    if (points > 0 && !props_.sizeSet) props_.applyPointSize(points);
    props_.sizeCodeSet = true;
}

void FontSetting::setFaceName(const char16_t* face) {
    props_.setFace(face);
    props_.faceSet = true;
}

void FontSetting::setTextColor(uint8_t r, uint8_t g, uint8_t b) {
    props_.textColor = plat::rgb(r, g, b);
    props_.textColorSet = true;
}

void FontSetting::setBackColor(uint8_t r, uint8_t g, uint8_t b) {
    props_.backColor = plat::rgb(r, g, b);
    props_.backColorSet = true;
}

void FontSetting::setEffectColor(uint8_t r, uint8_t g, uint8_t b) {
    props_.effectColor = plat::rgb(r, g, b);
    props_.effectColorSet = true;
}

void FontSetting::setPointSize(int32_t points) {
    props_.applyPointSize(points);
    props_.sizeSet = true;
}

void FontSetting::setHeight(int32_t height) {
    props_.logFont.height = height;
    props_.sizeSet = true;
}

void FontSetting::setWidth(int32_t width) {
    props_.logFont.width = width;
    props_.sizeSet = true;
}

void FontSetting::setBold(bool bold) {
    props_.logFont.weight = bold ? plat::gdi::FW_BOLD : plat::gdi::FW_NORMAL;
    props_.boldSet = true;
}

void FontSetting::setItalic(bool italic) {
    props_.logFont.italic = italic;
    props_.italicSet = true;
}

void FontSetting::setUnderline(bool underline) {
    props_.logFont.underline = underline;
    props_.underlineSet = true;
}

void FontSetting::setStrikeOut(bool strikeOut) {
    props_.logFont.strikeOut = strikeOut;
    props_.strikeOutSet = true;
}

void FontSetting::setWeight(int32_t weight) {
    props_.logFont.weight = weight;
    props_.weightSet = true;
}

void FontSetting::setClearType(bool clearType) {
    props_.logFont.quality = clearType ? 5 : 3;
    props_.qualitySet = true;
}

void FontSetting::inheritFrom(const IFont* font) {
    if (font) inheritProperties(props_, *font);
}

IFont* FontSetting::createFont() const {
    Font* font = thread::take<Font>();
    if (font) font->assign(props_);
    return font;
}

} // namespace s::gui::win

s::gui::IFontSetting* s::gui::IFontSetting::newSetting() {
    return thread::take<win::FontSetting>();
}
