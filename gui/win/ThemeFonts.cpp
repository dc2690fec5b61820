/*
 * Reads the theme's system fonts through functions resolved at run time from the theme library.
 * shared() builds one instance on first need by calling read(), and defaultFace() takes the
 * caption face from it, else the dialog face.
 */
#include "gui/win/ThemeFonts.h"

#include "platform/loader/Loader.h"
#include "platform/process/Process.h"
#include "platform/window/Window.h"

namespace s::gui::win {

namespace {

using OpenThemeDataFn = void* (*)(plat::window::Hwnd, const char16_t*);
using CloseThemeDataFn = int32_t (*)(void*);
using GetThemeSysFontFn = int32_t (*)(void*, int32_t, plat::gdi::LogFont*);

} // namespace

bool ThemeFonts::read(uint32_t systemMajor) {
    available_ = false;
    if (systemMajor < 6) return false;
    plat::loader::ModuleHandle lib = plat::loader::loadLibrary(u"UxTheme.dll");
    if (!lib) return false;
    auto open = reinterpret_cast<OpenThemeDataFn>(plat::loader::resolve(lib, "OpenThemeData"));
    auto close = reinterpret_cast<CloseThemeDataFn>(plat::loader::resolve(lib, "CloseThemeData"));
    auto sysFont = reinterpret_cast<GetThemeSysFontFn>(plat::loader::resolve(lib, "GetThemeSysFont"));
    if (open && close && sysFont) {
        if (void* theme = open(nullptr, u"WINDOW")) {
            bool all = true;
            for (int32_t i = 0; i < kCount; ++i)
                all = sysFont(theme, kFirstId + i, &fonts_[i]) == 0 && all;
            available_ = all;
            close(theme);
        }
    }
    // Unloaded on every path after a successful load; fonts_ holds its own copies of the fonts.
    plat::loader::freeLibrary(lib);
    return available_;
}

const ThemeFonts& ThemeFonts::shared() {
    // A function-local static: it is initialised once, even when several threads ask first.
    static const ThemeFonts fonts = [] {
        ThemeFonts f;
        f.read(plat::process::systemVersion().major);
        return f;
    }();
    return fonts;
}

const char16_t* ThemeFonts::defaultFace() {
    const ThemeFonts& f = shared();
    // An empty caption face name also falls back.
    if (f.available() && f.font(0).faceName[0]) return f.font(0).faceName;
    return plat::gdi::kDialogFace;
}

} // namespace s::gui::win
