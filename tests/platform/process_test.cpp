#include "platform/process/Process.h"
#include "platform/process/SessionEnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <thread>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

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

namespace {

// A stand-in for the desktop's handler: records its arguments, where its output goes and
// whether it inherited a descriptor of ours, then renames the record into place.
class OpenAddress : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kn-open-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        log = root + "/log";
        bin = root + "/bin";
        ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
        // A descriptor without close-on-exec, as a careless library might leave one.
        inherited = open("/dev/null", O_RDONLY);
        ASSERT_GE(inherited, 3);
        // Where its output goes is read before the record itself takes the output.
        std::string script = "#!/bin/sh\nout=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
                             "{ echo \"argc=$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                             "  echo \"stdout=$out\"; echo \"stderr=$err\"\n"
                             "  if [ -e /proc/$$/fd/" +
                             std::to_string(inherited) + " ]; then echo leaked; fi\n} > '" + log +
                             ".tmp'\nmv '" + log + ".tmp' '" + log + "'\n";
        std::string path = bin + "/xdg-open";
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(script.c_str(), f);
        fclose(f);
        ASSERT_EQ(chmod(path.c_str(), 0700), 0);
        const char* p = getenv("PATH");
        oldPath = p ? p : "/usr/bin:/bin";
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        close(inherited);
        ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    }
    // The handler's record, waited for (5 s at most); empty when it never ran.
    std::string record() {
        for (int i = 0; i < 500; ++i) {
            if (FILE* f = fopen(log.c_str(), "r")) {
                std::string text;
                char buffer[512];
                size_t n;
                while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
                    text.append(buffer, n);
                fclose(f);
                unlink(log.c_str());
                return text;
            }
            usleep(10000);
        }
        return std::string();
    }
    std::string root, log, bin, oldPath;
    int inherited = -1;
};

TEST_F(OpenAddress, WebAndMailAddressesAndExistingPathsGoToTheHandlerAsOneArgument) {
    std::string file = root + "/clip one.mkv";
    fclose(fopen(file.c_str(), "w"));
    std::string sneaky = "https://example.org/a?b=1&c=$(touch " + root + "/pwned);d=`id`|x";
    struct Case {
        std::string address;
        std::string argument;
    } cases[] = {
        {"https://example.org/page", "https://example.org/page"},
        {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
        {"mailto:someone@example.org?subject=Hi there", "mailto:someone@example.org?subject=Hi there"},
        {sneaky, sneaky},
        {file, file},
        {root + "/bin/../clip one.mkv", file},
        {root, root},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(openableAddress(c.address), c.argument);
        ASSERT_TRUE(openAddress(c.address));
        EXPECT_EQ(record(), "argc=1\narg=" + c.argument + "\nstdout=/dev/null\nstderr=/dev/null\n");
    }
    EXPECT_NE(access((root + "/pwned").c_str(), F_OK), 0) << "no shell ever saw the address";
}

TEST_F(OpenAddress, OtherSchemesAndMissingPathsAreRefused) {
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/",
        "smb://host/share",
        "https://",
        "mailto:",
        "https://example.org/\nsecond line",
        "/nonexistent/kinoptic/file.mkv",
        "--help",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        EXPECT_EQ(openableAddress(address), "");
        EXPECT_FALSE(openAddress(address));
    }
}

TEST_F(OpenAddress, AMissingHandlerIsReported) {
    setenv("PATH", (root + "/nothing-here").c_str(), 1);
    EXPECT_FALSE(openAddress("https://example.org/"));
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
TEST(PlatformProcess, TrimmingGivesFreedMemoryBackToTheSystem) {
    // Many small blocks, all freed but the last: the last one keeps the allocator from
    // shrinking its heap by itself, so the freed pages stay resident until a trim.
    constexpr size_t kBlocks = 40000, kSize = 1000;
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    for (size_t i = 0; i < kBlocks; ++i) {
        char* b = static_cast<char*>(std::malloc(kSize));
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, kSize);
        blocks.push_back(b);
    }
    for (size_t i = 0; i + 1 < kBlocks; ++i)
        std::free(blocks[i]);
    uint64_t before = plat::process::residentKib();
    ASSERT_GT(before, 0u);
    uint64_t after = plat::process::trimWorkingSet();
    EXPECT_LT(after + 20000, before) << "freed 39 MB, resident " << before << " KiB before, " << after << " after";
    std::free(blocks.back());
}
#endif

// The end of the session arrives as SIGTERM or SIGHUP; the listeners hear it on the watcher's
// thread, and one removed before it is never called (it was added first, so it would have
// been called before the one kept).
TEST(PlatformProcess, TheEndOfTheSessionReachesTheListenersStillThere) {
    for (int signal : {SIGTERM, SIGHUP}) {
        std::atomic<int> removedRuns{0}, keptRuns{0};
        std::thread::id keptThread;
        uint64_t removed = addSessionEndListener([&] { ++removedRuns; });
        uint64_t kept = addSessionEndListener([&] {
            keptThread = std::this_thread::get_id();
            ++keptRuns;
        });
        ASSERT_NE(removed, 0u);
        ASSERT_NE(kept, 0u);
        removeSessionEndListener(removed);
        ASSERT_EQ(::raise(signal), 0);
        for (int i = 0; i < 500 && keptRuns == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        removeSessionEndListener(kept);
        EXPECT_EQ(keptRuns.load(), 1) << signal;
        EXPECT_EQ(removedRuns.load(), 0) << signal;
        EXPECT_NE(keptThread, std::this_thread::get_id()) << "heard on the watcher's thread";
    }
}
