#pragma once
// Loading libraries by file name and resolving their functions by name.
//
// Some names the class library loads are platform libraries that do not exist here. The
// loader answers them with built-in modules: tables of this layer's own functions, found by
// name like the exports of a real library ("ntdll.dll" holds the registry services). Module
// names compare without regard to ASCII case. Every other name goes to dlopen.
//
// Failures leave a last-error code for the caller to read, per thread, like the platform's:
// kErrorModNotFound for a library that cannot be loaded, kErrorProcNotFound for a missing name.
#include <cstdint>
#include <string>

namespace plat::loader {

struct ModuleObject;                 // opaque
using ModuleHandle = ModuleObject*;  // null: nothing loaded

constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorProcNotFound = 127;

struct BuiltinEntry {
    const char* name;
    void* function;
};

// Loads a library by file name: a built-in module when one has that name, else dlopen of the
// name (UTF-8 on disk). Each successful load must be matched by freeLibrary.
[[nodiscard]] ModuleHandle loadLibrary(const char16_t* fileName);
[[nodiscard]] ModuleHandle loadLibraryUtf8(const char* fileName);
// Gives up one load; the library is unloaded when nothing holds it any more.
bool freeLibrary(ModuleHandle module);
// The function or object exported under `name`, or null (last error kErrorProcNotFound).
[[nodiscard]] void* resolve(ModuleHandle module, const char* name);
// True when `module` is a built-in module.
bool isBuiltin(ModuleHandle module);

// Keeps every library loaded now that has thread-local storage loaded for the rest of the
// process, whatever frees it later; how many. Under the leak checker: it reads every thread's
// thread-local blocks when the process ends and faults on those of a library closed meanwhile.
int32_t keepLibrariesWithThreadLocals();

// The calling thread's last error, and the text dlerror gave for the last failed dlopen/dlsym.
uint32_t lastError();
void setLastError(uint32_t code);
std::string lastErrorText();

// Adds (or replaces) a built-in module. Entries are copied; the name array ends with a null name.
void registerBuiltin(const char* moduleName, const BuiltinEntry* entries);
// Removes one name from a built-in module so the failure path of a binder can be exercised;
// true when it was there. restoreBuiltinName puts it back.
[[nodiscard]] bool removeBuiltinName(const char* moduleName, const char* name);
[[nodiscard]] bool restoreBuiltinName(const char* moduleName, const char* name);
// Makes loading a built-in module fail (true) or work again (false), for tests.
void setBuiltinDisabled(const char* moduleName, bool disabled);

} // namespace plat::loader
