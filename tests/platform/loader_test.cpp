/*
 * Tests the loader's two paths: names matching a built-in module (case ignored) resolve through
 * that module's export table, and any other name goes to the dynamic linker. Built-in exports can
 * be removed, restored or disabled at run time, and new built-in tables can be registered. Each
 * failure leaves a code in lastError, so several tests clear it first to show that the call itself
 * set it. The final test asks the built-in theme module for a system font and checks its face
 * against fontconfig's match for the desktop interface font.
 */
#include "platform/gdi/Gdi.h"
#include "platform/loader/Loader.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"
#include "platform/window/Window.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

using namespace plat::loader;

TEST(PlatformLoader, BuiltinNtdllResolvesTheRegistryServices) {
    ModuleHandle m = loadLibrary(u"NTDLL.DLL");  // names ignore case
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(isBuiltin(m));
    // A built-in export resolves to the very function in the registry module, so calling it calls
    // plat::registry::openKey directly.
    EXPECT_EQ(resolve(m, "NtOpenKey"), reinterpret_cast<void*>(&plat::registry::openKey));
    for (const char* name : {"NtCreateKey", "NtQueryValueKey", "NtRenameKey", "NtUnloadKey", "RtlInitUnicodeString",
                             "RtlFreeUnicodeString", "NtQueryInformationToken"})
        EXPECT_NE(resolve(m, name), nullptr) << name;
    // Clearing the error first shows that the failed lookup itself sets kErrorProcNotFound and
    // that the value is not left over from earlier.
    setLastError(0);
    EXPECT_EQ(resolve(m, "NtOpenKeyEx"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    EXPECT_TRUE(freeLibrary(m));
}

TEST(PlatformLoader, RemovedNameIsMissingUntilRestored) {
    ModuleHandle m = loadLibrary(u"ntdll.dll");
    // Removal reports true only when the name was present, so the second removal below returns
    // false; the handle m loaded before stays usable throughout.
    ASSERT_TRUE(removeBuiltinName("ntdll.dll", "NtFlushKey"));
    EXPECT_EQ(resolve(m, "NtFlushKey"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    EXPECT_FALSE(removeBuiltinName("ntdll.dll", "NtFlushKey"));
    ASSERT_TRUE(restoreBuiltinName("ntdll.dll", "NtFlushKey"));
    EXPECT_NE(resolve(m, "NtFlushKey"), nullptr);
    // Disabling the module makes new loads fail even while m is still held; it is enabled again
    // before freeing so later tests find it.
    setBuiltinDisabled("ntdll.dll", true);
    EXPECT_EQ(loadLibrary(u"ntdll.dll"), nullptr);
    EXPECT_EQ(lastError(), kErrorModNotFound);
    setBuiltinDisabled("ntdll.dll", false);
    freeLibrary(m);
}

TEST(PlatformLoader, RegisteredBuiltinModule) {
    static int answer = 42;
    // The table ends with a null entry; it is registered under mixed case and loaded with other
    // case through the narrow-string entry point.
    const BuiltinEntry entries[] = {{"Answer", &answer}, {nullptr, nullptr}};
    registerBuiltin("Test.dll", entries);
    ModuleHandle m = loadLibraryUtf8("test.DLL");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(resolve(m, "Answer"), &answer);
    freeLibrary(m);
}

TEST(PlatformLoader, SharedObjectsGoToTheDynamicLinker) {
    ModuleHandle m = loadLibrary(u"libm.so.6");
    ASSERT_NE(m, nullptr) << lastErrorText();
    EXPECT_FALSE(isBuiltin(m));
    // The pointer from the dynamic linker is untyped and must be cast to cos's real signature
    // before the call.
    auto cosine = reinterpret_cast<double (*)(double)>(resolve(m, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(resolve(m, "no_such_function_here"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    EXPECT_TRUE(freeLibrary(m));

    setLastError(0);
    EXPECT_EQ(loadLibrary(u"avcodec-54.dll"), nullptr);
    EXPECT_EQ(lastError(), kErrorModNotFound);
    EXPECT_FALSE(lastErrorText().empty());
    EXPECT_EQ(loadLibrary(nullptr), nullptr);
    EXPECT_FALSE(freeLibrary(nullptr));
}

TEST(PlatformLoader, LibrariesWithThreadLocalsStayOnceKeptAndOthersStillGo) {
    // Two libraries the test program does not link: one with thread-local storage, one without.
    auto loaded = [](const char* name) {
        // RTLD_NOLOAD only reports whether the library is already mapped, without loading it; the
        // handle it returns counts as a reference, so it is closed at once to leave counts
        // unchanged.
        void* handle = ::dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        if (handle) ::dlclose(handle);
        return handle != nullptr;
    };
    // Both libraries must start out unmapped, or the residency checks after freeing would prove
    // nothing.
    ASSERT_FALSE(loaded("libgomp.so.1"));
    ASSERT_FALSE(loaded("libogg.so.0"));
    ModuleHandle withLocals = loadLibraryUtf8("libgomp.so.1");
    ModuleHandle without = loadLibraryUtf8("libogg.so.0");
    ASSERT_NE(withLocals, nullptr) << lastErrorText();
    ASSERT_NE(without, nullptr) << lastErrorText();
    // After this call, freeing the thread-local library leaves it mapped, while the other one is
    // really unloaded.
    EXPECT_GE(keepLibrariesWithThreadLocals(), 1);
    EXPECT_TRUE(freeLibrary(withLocals));
    EXPECT_TRUE(freeLibrary(without));
    EXPECT_TRUE(loaded("libgomp.so.1"));
    EXPECT_FALSE(loaded("libogg.so.0"));
}

TEST(PlatformLoader, ThemeModuleAnswersWithTheDesktopInterfaceFont) {
    using OpenFn = void* (*)(plat::window::Hwnd, const char16_t*);
    using CloseFn = int32_t (*)(void*);
    using SysFontFn = int32_t (*)(void*, int32_t, plat::gdi::LogFont*);
    ModuleHandle lib = loadLibrary(u"uxtheme.DLL");
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(isBuiltin(lib));
    auto open = reinterpret_cast<OpenFn>(resolve(lib, "OpenThemeData"));
    auto close = reinterpret_cast<CloseFn>(resolve(lib, "CloseThemeData"));
    auto sysFont = reinterpret_cast<SysFontFn>(resolve(lib, "GetThemeSysFont"));
    ASSERT_TRUE(open && close && sysFont);
    void* theme = open(nullptr, u"WINDOW");
    ASSERT_NE(theme, nullptr);
    plat::gdi::LogFont lf;
    // Zero means success here: 801 is answered, while 800 and 807 are refused.
    ASSERT_EQ(sysFont(theme, 801, &lf), 0);
    // 9 points × 96 / 72 = 12 pixels, reported with a negative sign.
    EXPECT_EQ(lf.height, -12); // 9 points at 96 DPI
    EXPECT_NE(sysFont(theme, 800, &lf), 0);
    EXPECT_NE(sysFont(theme, 807, &lf), 0);

    // The face is fontconfig's choice for the desktop's interface font.
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Parsing "system-ui" and running both substitutions reproduces fontconfig's normal matching,
    // so FcFontMatch names the same family the theme module should report.
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("system-ui"));
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(config, p, &result);
    ASSERT_NE(m, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(m, FC_FAMILY, 0, &family), FcResultMatch);
    // faceName is a zero-terminated UTF-16 array; its length is counted up to the terminator
    // before it is converted to UTF-8.
    EXPECT_EQ(plat::text::toUtf8(lf.faceName, std::char_traits<char16_t>::length(lf.faceName)),
              std::string(reinterpret_cast<const char*>(family)));
    FcPatternDestroy(m);
    FcPatternDestroy(p);
    FcConfigDestroy(config);
    EXPECT_EQ(close(theme), 0);
    EXPECT_EQ(open(nullptr, u""), nullptr);
    EXPECT_TRUE(freeLibrary(lib));
    // The theme matches in the process's own font configuration, which lives as long as the
    // process; a program that wants everything given back before it ends (this one, under the
    // leak checker) lets fontconfig go.
    FcFini();
}
