#pragma once
// The X clients a test drives (xdotool, xprop, xwininfo, xclip, import, openbox, trayer):
// started without a shell, each wait bounded, each child ended with the test program at the
// latest.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kn::test {

// Where a child's error output goes.
enum class Errors {
    WithOutput, // to the same place as its standard output, when that is redirected
    Kept,       // to the test program's own
    Dropped,    // nowhere
};

// Starts a program (no shell); `outFd` and `inFd` become its standard output and input when
// given. It is ended with the test program at the latest.
inline pid_t spawn(const std::vector<std::string>& args, int outFd = -1, Errors errors = Errors::WithOutput,
                   int inFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (inFd >= 0) dup2(inFd, 0);
        if (outFd >= 0) dup2(outFd, 1);
        if (errors == Errors::WithOutput && outFd >= 0) dup2(outFd, 2);
        if (errors == Errors::Dropped) dup2(open("/dev/null", O_WRONLY), 2);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits up to `ms` for a child; its exit status (128 when a signal ended it), or -1 when it
// is still running.
inline int waitChild(pid_t pid, int ms) {
    for (int waited = 0; waited <= ms; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        usleep(10000);
    }
    return -1;
}

// Ends a child at once.
inline void killChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Asks a child to end, and ends it when it has not within five seconds.
inline void stopChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (waitChild(pid, 5000) < 0) killChild(pid);
}

// What a client run to its end printed, and how it ended.
struct Ran {
    std::string out;
    int status = -1; // its exit status, 128 when a signal ended it, -1 when it hung and was killed
    bool ok() const { return status == 0; }
};

// Runs a client to its end, `ms` at most (then it is killed), reading what it prints. `idle`,
// when given, runs every few milliseconds meanwhile: the test thread's own windows keep
// answering the client.
inline Ran runFor(const std::vector<std::string>& args, int ms, Errors errors = Errors::WithOutput,
                  const std::function<void()>& idle = {}) {
    Ran ran;
    int fds[2];
    if (pipe(fds) != 0) return ran;
    pid_t pid = spawn(args, fds[1], errors);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return ran;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool eof = false, exited = false;
    while (!(eof && exited) && std::chrono::steady_clock::now() < end) {
        if (idle) idle();
        int status = 0;
        if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        if (eof) {
            usleep(10000);
            continue;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, exited ? 0 : idle ? 2 : 10) <= 0) {
            // Nothing left to read, and nothing more comes from a client that has ended (a
            // program it left behind may hold the pipe open).
            eof = exited;
            continue;
        }
        char buf[65536];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            ran.out.append(buf, size_t(n));
        else
            eof = true;
    }
    close(fds[0]);
    if (!exited) killChild(pid);
    return ran;
}

// Runs a client to its end (10 seconds at most) and returns what it printed, errors included.
inline std::string run(const std::vector<std::string>& args) {
    return runFor(args, 10000).out;
}

// Waits until `done` holds, `ms` at most, looking every `stepMs`.
inline bool eventually(const std::function<bool()>& done, int ms = 5000, int stepMs = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// An X window id as the clients take it ("0x1a00004").
inline std::string hexId(unsigned long window) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", window);
    return buf;
}

// The windows whose name matches `pattern` (a regular expression), as xdotool finds them (its
// warnings set aside); none when there are none.
inline std::vector<unsigned long> findWindows(const std::string& pattern) {
    std::string found = runFor({"xdotool", "search", "--name", pattern}, 10000, Errors::Dropped).out;
    std::vector<unsigned long> ids;
    const char* p = found.c_str();
    char* end = nullptr;
    for (unsigned long id; (id = std::strtoul(p, &end, 10)) != 0; p = end)
        ids.push_back(id);
    return ids;
}

// Writes a screenshot of one window (an id, or "root" for the screen) to `path`, of the area
// `crop` ("WxH+X+Y") alone when given.
// False when import failed.
inline bool screenshot(const std::string& window, const std::string& path, const std::string& crop = {}) {
    if (crop.empty()) return runFor({"import", "-window", window, path}, 10000).ok();
    return runFor({"import", "-window", window, "-crop", crop, path}, 10000).ok();
}

// Starts a notification-area host along the bottom edge of the screen.
inline pid_t spawnTrayHost() {
    return spawn(
        {"trayer", "--edge", "bottom", "--align", "left", "--widthtype", "request", "--height", "32"});
}

} // namespace kn::test
