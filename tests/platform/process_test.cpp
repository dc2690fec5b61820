#include "platform/process/Process.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

using namespace plat::process;

TEST(PlatformProcess, ProgramPathIsThisTestProgram) {
    std::string path = programPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(path.find("platform_process_test"), std::string::npos);
    EXPECT_EQ(programFolder() + "/platform_process_test", path);
    bool found = false;
    for (const ProcessEntry& e : listProcesses())
        if (e.pid == processId()) found = e.path == path;
    EXPECT_TRUE(found);
}

TEST(PlatformProcess, LanguageComesFromTheFirstSetVariable) {
    struct Case {
        const char *all, *messages, *lang, *expected;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {"", "fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR"},
        {"pt_BR.utf8@euro", "fr_FR", "de_DE", "pt_BR"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, "ja", nullptr, "ja"},
    };
    for (const Case& c : cases) EXPECT_EQ(languageFrom(c.all, c.messages, c.lang), c.expected);
}

TEST(PlatformProcess, KernelVersionFromTheKernel) {
    const KernelVersion& v = kernelVersion();
    EXPECT_EQ(v.name, "Linux");
    EXPECT_GE(v.major, 3u);
    EXPECT_FALSE(v.release.empty());
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(v.release, u.release);
}

// Version checks see one fixed system version whatever the kernel is: 10.0 of the NT family,
// a native process.
TEST(PlatformProcess, SystemVersionIsTheFixedOneTheChecksExpect) {
    const SystemVersion& v = systemVersion();
    EXPECT_EQ(v.major, 10u);
    EXPECT_EQ(v.minor, 0u);
    EXPECT_TRUE(v.ntFamily);
    EXPECT_FALSE(v.emulated32);
}

TEST(PlatformProcess, ConfigHomeFollowsTheEnvironment) {
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(configHome(), "/tmp/somewhere");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the standard says
    setenv("HOME", "/home/x", 1);
    EXPECT_EQ(configHome(), "/home/x/.config");
    EXPECT_EQ(userId(), static_cast<uint32_t>(getuid()));
}
