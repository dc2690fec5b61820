/*
 * Fills and edits the shared font properties. reset() builds the default logical font around the
 * theme's caption face, and setFace() copies a bounded face name. A size code or a point size
 * becomes the logical font's weight, height and width.
 */
#include "gui/win/FontProperties.h"

#include <cstdlib>

#include "gui/win/ThemeFonts.h"
#include "platform/gdi/Types.h"

namespace s::gui::win {

namespace gdi = plat::gdi;

namespace {

constexpr uint8_t kDefaultCharSet = 1;
constexpr uint8_t kOutPrecision = 1;
constexpr uint8_t kClipPrecision = 2;
constexpr uint8_t kVariablePitchSwiss = 2;
constexpr int32_t kDefaultHeight = -13;

} // namespace

void FontProperties::reset() {
    const ThemeFonts& theme = ThemeFonts::shared();
    // The theme's caption font gives the face; every other field takes the toolkit's own value.
    logFont = theme.available() ? theme.font(0) : gdi::LogFont{};
    // Without a theme, the value-initialised LogFont gets the dialog face.
    if (!theme.available()) setFace(gdi::kDialogFace);
    logFont.height = kDefaultHeight;
    logFont.width = 0;
    logFont.escapement = 0;
    logFont.orientation = 0;
    logFont.weight = gdi::FW_NORMAL;
    logFont.italic = 0;
    logFont.underline = 0;
    logFont.strikeOut = 0;
    logFont.charSet = kDefaultCharSet;
    logFont.outPrecision = kOutPrecision;
    logFont.clipPrecision = kClipPrecision;
    logFont.quality = kClearTypeQuality;
    logFont.pitchAndFamily = kVariablePitchSwiss;
    textColor = 0;
    backColor = effectColor = plat::rgb(238, 238, 238);
    wordWrap = endEllipsis = false;
    sizeCode = 0;
    effect = 0;
    // Every explicit mark is cleared, so a later inheritance may overwrite every property again.
    faceSet = textColorSet = backColorSet = effectColorSet = false;
    sizeSet = sizeCodeSet = boldSet = italicSet = underlineSet = strikeOutSet = false;
    weightSet = qualitySet = false;
}

bool FontProperties::hasExplicitSettings() const {
    return faceSet || textColorSet || backColorSet || effectColorSet || sizeSet || sizeCodeSet || boldSet ||
           italicSet || underlineSet || strikeOutSet || weightSet || qualitySet;
}

void FontProperties::setFace(const char16_t* face) {
    // At most kFaceNameSize - 1 characters are copied and the rest is zero-filled, so the name
    // always ends in a zero. A null face gives an empty name.
    int32_t n = 0;
    if (face)
        for (; n < gdi::kFaceNameSize - 1 && face[n]; ++n)
            logFont.faceName[n] = face[n];
    for (int32_t i = n; i < gdi::kFaceNameSize; ++i)
        logFont.faceName[i] = 0;
}

int32_t FontProperties::applySizeCode(int32_t code) {
    sizeCode = code;
    int32_t magnitude = std::abs(code);
    int32_t weight = gdi::FW_NORMAL;
    int32_t points = 0;
    // For example, code 2 gives 12 points at normal weight, and -3 gives 7. Code 104 gives 104 %
    // 100 + 14 = 18 points, bold, while -104 gives -4 + 14 = 10, bold. Only 100001 gives 8 points;
    // any other code of magnitude 1000 or more returns 0 and leaves the weight alone.
    if (magnitude < 100) {
        points = code + 10;
    } else if (magnitude < 1000) {
        weight = gdi::FW_BOLD;
        points = code % 100 + 14;
    } else if (code == 100001) {
        points = 8;
    } else {
        return 0;
    }
    // An explicit weight or bold setting wins over the code's weight.
    if (!weightSet && !boldSet) logFont.weight = weight;
    return points;
}

void FontProperties::applyPointSize(int32_t points) {
    // The point size is passed in tenths of a point, and only the probe's height and width are
    // kept.
    gdi::Hfont probe = gdi::createPointFont(points * 10, logFont.faceName);
    gdi::LogFont measured;
    // If the probe cannot be made or read, height and width stay as they were.
    if (probe && gdi::getLogFont(probe, &measured)) {
        logFont.height = measured.height;
        logFont.width = measured.width;
    }
    gdi::deleteFont(probe);
}

} // namespace s::gui::win
