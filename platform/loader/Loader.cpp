/*
 * Answers library loads either from in-process built-in modules (name-to-function tables) or from
 * dlopen, behind one opaque handle type. A single lazily created state, guarded by one mutex,
 * holds the built-ins; ensureDefaults fills in the ntdll and uxtheme tables the first time any
 * load or test hook runs. Built-in loads share one reference-counted object per module, while each
 * dlopen load gets its own object. resolve and freeLibrary read the handle's builtinName to choose
 * between the table path and the dl path. Failures record a per-thread error code and text for
 * lastError and lastErrorText.
 */
#include "platform/loader/Loader.h"

#include "platform/loader/UxTheme.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace plat::loader {

// A non-empty builtinName marks a built-in handle, and then dl stays null. A dlopen handle keeps
// refs at 1 and is deleted on its first freeLibrary.
struct ModuleObject {
    std::string builtinName;  // lower-case name of a built-in module, empty for dlopen
    void* dl = nullptr;
    int refs = 0;
};

namespace {

struct BuiltinModule {
    std::map<std::string, void*> entries;
    // Entries moved here by removeBuiltinName so that restoreBuiltinName can return them
    // unchanged. registerBuiltin clears this map.
    std::map<std::string, void*> removed;  // taken out by a test, kept to be restored
    bool disabled = false;
    // Created by the first load and cleared when refs reach zero, so two loads return the same
    // pointer with refs 2.
    ModuleObject* object = nullptr;  // one shared object while loaded
};

struct LoaderState {
    std::mutex mutex;
    std::map<std::string, BuiltinModule> builtins;  // by lower-case name
    // Set before the defaults are written, so ensureDefaults fills the tables at most once per
    // process.
    bool defaultsRegistered = false;
};

// Per thread, so one thread's failure never overwrites the error another thread is about to read.
thread_local uint32_t tlsLastError = kErrorSuccess;
thread_local std::string tlsLastErrorText;

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Casts a function pointer to void* so it can be stored in the entry tables, which only hold
// untyped pointers.
template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

// The registry services of "ntdll.dll", by their native names. Services that have no meaning
// over our store are present (binders require every name) and answer "not implemented".
void registerNtdll(LoaderState& st) {
    namespace r = plat::registry;
    // operator[] creates the module when it is missing, and the assignment below replaces any
    // entries it already had.
    BuiltinModule& m = st.builtins["ntdll.dll"];
    m.entries = {
        {"NtOpenThread", fn(&r::unsupportedService)},
        {"NtCreateKey", fn(&r::createKey)},
        {"NtOpenKey", fn(&r::openKey)},
        {"NtFlushKey", fn(&r::flushKey)},
        {"NtDeleteKey", fn(&r::deleteKey)},
        {"NtQueryKey", fn(&r::queryKey)},
        {"NtEnumerateKey", fn(&r::enumerateKey)},
        {"NtClose", fn(&r::close)},
        {"NtSetValueKey", fn(&r::setValueKey)},
        {"NtSetInformationKey", fn(&r::setInformationKey)},
        {"NtQueryValueKey", fn(&r::queryValueKey)},
        {"NtEnumerateValueKey", fn(&r::enumerateValueKey)},
        {"NtDeleteValueKey", fn(&r::deleteValueKey)},
        {"NtRenameKey", fn(&r::renameKey)},
        {"NtQueryMultipleValueKey", fn(&r::unsupportedService)},
        {"NtNotifyChangeKey", fn(&r::unsupportedService)},
        {"NtCreateFile", fn(&r::unsupportedService)},
        {"NtOpenProcessToken", fn(&r::openProcessToken)},
        {"NtAdjustPrivilegesToken", fn(&r::adjustPrivilegesToken)},
        {"NtQueryInformationToken", fn(&r::queryInformationToken)},
        {"RtlAllocateHeap", fn(&r::allocateHeap)},
        {"RtlFreeHeap", fn(&r::freeHeap)},
        {"NtRestoreKey", fn(&r::unsupportedService)},
        {"NtSaveKey", fn(&r::unsupportedService)},
        {"NtLoadKey", fn(&r::unsupportedService)},
        {"NtLoadKey2", fn(&r::unsupportedService)},
        {"NtReplaceKey", fn(&r::unsupportedService)},
        {"NtUnloadKey", fn(&r::unsupportedService)},
        {"RtlInitString", fn(&r::initString)},
        {"RtlInitAnsiString", fn(&r::initAnsiString)},
        {"RtlInitUnicodeString", fn(&r::initUnicodeString)},
        {"RtlAnsiStringToUnicodeString", fn(&r::ansiStringToUnicodeString)},
        {"RtlUnicodeStringToAnsiString", fn(&r::unicodeStringToAnsiString)},
        {"RtlFreeAnsiString", fn(&r::freeAnsiString)},
        {"RtlFreeUnicodeString", fn(&r::freeUnicodeString)},
    };
}

LoaderState& state() {
    static LoaderState& s = *new LoaderState;  // outlives every static that unloads at exit
    return s;
}

// Called with the mutex held.
void ensureDefaults(LoaderState& st) {
    if (st.defaultsRegistered) return;
    st.defaultsRegistered = true;
    registerNtdll(st);
    BuiltinModule& theme = st.builtins["uxtheme.dll"];
    // The uxtheme table ends at the entry with a null name. Names are copied into the map one by
    // one.
    for (const BuiltinEntry* e = uxtheme::entries(); e->name; ++e) theme.entries[e->name] = e->function;
}

} // namespace

