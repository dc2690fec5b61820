#include "platform/loader/Loader.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

using namespace plat::loader;

TEST(PlatformLoader, BuiltinNtdllResolvesTheRegistryServices) {
    ModuleHandle m = loadLibrary(u"NTDLL.DLL");  // names ignore case
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(isBuiltin(m));
    EXPECT_EQ(resolve(m, "NtOpenKey"), reinterpret_cast<void*>(&plat::registry::openKey));
    for (const char* name : {"NtCreateKey", "NtQueryValueKey", "NtRenameKey", "NtUnloadKey", "RtlInitUnicodeString",
                             "RtlFreeUnicodeString", "NtQueryInformationToken"})
        EXPECT_NE(resolve(m, name), nullptr) << name;
    setLastError(0);
    EXPECT_EQ(resolve(m, "NtOpenKeyEx"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    EXPECT_TRUE(freeLibrary(m));
}

TEST(PlatformLoader, RemovedNameIsMissingUntilRestored) {
    ModuleHandle m = loadLibrary(u"ntdll.dll");
    ASSERT_TRUE(removeBuiltinName("ntdll.dll", "NtFlushKey"));
    EXPECT_EQ(resolve(m, "NtFlushKey"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    EXPECT_FALSE(removeBuiltinName("ntdll.dll", "NtFlushKey"));
    ASSERT_TRUE(restoreBuiltinName("ntdll.dll", "NtFlushKey"));
    EXPECT_NE(resolve(m, "NtFlushKey"), nullptr);
    setBuiltinDisabled("ntdll.dll", true);
    EXPECT_EQ(loadLibrary(u"ntdll.dll"), nullptr);
    EXPECT_EQ(lastError(), kErrorModNotFound);
    setBuiltinDisabled("ntdll.dll", false);
    freeLibrary(m);
}

TEST(PlatformLoader, RegisteredBuiltinModule) {
    static int answer = 42;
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
