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
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A started program, its standard error going to a file.
struct Started {
    pid_t pid = -1;
    std::string errFile;
};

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

    Started start(const std::vector<std::string>& args) {
        Started s;
        s.errFile = dir_ + "/stderr-" + std::to_string(++count_);
        std::vector<std::string> strings{KN_PROGRAM};
        strings.insert(strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : strings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStrings;
        for (auto& [k, v] : env_)
            envStrings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, s.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(posix_spawn(&s.pid, KN_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        running_.push_back(s.pid);
        return s;
    }

    // The exit status, or nothing when the program still runs after `ms`.
    std::optional<int> waitExit(pid_t pid, int ms) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(running_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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

TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        Started s = start({option});
        EXPECT_EQ(waitExit(s.pid, 20000), std::optional<int>(0)) << slurp(s.errFile);
    }
}

} // namespace
