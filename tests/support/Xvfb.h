#pragma once
// An X server of the test program's own, for the tests that drive real X clients.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

namespace kn::test {

// Starts an Xvfb with one screen of `screen` (for example "1280x1024x24") on a free display
// number and returns its name (":N"), empty when none could be started. The server never
// resets when its last client leaves (a connection made during a reset would be refused) and
// ends with the test program at the latest.
inline std::string startXvfb(pid_t* pid, const char* screen) {
    *pid = -1;
    int fds[2];
    if (pipe(fds) != 0) return {};
    const std::string fd = std::to_string(fds[1]);
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return {};
    }
    *pid = child;
    // The server writes its display number on the pipe once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

} // namespace kn::test
