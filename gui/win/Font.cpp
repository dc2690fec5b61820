/*
 * Keeps a platform font in step with its FontProperties. Construction, reset, assign, inheritance
 * and shape changes all rebuild it through recreate(). applyTo() records the context it selected
 * the font into, so later rebuilds and text-colour changes also reach that context.
 */
#include "gui/win/Font.h"

#include "gui/IFontSetting.h"
#include "platform/gdi/MemoryDc.h"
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
    // The recorded context is forgotten first, so the rebuild does not select into a context from
    // before the reset.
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
    gdi::MemoryDc memory(nullptr);
    gdi::Hdc dc = memory.get();
    // Without a memory context the height is 0.
    if (!dc) return 0;
    gdi::Hfont previous = gdi::selectFont(dc, font_);
    plat::Rect r{0, 0, 0, 0};
    // DT_CALCRECT only measures. Starting from an empty rectangle, bottom minus top is the height
    // of one line in this font.
    gdi::drawText(dc, u"TEST", 4, &r, gdi::DT_CALCRECT | gdi::DT_NOPREFIX);
    if (previous) gdi::selectFont(dc, previous);
    return r.bottom - r.top;
}

void Font::changed(Change change) {
    if (change == Change::kShape) recreate();
    if (change == Change::kTextColor && appliedTo_) gdi::setTextColor(appliedTo_, props_.textColor);
}

void Font::inheritFromSetting(const IFontSetting* setting) {
    if (!setting) return;
    inheritProperties(props_, *setting);
    recreate();
}

void Font::applyTo(gdi::Hdc dc) {
    appliedTo_ = dc;
    if (!dc) return;
    gdi::selectFont(dc, font_);
    gdi::setTextColor(dc, props_.textColor);
}

} // namespace s::gui::win
