#pragma once
// A desktop session for tests that use the kinoptic program as a user does: an Xvfb of the
// test program's own with openbox managing it, the program started with clean settings and
// runtime folders, and the X clients a user's desktop offers (xdotool, xprop, xwininfo,
// xclip, import, tesseract for reading text off the screen). Every wait is bounded.
#include "tests/support/Processes.h"
#include "tests/support/Xvfb.h"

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
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kn::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Polls `ready` every 20 ms until it holds or `ms` have passed.
template <typename F> bool waitFor(F ready, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (ready()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Where a window is on the screen: its client area, without the window manager's frame.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

class UserSession {
  public:
    // The X server and its window manager (openbox, icewm, fluxbox; none when empty): once
    // per test program, or once per case for a test that ends the server.
    bool startDesktop(const char* screen = "1280x1024x24", const std::string& manager = "openbox") {
        for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
            pid_t server = -1;
            std::string name = startXvfb(&server, screen);
            if (name.empty()) continue;
            serverPid_ = server;
            display_ = name;
            if (run({"xdotool", "getdisplaygeometry"})) break;
            stop(serverPid_);
            display_.clear();
        }
        if (display_.empty()) return false;
        if (manager.empty()) return true;
        // A manager that writes settings of its own (fluxbox) writes them into the test user's
        // folder when there is one.
        std::vector<std::string> env = baseEnvironment();
        if (!home_.empty()) env.push_back("HOME=" + home_);
        managerPid_ = spawn({manager}, env, "/dev/null", "/dev/null");
        // The manager is ready once it has announced itself on the root window.
        return waitFor(
            [&] {
                auto out = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
                return out && out->find("window id") != std::string::npos;
            },
            10000);
    }

    // Ends the X server as a system does (SIGTERM), with everything still connected to it.
    void stopServer() {
        if (serverPid_ <= 0) return;
        ::kill(serverPid_, SIGTERM);
        ::waitpid(serverPid_, nullptr, 0);
        serverPid_ = -1;
    }

    void stopDesktop() {
        stop(managerPid_);
        stop(serverPid_);
        display_.clear();
    }

    const std::string& display() const { return display_; }

    // A fresh settings folder and runtime folder for a user who never ran the program.
    void newUser() {
        if (!home_.empty()) fs::remove_all(home_);
        char tmpl[] = "/tmp/kn_user_XXXXXX";
        home_ = ::mkdtemp(tmpl) ? tmpl : "";
        fs::create_directories(home_ + "/config");
        fs::create_directories(home_ + "/run");
        ::chmod((home_ + "/run").c_str(), 0700);
    }
    const std::string& home() const { return home_; }

    ~UserSession() {
        for (pid_t pid : programs_)
            stop(pid);
        stopDesktop();
        if (!home_.empty()) fs::remove_all(home_);
    }

    // The environment the program and the clients get: the test's own without any display,
    // settings or program switches of the person running the tests.
    std::vector<std::string> baseEnvironment() const {
        std::vector<std::string> out;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name.rfind("XDG_", 0) == 0 ||
                name.rfind("KINOPTIC_", 0) == 0)
                continue;
            out.push_back(entry);
        }
        if (!display_.empty()) out.push_back("DISPLAY=" + display_);
        if (!home_.empty()) {
            out.push_back("XDG_CONFIG_HOME=" + home_ + "/config");
            out.push_back("XDG_RUNTIME_DIR=" + home_ + "/run");
        }
        return out;
    }

    // Starts the program with `args`; its standard output and error go to files of the user's
    // folder (stdoutFile/stderrFile of the returned number). A variable of `extraEnv` takes
    // the place of the one of the same name.
    pid_t startProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> argv{KN_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = baseEnvironment();
        // A variable given again replaces the one of the base environment.
        for (const std::string& entry : extraEnv) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            env.push_back(entry);
        }
        ++started_;
        pid_t pid = spawn(argv, env, stdoutFile(started_), stderrFile(started_));
        if (pid > 0) programs_.push_back(pid);
        return pid;
    }
    std::string stdoutFile(int n) const { return home_ + "/stdout-" + std::to_string(n); }
    std::string stderrFile(int n) const { return home_ + "/stderr-" + std::to_string(n); }
    std::string lastStderr() const { return slurp(stderrFile(started_)); }
    int started() const { return started_; }

    // The exit status (128 + signal for a killed program), or nothing when it still runs
    // after `ms`.
    std::optional<int> waitExit(pid_t pid, int ms) {
        std::optional<int> result;
        waitFor(
            [&] {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) != pid) return false;
                std::erase(programs_, pid);
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            ms);
        return result;
    }

    // Runs an X client to its end (10 s at most) and returns its standard output; nothing
    // when it failed or hung. `input` goes to its standard input.
    std::optional<std::string> run(const std::vector<std::string>& args, const std::string& input = {}) {
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
        if (::pipe2(in, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return std::nullopt;
        }
        pid_t pid = spawnWithEnvironment(args, baseEnvironment(), Stream::descriptor(in[0]),
                                         Stream::descriptor(out[1]), Stream::nowhere());
        ::close(out[1]);
        ::close(in[0]);
        if (pid > 0 && !input.empty()) {
            // Small inputs only: the pipe holds them without the client reading first.
            ssize_t ignored = ::write(in[1], input.data(), input.size());
            (void)ignored;
        }
        ::close(in[1]);
        std::string text;
        if (pid > 0) {
            pollfd p{out[0], POLLIN, 0};
            char buf[4096];
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < end && ::poll(&p, 1, 100) >= 0) {
                if (!(p.revents & (POLLIN | POLLHUP))) continue;
                ssize_t n = ::read(out[0], buf, sizeof buf);
                if (n <= 0) break;
                text.append(buf, static_cast<size_t>(n));
            }
        }
        ::close(out[0]);
        if (pid <= 0) return std::nullopt;
        int status = 0;
        if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return text;
    }

    // Runs a client whose output nobody reads (one that leaves a process of its own behind,
    // as xclip offering a text does, would keep a reader waiting); true when it ended with 0.
    bool runQuiet(const std::vector<std::string>& args) {
        pid_t pid = spawn(args, baseEnvironment(), "/dev/null", "/dev/null");
        if (pid <= 0) return false;
        int status = 0;
        if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Empties the clipboard: xclip takes it with nothing in it.
    bool clearClipboard() { return runQuiet({"xclip", "-selection", "clipboard", "-i", "/dev/null"}); }

    // The first line of a client's output, empty when it failed.
    std::string firstLine(const std::vector<std::string>& args) {
        auto out = run(args);
        if (!out) return {};
        return out->substr(0, out->find('\n'));
    }

    // The visible top-level window whose name starts with `caption` (20 s at most).
    std::string findWindow(const std::string& caption, int ms = 20000) {
        std::string window;
        waitFor(
            [&] {
                window = firstLine({"xdotool", "search", "--onlyvisible", "--name", "^" + caption});
                return !window.empty();
            },
            ms);
        return window;
    }

    std::optional<Geometry> geometry(const std::string& window) {
        auto out = run({"xwininfo", "-id", window});
        if (!out) return std::nullopt;
        auto value = [&](const char* key) {
            size_t at = out->find(key);
            return at == std::string::npos ? -1 : std::atoi(out->c_str() + at + std::strlen(key));
        };
        Geometry g{value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                   value("Height:")};
        return g;
    }

    std::string windowName(const std::string& window) {
        return firstLine({"xdotool", "getwindowname", window});
    }
    std::string activeWindow() { return firstLine({"xdotool", "getactivewindow"}); }

    // The window's _NET_WM_STATE as xprop prints it.
    std::string wmState(const std::string& window) {
        auto out = run({"xprop", "-id", window, "_NET_WM_STATE"});
        return out ? *out : std::string();
    }

    // A property of 32-bit numbers of a window ("root" for the root window), as xprop prints it.
    std::vector<int> cardinals(const std::string& window, const std::string& property) {
        auto out = window == "root" ? run({"xprop", "-root", property}) : run({"xprop", "-id", window, property});
        std::vector<int> values;
        if (!out) return values;
        size_t at = out->find('=');
        if (at == std::string::npos) return values;
        std::stringstream list(out->substr(at + 1));
        for (std::string item; std::getline(list, item, ',');)
            values.push_back(std::atoi(item.c_str()));
        return values;
    }

    std::optional<std::string> clipboard() { return run({"xclip", "-o", "-selection", "clipboard"}); }

    // The whole screen into <build>/screenshots/user_<name>.png; the path, empty on failure.
    std::string screenshot(const std::string& name) {
        fs::create_directories(KN_SCREENSHOT_DIR);
        std::string path = std::string(KN_SCREENSHOT_DIR) + "/user_" + name + ".png";
        return run({"import", "-window", "root", path}) ? path : std::string();
    }

    // The text in a rectangle of the screen, read by OCR (empty when unreadable). The
    // rectangle is enlarged four times first: screen fonts are small for the reader.
    std::string readText(int x, int y, int width, int height) {
        std::string crop = home_ + "/ocr.png";
        std::string area = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                           "+" + std::to_string(y);
        if (!run({"import", "-window", "root", "-crop", area, "+repage", "-resize", "400%", "-colorspace",
                  "Gray", crop}))
            return {};
        auto text = run({"tesseract", crop, "-", "--psm", "6"});
        return text ? *text : std::string();
    }

    // Clicks at a point of the window's client area.
    bool click(const std::string& window, int x, int y, int button = 1) {
        auto g = geometry(window);
        if (!g) return false;
        // No "--sync": it waits for a pointer motion, and there is none when the pointer is
        // already there. The server handles the move before the click either way.
        return run({"xdotool", "mousemove", std::to_string(g->x + x), std::to_string(g->y + y), "click",
                    std::to_string(button)})
            .has_value();
    }

    bool key(const std::string& window, const std::string& chord) {
        return run({"xdotool", "windowactivate", "--sync", window}) && run({"xdotool", "key", chord});
    }

    static void stop(pid_t& pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

  private:
    // Standard input from nowhere, output and errors into the files named.
    static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& out, const std::string& err) {
        return spawnWithEnvironment(args, env, Stream::nowhere(), Stream::file(out), Stream::file(err));
    }

    std::string display_;
    pid_t serverPid_ = -1;
    pid_t managerPid_ = -1;
    std::string home_;
    std::vector<pid_t> programs_;
    int started_ = 0;
};

} // namespace kn::test
