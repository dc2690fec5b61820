#include "gui/win/Font.h"

#include "gui/IFontSetting.h"
#include "platform/gdi/Types.h"

namespace s::gui::win {

namespace gdi = plat::gdi;

Font::Font() {
    recreate();
}

Font::~Font() {
    gdi::deleteFont(font_);
}

void Font::reset() {
    props_.reset();
    appliedTo_ = nullptr;
    recreate();
}

void Font::assign(const FontProperties& props) {
    props_ = props;
    recreate();
}

void Font::recreate() {
    gdi::Hfont made = gdi::createFontIndirect(props_.logFont);
    // A context still holding the old font gets the new one before the old one goes.
    if (appliedTo_ && made) gdi::selectFont(appliedTo_, made);
    gdi::deleteFont(font_);
    font_ = made;
}

int32_t Font::measureHeight() {
    gdi::Hdc dc = gdi::createCompatibleDc(nullptr);
    if (!dc) return 0;
    gdi::Hfont previous = gdi::selectFont(dc, font_);
    plat::Rect r{0, 0, 0, 0};
    gdi::drawText(dc, u"TEST", 4, &r, gdi::DT_CALCRECT | gdi::DT_NOPREFIX);
    if (previous) gdi::selectFont(dc, previous);
    gdi::deleteDc(dc);
    return r.bottom - r.top;
}

void Font::setSizeCode(int32_t code) {
    int32_t points = props_.applySizeCode(code);
    if (points > 0 && !props_.sizeSet) props_.applyPointSize(points);
    props_.sizeCodeSet = true;
    recreate();
}

void Font::setFaceName(const char16_t* face) {
    props_.setFace(face);
    props_.faceSet = true;
    recreate();
}

void Font::setTextColor(uint8_t r, uint8_t g, uint8_t b) {
    props_.textColor = plat::rgb(r, g, b);
    props_.textColorSet = true;
    if (appliedTo_) gdi::setTextColor(appliedTo_, props_.textColor);
}

void Font::setBackColor(uint8_t r, uint8_t g, uint8_t b) {
    props_.backColor = plat::rgb(r, g, b);
    props_.backColorSet = true;
}

void Font::setEffectColor(uint8_t r, uint8_t g, uint8_t b) {
    props_.effectColor = plat::rgb(r, g, b);
    props_.effectColorSet = true;
}

void Font::setPointSize(int32_t points) {
    props_.applyPointSize(points);
    props_.sizeSet = true;
    recreate();
}

void Font::setHeight(int32_t height) {
    props_.logFont.height = height;
    props_.sizeSet = true;
    recreate();
}

void Font::setWidth(int32_t width) {
    props_.logFont.width = width;
    props_.sizeSet = true;
    recreate();
}

void Font::setBold(bool bold) {
    props_.logFont.weight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    props_.boldSet = true;
    recreate();
}

void Font::setItalic(bool italic) {
    props_.logFont.italic = italic;
    props_.italicSet = true;
    recreate();
}

void Font::setUnderline(bool underline) {
    props_.logFont.underline = underline;
    props_.underlineSet = true;
    recreate();
}

void Font::setStrikeOut(bool strikeOut) {
    props_.logFont.strikeOut = strikeOut;
    props_.strikeOutSet = true;
    recreate();
}

void Font::setWeight(int32_t weight) {
    props_.logFont.weight = weight;
    props_.weightSet = true;
    recreate();
}

void Font::setClearType(bool clearType) {
    props_.logFont.quality = clearType ? 5 : 3;
    props_.qualitySet = true;
    recreate();
}

void Font::inheritFromSetting(const IFontSetting* setting) {
    if (!setting) return;
    inheritProperties(props_, *setting);
    recreate();
}

void Font::inheritFrom(const IFont* font) {
    if (!font) return;
    inheritProperties(props_, *font);
    recreate();
}

void Font::applyTo(gdi::Hdc dc) {
    appliedTo_ = dc;
    if (!dc) return;
    gdi::selectFont(dc, font_);
    gdi::setTextColor(dc, props_.textColor);
}

} // namespace s::gui::win
