#include "platform/loader/UxTheme.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/Text.h"

namespace plat::loader::uxtheme {

struct ThemeObject {
    gdi::LogFont font;
};

namespace {

// The interface font size of the desktop the toolkit was drawn for: 9 points at 96 DPI.
constexpr double kStandardPoints = 9.0;
constexpr int32_t kUtf8CodePage = 65001;

bool matchInterfaceFont(gdi::LogFont* out) {
    // The process's own configuration, which the text drawing uses too: loading a private one
    // would read every configuration file and font folder a second time.
    FcConfig* config = FcConfigReference(nullptr);
    if (!config) return false;
    bool ok = false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("system-ui"));
    if (pattern) {
        FcPatternAddDouble(pattern, FC_SIZE, kStandardPoints);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* family = nullptr;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
            const char* utf8 = reinterpret_cast<const char*>(family);
            char16_t face[gdi::kFaceNameSize] = {};
            int32_t n =
                text::toWide(kUtf8CodePage, utf8, int32_t(std::strlen(utf8)), face, gdi::kFaceNameSize);
            // A cut family name would name another face (or none): refuse it instead.
            if (n > 0 && n < gdi::kFaceNameSize) {
                *out = gdi::LogFont{};
                out->height = -int32_t(std::lround(kStandardPoints * 96.0 / 72.0));
                int weight = FC_WEIGHT_REGULAR;
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                out->weight = FcWeightToOpenType(weight);
                if (out->weight <= 0) out->weight = gdi::FW_NORMAL;
                out->quality = 5;
                std::copy(face, face + n, out->faceName);
                ok = true;
            }
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return ok;
}

template <class F> void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

void prepareFonts() { (void)FcInit(); } // a failed read is read again, and said, at first use

Htheme openThemeData(window::Hwnd, const char16_t* classList) {
    if (!classList || !classList[0]) return nullptr;
    auto* theme = new ThemeObject;
    if (!matchInterfaceFont(&theme->font)) {
        delete theme;
        return nullptr;
    }
    return theme;
}

int32_t closeThemeData(Htheme theme) {
    delete theme;
    return kSOk;
}

int32_t getThemeSysFont(Htheme theme, int32_t fontId, gdi::LogFont* out) {
    if (!out || fontId < TMT_CAPTIONFONT || fontId > TMT_ICONTITLEFONT) return kEInvalidArg;
    if (!theme) return kEInvalidArg;
    *out = theme->font;
    return kSOk;
}

const BuiltinEntry* entries() {
    static const BuiltinEntry table[] = {
        {"OpenThemeData", fn(&openThemeData)},
        {"CloseThemeData", fn(&closeThemeData)},
        {"GetThemeSysFont", fn(&getThemeSysFont)},
        {nullptr, nullptr},
    };
    return table;
}

} // namespace plat::loader::uxtheme
