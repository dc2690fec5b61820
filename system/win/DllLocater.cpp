/*
 * Loads, frees and queries one platform library held in `module`; loading always drops any library
 * held before.
 */
#include "system/win/DllLocater.h"

namespace s::system::win {

bool DllLocater::load(const char16_t* fileName) {
    unload();
    if (!fileName) return false;
    module = plat::loader::loadLibrary(fileName);
    return module != nullptr;
}

void DllLocater::unload() {
    if (!module) return;
    plat::loader::freeLibrary(module);
    module = nullptr;
}

void* DllLocater::resolve(const char* name) const {
    if (!module) {
        // Without a library, records an invalid-handle error as the last error before returning
        // null.
        plat::loader::setLastError(plat::loader::kErrorInvalidHandle);
        return nullptr;
    }
    return plat::loader::resolve(module, name);
}

} // namespace s::system::win
