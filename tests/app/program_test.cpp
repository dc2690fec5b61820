// The kinoptic program run as a user runs it: without a display, and twice at once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/Processes.h"
#include "tests/support/VersionWindowText.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A started program, its standard error going to a file.
struct Started {
    pid_t pid = -1;
    std::string errFile;
};

// Runs a client program to its end (10 s at most) and returns what it wrote; nothing when it
// failed or hung.
std::optional<std::string> capture(const std::vector<std::string>& args,
                                   const std::vector<std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    pid_t pid = kn::test::spawnWithEnvironment(args, env, {}, kn::test::Stream::descriptor(fds[1]),
                                               kn::test::Stream::nowhere());
    ::close(fds[1]);
    std::string out;
    if (pid > 0) {
        pollfd p{fds[0], POLLIN, 0};
        char buf[512];
        auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end && ::poll(&p, 1, 100) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fds[0]);
    if (pid <= 0) return std::nullopt;
    std::optional<int> status = kn::test::waitStatus(pid, 10000);
    if (!status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    return out;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kn_program_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ + "/config");
        fs::create_directories(dir_ + "/run");
        ::chmod((dir_ + "/run").c_str(), 0700);
        // The user's own environment, without any display or settings of the user's.
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name.rfind("XDG_", 0) == 0 ||
                name.rfind("KINOPTIC_", 0) == 0)
                continue;
            env_[name] = entry.substr(name.size() + 1);
        }
        env_["XDG_CONFIG_HOME"] = dir_ + "/config";
        env_["XDG_RUNTIME_DIR"] = dir_ + "/run";
    }
    void TearDown() override {
        for (pid_t pid : running_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir_);
    }

    std::vector<std::string> environment() const {
        std::vector<std::string> out;
        for (auto& [k, v] : env_)
            out.push_back(k + "=" + v);
        return out;
    }

    Started start(const std::vector<std::string>& args) {
        Started s;
        s.errFile = dir_ + "/stderr-" + std::to_string(++count_);
        std::vector<std::string> strings{KN_PROGRAM};
        strings.insert(strings.end(), args.begin(), args.end());
        s.pid = kn::test::spawnWithEnvironment(strings, environment(), {}, kn::test::Stream::nowhere(),
                                               kn::test::Stream::file(s.errFile));
        EXPECT_GT(s.pid, 0);
        running_.push_back(s.pid);
        return s;
    }

    // The exit status, or nothing when the program still runs after `ms`.
    std::optional<int> waitExit(pid_t pid, int ms) {
        std::optional<int> status = kn::test::waitStatus(pid, ms);
        if (!status) return std::nullopt;
        std::erase(running_, pid);
        return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    }

    void killHard(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::erase(running_, pid);
    }

    // Whether an instance listens on the single-instance socket of the runtime folder. A
    // connection that sends nothing asks nothing of it.
    bool listening() {
        for (auto& entry : fs::directory_iterator(dir_ + "/run")) {
            if (entry.path().extension() != ".socket") continue;
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, entry.path().c_str(), sizeof address.sun_path - 1);
            bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (ok) return true;
        }
        return false;
    }

    // Waits, at most 20 s, until an instance listens.
    bool waitListening() {
        auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            if (listening()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir_;
    std::map<std::string, std::string> env_;
    std::vector<pid_t> running_;
    int count_ = 0;
};

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEndsWithStatusOne) {
    Started s = start({"/tmp/some clip.mkv"});
    EXPECT_EQ(waitExit(s.pid, 20000), std::optional<int>(1));
    std::string err = slurp(s.errFile);
    EXPECT_NE(err.find("kinoptic: no display"), std::string::npos) << err;
    // Nothing was stored: the run ended before the settings were opened.
    EXPECT_TRUE(fs::is_empty(dir_ + "/config"));
}

