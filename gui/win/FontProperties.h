#pragma once
// What a font and a font setting share: the logical font, the colours, the text drawer's
// flags, the size and effect codes, and which properties were set explicitly. Both classes
// keep one of these and run the same size-code, point-size and inheritance rules on it.
#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace s::gui::win {

struct FontProperties {
    // The logical font's quality with and without ClearType.
    static constexpr uint8_t kClearTypeQuality = 5;
    static constexpr uint8_t kAntialiasedQuality = 3;

    plat::gdi::LogFont logFont;
    uint32_t textColor = 0;
    uint32_t backColor = 0;
    uint32_t effectColor = 0;
    bool wordWrap = false;
    bool endEllipsis = false;
    int32_t sizeCode = 0;
    int32_t effect = 0;
    // Explicitly set: face, the three colours, a size (height, width or points), a size
    // code, bold, italic, underline, strike-out, weight, quality.
    bool faceSet = false;
    bool textColorSet = false;
    bool backColorSet = false;
    bool effectColorSet = false;
    bool sizeSet = false;
    bool sizeCodeSet = false;
    bool boldSet = false;
    bool italicSet = false;
    bool underlineSet = false;
    bool strikeOutSet = false;
    bool weightSet = false;
    bool qualitySet = false;

    FontProperties() { reset(); }
    void reset();
    bool hasExplicitSettings() const;
    void setFace(const char16_t* face);
    // Stores the code and applies its weight; returns the point size it asks for, or 0 when
    // the code changes nothing further (an unknown code of 1000 or more).
    int32_t applySizeCode(int32_t code);
    // Height and width of a point font of the current face at 96 DPI.
    void applyPointSize(int32_t points);
};

// Takes every property of `source` that `target` did not set explicitly. `Source` is a
// font or a font setting (both answer the same getters).
template <class Source> void inheritProperties(FontProperties& target, const Source& source) {
    const plat::gdi::LogFont* lf = source.getLogFont();
    if (!lf) return;
    if (!target.faceSet) target.setFace(lf->faceName);
    if (!target.textColorSet) target.textColor = source.getTextColor();
    if (!target.backColorSet) target.backColor = source.getBackColor();
    if (!target.effectColorSet) target.effectColor = source.getEffectColor();
    if (!target.boldSet && !target.weightSet) target.logFont.weight = lf->weight;
    if (!target.sizeSet && !target.sizeCodeSet) {
        target.logFont.height = lf->height;
        target.logFont.width = lf->width;
    }
    if (!target.italicSet) target.logFont.italic = lf->italic;
    if (!target.underlineSet) target.logFont.underline = lf->underline;
    if (!target.strikeOutSet) target.logFont.strikeOut = lf->strikeOut;
    if (!target.qualitySet) target.logFont.quality = lf->quality;
}

} // namespace s::gui::win
