/*
 * Sets the alpha of the host's native window from a percentage, through a layered-window function
 * resolved by name from a library that all Opacity objects share behind one mutex. set stores the
 * wanted percentage and the top-most limit, and target derives what the window should show now.
 * apply pushes a value only when it differs from current_, which records what was last applied.
 * The layered extended style is added when leaving 100 and taken off again on reaching 100.
 */
#include "gui/win/Opacity.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/loader/Loader.h"

namespace s::gui::win {

namespace {

using SetLayered = bool (*)(plat::window::Hwnd, plat::ColorRef, uint8_t, uint32_t);

// Process-wide state guarded by its mutex. function stays null while no module is loaded, and also
// when the name does not resolve.
struct Binding {
    std::mutex mutex;
    plat::loader::ModuleHandle module = nullptr;
    SetLayered function = nullptr;
};

Binding& binding() {
    static Binding b;
    return b;
}

// The layered-window function, or null. A library that cannot be loaded is tried again on
// the next call (a later call may succeed); `error` gets the loader's error then.
SetLayered layeredFunction(bool& loadFailed, uint32_t& error) {
    Binding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    loadFailed = false;
    if (!b.module) {
        b.module = plat::loader::loadLibrary(u"user32.dll");
        if (!b.module) {
            loadFailed = true;
            error = plat::loader::lastError();
            return nullptr;
        }
        // Resolved only right after a successful load, so a module that loads but lacks the
        // function keeps returning null without a retry.
        b.function =
            reinterpret_cast<SetLayered>(plat::loader::resolve(b.module, "SetLayeredWindowAttributes"));
    }
    return b.function;
}

} // namespace

int32_t Opacity::target() const {
    return (host_.extrasTopMost() || !onlyOnTop_) ? percent_ : 100;
}

void Opacity::set(int32_t percent, bool onlyWhileOnTop) {
    percent_ = percent;
    onlyOnTop_ = onlyWhileOnTop;
    apply(target());
}

void Opacity::restore() {
    // Only raises opacity: a faded window below target is brought up, while one above target is
    // left as it is.
    if (current_ < target()) apply(target());
}

void Opacity::apply(int32_t percent) {
    namespace w = plat::window;
    // reset sets current_ to 100, so a new window, which starts opaque, gets no call for 100.
    if (percent == current_) return;
    w::Hwnd hwnd = host_.extrasWindow();
    if (!hwnd) return;
    bool loadFailed = false;
    uint32_t error = 0;
    SetLayered function = layeredFunction(loadFailed, error);
    if (loadFailed) {
        std::u16string text = u"Failed to Load user32Dll.dll!!\nError Code - ";
        for (char c : std::to_string(error))
            text += char16_t(c);
        host_.extrasInform(text.c_str());
        return;
    }
    if (!function) return;
    intptr_t ex = w::getWindowLong(hwnd, plat::GWL_EXSTYLE);
    // The style is added only when coming from fully opaque, the state in which it was last
    // removed.
    if (current_ == 100 && !(ex & plat::WS_EX_LAYERED))
        w::setWindowLong(hwnd, plat::GWL_EXSTYLE, ex | plat::WS_EX_LAYERED);
    // Example: 50 gives 50*255/100 = 127. Results outside 0..255 are clamped.
    int32_t alpha = std::clamp(percent * 255 / 100, 0, 255);
    function(hwnd, 0, uint8_t(alpha), plat::LWA_ALPHA);
    // At 100 the layered style is dropped again.
    if (percent == 100)
        w::setWindowLong(hwnd, plat::GWL_EXSTYLE,
                         w::getWindowLong(hwnd, plat::GWL_EXSTYLE) & ~intptr_t(plat::WS_EX_LAYERED));
    current_ = percent;
}

void Opacity::releaseLibrary() {
    Binding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (b.module) plat::loader::freeLibrary(b.module);
    b.module = nullptr;
    b.function = nullptr;
}

void Opacity::reset() {
    current_ = 100;
}

} // namespace s::gui::win
