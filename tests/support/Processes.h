#pragma once
// Programs a test or benchmark starts with an environment of its own (posix_spawn, no shell),
// and the bounded wait for their end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kn::test {

// Where one standard stream of a started program goes.
struct Stream {
    int fd = -1;      // a descriptor of ours, when not -1
    std::string path; // else a file opened for it, when not empty ("/dev/null": nowhere)
                      // else the starter's own

    static Stream descriptor(int fd) { return {fd, {}}; }
    static Stream file(std::string path) { return {-1, std::move(path)}; }
    static Stream nowhere() { return file("/dev/null"); }
};

// Starts `args` (the program looked up on PATH unless it names a path) with exactly the
// environment `env` ("NAME=value" entries); -1 when it could not be started.
inline pid_t spawnWithEnvironment(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                  const Stream& in = {}, const Stream& out = {}, const Stream& err = {}) {
    std::vector<std::string> strings = args;
    std::vector<char*> argv;
    for (auto& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const Stream* streams[] = {&in, &out, &err};
    for (int target = 0; target < 3; ++target) {
        const Stream& s = *streams[target];
        if (s.fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, s.fd, target);
        else if (!s.path.empty())
            posix_spawn_file_actions_addopen(&actions, target, s.path.c_str(),
                                             target == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The wait status of a child once it has ended, looking every `step`; nothing when it still
// runs after `ms`.
inline std::optional<int> waitStatus(pid_t pid, int ms,
                                     std::chrono::microseconds step = std::chrono::milliseconds(10)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(step);
    }
}

// Context switches of all threads of a process so far: every wake-up of a sleeping thread
// is one.
inline long long wakeUps(pid_t pid) {
    long long sum = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                sum += std::atoll(line.c_str() + line.find(':') + 1);
    }
    return sum;
}

} // namespace kn::test
