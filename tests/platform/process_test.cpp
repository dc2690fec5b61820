#include "platform/process/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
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
    for (const Case& c : cases)
        EXPECT_EQ(languageFrom(c.all, c.messages, c.lang), c.expected);
}

TEST(PlatformProcess, SystemVersionFromTheKernel) {
    const SystemVersion& v = systemVersion();
    EXPECT_EQ(v.name, "Linux");
    EXPECT_GE(v.major, 3u);
    EXPECT_FALSE(v.release.empty());
}

namespace {

// Sets or clears environment variables for one scope and puts back what was there.
class ScopedEnv {
  public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* was = std::getenv(name);
            saved_[name] = was ? std::optional<std::string>(was) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

std::string accountHome() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

} // namespace

TEST(PlatformProcess, ConfigHomeFollowsTheEnvironment) {
    ASSERT_FALSE(accountHome().empty());
    const std::string fromAccount = accountHome() + "/.config";
    struct Case {
        const char *xdg, *home;
        std::string expected;
    } cases[] = {
        {"/tmp/somewhere", "/home/x", "/tmp/somewhere"},
        {"relative", "/home/x", "/home/x/.config"}, // not absolute: ignored, as the standard says
        {nullptr, "/home/x", "/home/x/.config"},
        // Without a usable HOME the account's home is used, never a folder every user can write.
        {nullptr, nullptr, fromAccount},
        {nullptr, "", fromAccount},
        {"", "relative/home", fromAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(configHome(), c.expected);
    }
    EXPECT_EQ(userId(), static_cast<uint32_t>(getuid()));
}