TEST_F(ProgramTest, ASecondStartHandsOverAndEndsAndAKilledFirstIsReplaced) {
    env_["KINOPTIC_DISPLAY"] = "headless";
    Started first = start({});
    ASSERT_TRUE(waitListening());
    EXPECT_EQ(waitExit(first.pid, 0), std::nullopt);

    Started second = start({"clip.mkv"});
    EXPECT_EQ(waitExit(second.pid, 20000), std::optional<int>(0)) << slurp(second.errFile);
    EXPECT_EQ(waitExit(first.pid, 0), std::nullopt) << "the first instance keeps running";

    // A first instance killed outright leaves its socket behind; the next start takes over.
    killHard(first.pid);
    EXPECT_FALSE(listening());
    Started third = start({});
    ASSERT_TRUE(waitListening()) << slurp(third.errFile);
    EXPECT_EQ(waitExit(third.pid, 0), std::nullopt);

    Started fourth = start({"/tmp/other.mp4"});
    EXPECT_EQ(waitExit(fourth.pid, 20000), std::optional<int>(0)) << slurp(fourth.errFile);
    EXPECT_EQ(waitExit(third.pid, 0), std::nullopt);

    // A first instance that does not answer (stopped here) is no reason to end: the later
    // start waits its bounded time and then runs on its own.
    ::kill(third.pid, SIGSTOP);
    Started fifth = start({"/tmp/third.mp4"});
    EXPECT_EQ(waitExit(fifth.pid, 8000), std::nullopt);
    ::kill(third.pid, SIGCONT);
}

// On a real X server with a window manager, as a user sees it: the window with its caption,
// a second start that hands over, and the window manager's close that ends the program.
TEST_F(ProgramTest, OnAnXServerTheWindowShowsHandsOverAndCloses) {
    for (const char* client : {"Xvfb", "openbox", "xdotool", "import"})
        if (!onPath(client)) GTEST_SKIP() << client << " is not installed";
    // Display numbers are shared with whatever else runs on the machine: a server that
    // reports a number nobody can reach is replaced (three tries).
    for (int attempt = 0; attempt < 3; ++attempt) {
        pid_t server = -1;
        std::string name = kn::test::startXvfb(&server, "1024x768x24");
        if (server > 0) running_.push_back(server);
        env_["DISPLAY"] = name;
        if (!name.empty() && capture({"xdotool", "getdisplaygeometry"}, environment())) break;
        env_.erase("DISPLAY");
        if (server > 0) killHard(server);
    }
    ASSERT_TRUE(env_.count("DISPLAY")) << "no X server could be started";
    std::vector<std::string> env = environment();
    pid_t manager = kn::test::spawnWithEnvironment({"openbox"}, env);
    ASSERT_GT(manager, 0);
    running_.push_back(manager);

    Started first = start({});
    std::string window;
    for (auto end = Clock::now() + std::chrono::seconds(20); window.empty() && Clock::now() < end;) {
        ASSERT_EQ(waitExit(first.pid, 0), std::nullopt) << slurp(first.errFile);
        auto found = capture({"xdotool", "search", "--onlyvisible", "--name", "^Quilvane Kinoptic v"}, env);
        if (found && !found->empty())
            window = found->substr(0, found->find('\n'));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(window.empty()) << slurp(first.errFile);
    auto caption = capture({"xdotool", "getwindowname", window}, env);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->substr(0, 20), "Quilvane Kinoptic v1");
    fs::create_directories(KN_SCREENSHOT_DIR);
    // Shown is not yet painted: give the window's thread a moment before the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(
        capture({"import", "-window", "root", std::string(KN_SCREENSHOT_DIR) + "/kinoptic_start.png"}, env));

    // A second start brings the minimised window back to the front and ends.
    EXPECT_TRUE(capture({"xdotool", "windowminimize", "--sync", window}, env));
    Started second = start({"/tmp/clip.mkv"});
    EXPECT_EQ(waitExit(second.pid, 20000), std::optional<int>(0)) << slurp(second.errFile);
    bool raised = false;
    for (auto end = Clock::now() + std::chrono::seconds(10); !raised && Clock::now() < end;) {
        auto active = capture({"xdotool", "getactivewindow"}, env);
        raised = active && active->substr(0, active->find('\n')) == window;
        if (!raised) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(raised);

    EXPECT_TRUE(capture({"xdotool", "windowactivate", "--sync", window}, env));
    EXPECT_TRUE(capture({"xdotool", "key", "alt+F4"}, env));
    EXPECT_EQ(waitExit(first.pid, 10000), std::optional<int>(0)) << slurp(first.errFile);
}

// --version prints the version the version window shows.
TEST_F(ProgramTest, VersionIsTheVersionWindows) {
    const std::string shown = kn::test::versionWindowText();
    ASSERT_FALSE(shown.empty());
    std::optional<std::string> said = capture({KN_PROGRAM, "--version"}, environment());
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, "kinoptic " + shown + "\n");
}

TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        Started s = start({option});
        EXPECT_EQ(waitExit(s.pid, 20000), std::optional<int>(0)) << slurp(s.errFile);
    }
}

} // namespace
