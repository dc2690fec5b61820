#pragma once
// The built-in "UxTheme.dll" module: the visual-style theme's system fonts.
//
// The desktop has no visual-style theme; its interface font is what fontconfig matches for
// the "system-ui" family. Opening theme data reads that match once per open; every theme
// system font is that face at the standard interface size of 9 points (96 DPI), in the
// match's weight. Opening fails (null) when fontconfig matches nothing or the family name
// does not fit a logical font's face name, so callers fall back to their own default.
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Types.h"
#include "platform/loader/Loader.h"

namespace plat::loader::uxtheme {

struct ThemeObject;
using Htheme = ThemeObject*;

constexpr int32_t kSOk = 0;
constexpr int32_t kEInvalidArg = int32_t(0x80070057u);

// Theme system font identifiers.
constexpr int32_t TMT_CAPTIONFONT = 801;
constexpr int32_t TMT_SMALLCAPTIONFONT = 802;
constexpr int32_t TMT_MENUFONT = 803;
constexpr int32_t TMT_STATUSFONT = 804;
constexpr int32_t TMT_MSGBOXFONT = 805;
constexpr int32_t TMT_ICONTITLEFONT = 806;

Htheme openThemeData(window::Hwnd hwnd, const char16_t* classList);
int32_t closeThemeData(Htheme theme);
int32_t getThemeSysFont(Htheme theme, int32_t fontId, gdi::LogFont* out);

// Reads fontconfig's configuration and font list now. Fontconfig reads them once per process,
// on first use; a thread that calls this at start takes that wait off the window's first text
// and off openThemeData(). Safe to call from any thread, at the same time as other font use.
void prepareFonts();

// The module's exports, ending with a null name.
const BuiltinEntry* entries();

} // namespace plat::loader::uxtheme
