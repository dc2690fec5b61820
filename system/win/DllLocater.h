#pragma once
// Owns one loaded library. The binders read `module` and resolve names through the platform
// loader; the library is released when the locater is reset, goes back to its pool or dies.
#include "core/thread/Pool.h"
#include "platform/loader/Loader.h"

namespace s::system::win {

class DllLocater : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(DllLocater, u"s_system_win_DllLocater")

public:
    DllLocater() = default;
    // Loads the library by its bare file name (see load).
    explicit DllLocater(const char16_t* fileName) { load(fileName); }
    ~DllLocater() override { unload(); }
    DllLocater(const DllLocater&) = delete;
    DllLocater& operator=(const DllLocater&) = delete;

    // Unloads any library held, then, when the name is not null, loads that library by file
    // name. `module` stays null on failure; the loader's last error tells why.
    bool load(const char16_t* fileName);
    // Releases the library, if any.
    void unload();
    // A resolved name of the library, or null.
    void* resolve(const char* name) const;

    void reset() override { unload(); }

    plat::loader::ModuleHandle module = nullptr;
};

} // namespace s::system::win