ModuleHandle loadLibrary(const char16_t* fileName) {
    if (!fileName) {
        tlsLastError = kErrorModNotFound;
        return nullptr;
    }
    // The length comes from char_traits, so the name must be null-terminated. The UTF-8 form then
    // takes the same path as loadLibraryUtf8.
    std::string name = plat::text::toUtf8(fileName, std::char_traits<char16_t>::length(fileName));
    return loadLibraryUtf8(name.c_str());
}

ModuleHandle loadLibraryUtf8(const char* fileName) {
    if (!fileName || !fileName[0]) {
        tlsLastError = kErrorModNotFound;
        tlsLastErrorText = "empty library name";
        return nullptr;
    }
    LoaderState& st = state();
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        ensureDefaults(st);
        // Only the module name is lowered, so "NTDLL.DLL" finds "ntdll.dll", but names passed to
        // resolve still match case-sensitively.
        auto it = st.builtins.find(lowerAscii(fileName));
        if (it != st.builtins.end()) {
            BuiltinModule& m = it->second;
            if (m.disabled) {
                tlsLastError = kErrorModNotFound;
                tlsLastErrorText = std::string(fileName) + ": not available";
                return nullptr;
            }
            // For the first load, builtinName is copied from the map key (lower-case) rather than
            // from the caller's spelling.
            if (!m.object) {
                m.object = new ModuleObject;
                m.object->builtinName = it->first;
            }
            ++m.object->refs;
            return m.object;
        }
    }
    // Runs outside the lock, so a slow dlopen never blocks built-in lookups. A name with no
    // built-in module always ends up here.
    void* dl = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* err = dlerror();
        tlsLastError = kErrorModNotFound;
        tlsLastErrorText = err ? err : "cannot load";
        return nullptr;
    }
    auto* object = new ModuleObject;
    object->dl = dl;
    object->refs = 1;
    return object;
}

bool freeLibrary(ModuleHandle module) {
    if (!module) {
        tlsLastError = kErrorInvalidHandle;
        return false;
    }
    if (!module->builtinName.empty()) {
        LoaderState& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        // Decrements under the mutex. With refs at 2, the first free leaves the object alive and
        // the second deletes it.
        if (--module->refs <= 0) {
            auto it = st.builtins.find(module->builtinName);
            // Clears the module's pointer only if it still points at this object, so a later load
            // creates a fresh one instead of reusing freed memory.
            if (it != st.builtins.end() && it->second.object == module) it->second.object = nullptr;
            delete module;
        }
        return true;
    }
    // Each dlopen object stands for one load; dlclose keeps the library while others hold it.
    int rc = dlclose(module->dl);
    delete module;
    return rc == 0;
}

