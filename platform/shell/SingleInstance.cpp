#include "platform/shell/SingleInstance.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/process/Process.h"
#include "platform/thread/Thread.h"

namespace plat::shell {

namespace {

// A request: this greeting, then every path followed by a zero byte. The answer is kAnswer.
constexpr char kGreeting[] = "kinoptic-raise-1";
constexpr char kAnswer[] = "ok";
// A request larger than this is refused: a command line cannot carry more.
constexpr size_t kMaxRequest = 4u << 20;
// How long the first instance waits for a connected start to finish sending.
constexpr int kReadTimeoutMs = 2000;

// A folder the user alone can enter: it exists, is not a symbolic link, belongs to the user
// and keeps others out (tightened when the user's own folder is too open).
bool isPrivateFolder(const std::string& path, bool tighten) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) == 0) return true;
    return tighten && ::chmod(path.c_str(), 0700) == 0;
}

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until the peer ends its side, `limit` bytes or the deadline; false on a timeout,
// an error or too much data.
bool readAll(int fd, std::string& out, size_t limit, uint64_t deadline) {
    char buffer[4096];
    for (;;) {
        uint64_t now = thread::tickMs64();
        if (now >= deadline) return false;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, int(deadline - now));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out.size() + size_t(n) > limit) return false;
        out.append(buffer, size_t(n));
    }
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

enum class Handover { Answered, NoListener, NoAnswer };

// Sends the paths to the instance listening on `socketPath` and waits for its answer.
Handover handOver(const std::string& socketPath, const std::vector<std::string>& paths, uint64_t deadline) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Handover::NoAnswer;
    sockaddr_un a = addressOf(socketPath);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return Handover::NoListener;
    }
    std::string request(kGreeting, sizeof kGreeting);
    for (auto& p : paths) {
        request += p;
        request.push_back('\0');
    }
    std::string reply;
    bool ok = writeAll(fd, request.data(), request.size()) && ::shutdown(fd, SHUT_WR) == 0 &&
              readAll(fd, reply, 64, deadline) && reply == kAnswer;
    ::close(fd);
    return ok ? Handover::Answered : Handover::NoAnswer;
}

// The paths of a request; false when it is not one.
bool parseRequest(const std::string& request, std::vector<std::string>& paths) {
    if (request.size() < sizeof kGreeting ||
        request.compare(0, sizeof kGreeting, kGreeting, sizeof kGreeting) != 0)
        return false;
    size_t at = sizeof kGreeting;
    while (at < request.size()) {
        size_t end = request.find('\0', at);
        if (end == std::string::npos) return false; // cut off in the middle of a path
        paths.push_back(request.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

} // namespace

std::string SingleInstance::folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime, false)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    std::string own = base + "/kinoptic-" + std::to_string(::getuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return isPrivateFolder(own, true) ? own : std::string();
}

SingleInstance::~SingleInstance() {
    stop();
}

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& paths, Request onRequest,
                                           uint32_t waitMs, const std::string& programPath) {
    if (lockFd_ >= 0) return Role::First;
    std::string dir = folder();
    if (dir.empty()) return Role::Failed;
    std::string program = resolved(programPath.empty() ? process::programPath() : programPath);
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(fnv1a(std::to_string(::getuid()) + '\0' + program)));
    std::string base = dir + "/kinoptic-" + key;
    std::string socketPath = base + ".socket";
    if (socketPath.size() >= sizeof(sockaddr_un::sun_path)) return Role::Failed;

    int lockFd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return Role::Failed;
    uint64_t deadline = thread::tickMs64() + waitMs;
    for (;;) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            // Whoever held the lock is gone: a socket left behind is stale.
            lockFd_ = lockFd;
            onRequest_ = std::move(onRequest);
            if (listen(socketPath)) return Role::First;
            stop();
            return Role::Failed;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        // Another instance holds the lock; it may still be on its way to listening, or
        // about to end (then the lock comes free and this one becomes the first).
        Handover h = handOver(socketPath, paths, deadline);
        if (h == Handover::Answered) {
            ::close(lockFd);
            return Role::HandedOver;
        }
        if (h == Handover::NoAnswer || thread::tickMs64() >= deadline) break;
        thread::sleepMs(10);
    }
    ::close(lockFd);
    return Role::Failed;
}

bool SingleInstance::listen(const std::string& socketPath) {
    ::unlink(socketPath.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    sockaddr_un a = addressOf(socketPath);
    mode_t old = ::umask(077);
    bool bound = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::umask(old);
    if (!bound || ::listen(listenFd_, 16) != 0) return false;
    socketPath_ = socketPath;
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) return false;
    listener_ = std::thread([this] { serve(); });
    return true;
}

void SingleInstance::serve() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (p[1].revents & (POLLIN | POLLHUP))) return;
        if (!(p[0].revents & POLLIN)) continue;
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        answer(client);
        ::close(client);
    }
}

void SingleInstance::answer(int client) {
    // Only the user's own programs may ask (the folder is private too).
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return;
    std::string request;
    std::vector<std::string> paths;
    if (!readAll(client, request, kMaxRequest, thread::tickMs64() + kReadTimeoutMs)) return;
    if (!parseRequest(request, paths)) return;
    if (onRequest_) onRequest_(paths);
    writeAll(client, kAnswer, sizeof kAnswer - 1);
}

void SingleInstance::stop() {
    if (listener_.joinable()) {
        char wake = 1;
        (void)!::write(wakeFds_[1], &wake, 1);
        listener_.join();
    }
    for (int* fd : {&wakeFds_[0], &wakeFds_[1], &listenFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // The socket goes while the lock is still held, so no newer instance's socket is removed.
    if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    socketPath_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

} // namespace plat::shell
