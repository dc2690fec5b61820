// The built-in "user32.dll" of the loader: the window functions that callers look up by
// name rather than call directly.
#include "platform/loader/Loader.h"
#include "platform/window/Internal.h"

namespace plat::window::detail {

void registerUser32Module() {
    // SetLayeredWindowAttributes(hwnd, key, alpha, flags) -> bool, as setLayeredWindowAttributes.
    static const loader::BuiltinEntry entries[] = {
        {"SetLayeredWindowAttributes", reinterpret_cast<void*>(&setLayeredWindowAttributes)},
        {nullptr, nullptr},
    };
    loader::registerBuiltin("user32.dll", entries);
}

} // namespace plat::window::detail
