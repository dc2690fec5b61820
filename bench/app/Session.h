#pragma once
// The window program as the benchmarks run it: on the headless display (or an X server the
// benchmark names), with settings and runtime folders of its own, its standard output read
// on a thread of ours. Every probe writes its report there, and each file probe that opened
// the file ends it with a "[/FORMAT]" line: the count of those lines says how far the
// program has got with the files it was given. What the process costs is read from /proc.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/Processes.h"

namespace kn::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A folder under /tmp, removed with the object.
class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/kn_bench_app_XXXXXX";
        if (::mkdtemp(tmpl)) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Makes a clip with the ffmpeg command-line tool: `seconds` of 640x360 H.264 at 25 frames/s
// with stereo AAC. Empty when it could not be made.
inline std::string makeClip(const std::string& dir, int seconds) {
    const std::string file = dir + "/clip.mp4";
    const std::string d = std::to_string(seconds);
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                "testsrc=size=640x360:rate=25:duration=" +
                                d + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + d +
                                " -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 96k '" +
                                file + "'";
    return std::system(command.c_str()) == 0 ? file : std::string();
}

inline std::vector<std::string> programEnvironment(const std::string& home, const std::string& display) {
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + home + "/run"};
    if (display.empty())
        env.push_back("KINOPTIC_DISPLAY=headless");
    else
        env.push_back("DISPLAY=" + display);
    for (const char* keep : {"PATH", "HOME", "LANG", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    return env;
}

inline pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          int outFd) {
    std::vector<std::string> strings{KN_PROGRAM};
    strings.insert(strings.end(), args.begin(), args.end());
    using kn::test::Stream;
    return kn::test::spawnWithEnvironment(strings, env, Stream::nowhere(),
                                          outFd >= 0 ? Stream::descriptor(outFd) : Stream::nowhere(),
                                          Stream::nowhere());
}

// The exit status, or -1 when the program still runs after `ms` (it is then killed).
inline int waitProgram(pid_t pid, int ms) {
    std::optional<int> status = kn::test::waitStatus(pid, ms, std::chrono::microseconds(200));
    if (!status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// The first instance of the program, kept running; files reach it as a later start hands
// them over (the program's single-instance channel), as from a file manager.
class RunningProgram {
  public:
    RunningProgram(const std::string& home, const std::string& display = {})
        : env_(programEnvironment(home, display)) {
        fs::create_directories(home + "/config");
        fs::create_directories(home + "/run");
        fs::permissions(home + "/run", fs::perms::owner_all);
        runDir_ = home + "/run";
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = spawnProgram({}, env_, fds[1]);
        ::close(fds[1]);
        out_ = fds[0];
        reader_ = std::thread([this] { read(); });
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            if (waitProgram(pid_, 5000) < 0) ::kill(pid_, SIGKILL);
        }
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (out_ >= 0) ::close(out_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }

    // Waits until the program takes files from later starts (20 s at most).
    bool waitReady() {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            for (const auto& entry : fs::directory_iterator(runDir_))
                if (entry.path().extension() == ".socket") return alive();
            if (!alive()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    bool alive() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

    // Hands `file` to the running program through a second start; false when that start
    // failed or hung.
    bool handOver(const std::string& file) {
        pid_t second = spawnProgram({file}, env_, -1);
        return second > 0 && waitProgram(second, 20000) == 0;
    }

    // The number of file probes that have ended with a format section.
    int probesDone() const { return footers_.load(); }

    // Waits until at least `count` probes have ended (`ms` at most).
    bool waitProbes(int count, int ms) const {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (footers_.load() < count) {
            if (Clock::now() >= end || !alive()) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

  private:
    void read() {
        std::string pending;
        char buf[8192];
        pollfd p{out_, POLLIN, 0};
        while (!stop_) {
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            size_t line;
            while ((line = pending.find('\n')) != std::string::npos) {
                if (pending.compare(0, line, "[/FORMAT]") == 0) ++footers_;
                pending.erase(0, line + 1);
            }
        }
    }

    std::vector<std::string> env_;
    std::string runDir_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<int> footers_{0};
};

// CPU time of a process, all its threads, in clock ticks (utime + stime of /proc/PID/stat).
inline long long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

using kn::test::wakeUps;

// Resident memory of a process in KiB (VmRSS of /proc/PID/status), -1 when unknown.
// A field of /proc/PID/status in KiB ("VmRSS", "RssAnon", "RssFile"); -1 when not there.
inline long long statusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = field + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
    return -1;
}

inline long long residentKiB(pid_t pid) { return statusKiB(pid, "VmRSS"); }

} // namespace kn::bench