void* resolve(ModuleHandle module, const char* name) {
    if (!module || !name) {
        // A null module counts as a bad handle. A valid module with a null name counts as a
        // missing name.
        tlsLastError = module ? kErrorProcNotFound : kErrorInvalidHandle;
        return nullptr;
    }
    if (!module->builtinName.empty()) {
        LoaderState& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        auto m = st.builtins.find(module->builtinName);
        if (m != st.builtins.end()) {
            // Answers from the module's current table, so names taken out by removeBuiltinName
            // fail here until they are restored. A disabled module still resolves through handles
            // that are already open.
            auto e = m->second.entries.find(name);
            if (e != m->second.entries.end()) return e->second;
        }
        tlsLastError = kErrorProcNotFound;
        tlsLastErrorText = std::string(name) + ": not found in " + module->builtinName;
        return nullptr;
    }
    // Clears any pending error so that the dlerror read after a null result describes this dlsym
    // and not an earlier call.
    dlerror();
    void* p = dlsym(module->dl, name);
    if (!p) {
        const char* err = dlerror();
        tlsLastError = kErrorProcNotFound;
        tlsLastErrorText = err ? err : std::string(name) + ": not found";
    }
    return p;
}

bool isBuiltin(ModuleHandle module) { return module && !module->builtinName.empty(); }

uint32_t lastError() { return tlsLastError; }
void setLastError(uint32_t code) { tlsLastError = code; }
std::string lastErrorText() { return tlsLastErrorText; }

// Runs ensureDefaults first, so a table registered under "ntdll.dll" or "uxtheme.dll" is not later
// overwritten by the defaults.
void registerBuiltin(const char* moduleName, const BuiltinEntry* entries) {
    if (!moduleName) return;
    LoaderState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    ensureDefaults(st);
    // Replaces only the entries. The disabled flag and any loaded object stay as they were.
    BuiltinModule& m = st.builtins[lowerAscii(moduleName)];
    m.entries.clear();
    m.removed.clear();
    // A null entries pointer leaves the module registered but empty, so every resolve on it fails.
    for (const BuiltinEntry* e = entries; e && e->name; ++e) m.entries[e->name] = e->function;
}

bool removeBuiltinName(const char* moduleName, const char* name) {
    LoaderState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    ensureDefaults(st);
    auto m = st.builtins.find(lowerAscii(moduleName ? moduleName : ""));
    if (m == st.builtins.end() || !name) return false;
    auto e = m->second.entries.find(name);
    if (e == m->second.entries.end()) return false;
    // Removing the same name a second time finds nothing in entries and returns false.
    m->second.removed[e->first] = e->second;
    m->second.entries.erase(e);
    return true;
}

// Does not run ensureDefaults. Before any load, no module exists yet, so this returns false.
bool restoreBuiltinName(const char* moduleName, const char* name) {
    LoaderState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    auto m = st.builtins.find(lowerAscii(moduleName ? moduleName : ""));
    if (m == st.builtins.end() || !name) return false;
    auto e = m->second.removed.find(name);
    if (e == m->second.removed.end()) return false;
    m->second.entries[e->first] = e->second;
    m->second.removed.erase(e);
    return true;
}

// An unknown module name is ignored silently. The flag affects only later loads, not handles
// already returned.
void setBuiltinDisabled(const char* moduleName, bool disabled) {
    LoaderState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    ensureDefaults(st);
    auto m = st.builtins.find(lowerAscii(moduleName ? moduleName : ""));
    if (m != st.builtins.end()) m->second.disabled = disabled;
}

// Returns the count of libraries that RTLD_NOLOAD found already loaded and that are now pinned by
// RTLD_NODELETE.
int32_t keepLibrariesWithThreadLocals() {
    // Named first, opened after: the walk holds the loader's lock.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            if (!info->dlpi_name || !info->dlpi_name[0]) return 0; // the program itself
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_TLS) {
                    // A library is recorded once, at its first PT_TLS header, and the break skips
                    // its remaining headers.
                    static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
                    break;
                }
            return 0;
        },
        &names);
    int32_t kept = 0;
    for (const std::string& name : names)
        if (dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ++kept; // never closed
    return kept;
}

} // namespace plat::loader
