#include "platform/shell/SingleInstance.h"

#include <algorithm>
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
// How long the first instance waits for a connected start to finish sending, counted for each
// start from the moment it is taken.
constexpr int kReadTimeoutMs = 2000;
// How long the listener stops taking connections when it has no descriptor left for them, so
// a waiting connection does not keep it busy.
constexpr int kAcceptPauseMs = 100;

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

// Sends everything before the deadline on a socket that does not block: a first instance that
// has stopped reading cannot hold a later start up.
bool sendAll(int fd, const char* data, size_t size, uint64_t deadline) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        uint64_t now = thread::tickMs64();
        if (now >= deadline) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(deadline - now)) < 0 && errno != EINTR) return false;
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
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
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

// NoListener: nobody takes connections on the socket yet, or its queue is full (a first
// instance on its way to listening or about to end); worth another try until the deadline.
enum class Handover { Answered, NoListener, NoAnswer };

// Sends the paths to the instance listening on `socketPath` and waits for its answer.
Handover handOver(const std::string& socketPath, const std::vector<std::string>& paths, uint64_t deadline) {
    // Not blocking: a connection to a listener whose queue is full would otherwise wait for
    // as long as that listener takes none.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
    bool ok = sendAll(fd, request.data(), request.size(), deadline) && ::shutdown(fd, SHUT_WR) == 0 &&
              readAll(fd, reply, 64, deadline) && reply == kAnswer;
    ::close(fd);
    return ok ? Handover::Answered : Handover::NoAnswer;
}

// False when `request` cannot be the start of a request: it does not begin as one does.
bool mayBecomeRequest(const std::string& request) {
    return request.compare(0, sizeof kGreeting, kGreeting, std::min(request.size(), sizeof kGreeting)) == 0;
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

// A connected start: what it has sent so far and until when it may send the rest.
struct SingleInstance::Client {
    int fd = -1;
    uint64_t deadline = 0;
    std::string request;
};

bool SingleInstance::listen(const std::string& socketPath) {
    ::unlink(socketPath.c_str());
    // Not blocking: a start that gives up between the listener's poll and its accept must not
    // leave the listener waiting in accept.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

// One loop serves every connected start at once, each against its own deadline, so a start
// that connects and sends nothing (or half a request) delays nobody else.
void SingleInstance::serve() {
    std::vector<Client> clients; // in the order they were taken
    std::vector<pollfd> polled;
    uint64_t acceptPausedUntil = 0;
    for (;;) {
        uint64_t now = thread::tickMs64();
        std::erase_if(clients, [now](const Client& c) {
            if (c.deadline > now) return false;
            ::close(c.fd);
            return true;
        });
        uint64_t wakeAt = UINT64_MAX;
        for (const Client& c : clients)
            wakeAt = std::min(wakeAt, c.deadline);
        bool accepting = now >= acceptPausedUntil;
        if (!accepting) wakeAt = std::min(wakeAt, acceptPausedUntil);

        polled.assign({{wakeFds_[0], POLLIN, 0}, {listenFd_, short(accepting ? POLLIN : 0), 0}});
        for (const Client& c : clients)
            polled.push_back({c.fd, POLLIN, 0});
        int timeout = wakeAt == UINT64_MAX ? -1 : int(std::min<uint64_t>(wakeAt - now, INT_MAX));
        int r = ::poll(polled.data(), polled.size(), timeout);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (polled[0].revents & (POLLIN | POLLHUP))) break;
        if (r == 0) continue;

        // The clients polled are the first polled.size() - 2; those taken below come after.
        size_t kept = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            if (polled[i + 2].revents && !receive(clients[i])) {
                ::close(clients[i].fd);
                continue;
            }
            if (kept != i) clients[kept] = std::move(clients[i]);
            ++kept;
        }
        clients.resize(kept);
        if (polled[1].revents & POLLIN) accept(clients, thread::tickMs64(), acceptPausedUntil);
    }
    for (const Client& c : clients)
        ::close(c.fd);
}

// Takes the connections waiting (at most kMaxClients at a time, so a flood of them does not
// keep the listener from reading those it has).
void SingleInstance::accept(std::vector<Client>& clients, uint64_t now, uint64_t& acceptPausedUntil) {
    for (size_t taken = 0; taken < kMaxClients;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                acceptPausedUntil = now + kAcceptPauseMs;
            return;
        }
        ++taken;
        // Only the user's own programs may ask (the folder is private too).
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        if (clients.size() >= kMaxClients) {
            auto idle = std::find_if(clients.begin(), clients.end(),
                                     [](const Client& c) { return c.request.empty(); });
            auto dropped = idle != clients.end() ? idle : clients.begin();
            ::close(dropped->fd);
            clients.erase(dropped);
        }
        clients.push_back({fd, now + kReadTimeoutMs, std::string()});
    }
}

// Reads what the client has sent; once it has ended its side, hands the request on and
// answers. False when the client is done with: answered, refused or gone.
bool SingleInstance::receive(Client& client) {
    char buffer[64 * 1024];
    ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n > 0) {
        if (client.request.size() + size_t(n) > kMaxRequest) return false;
        client.request.append(buffer, size_t(n));
        return mayBecomeRequest(client.request);
    }
    std::vector<std::string> paths;
    if (!parseRequest(client.request, paths)) return false;
    if (onRequest_) onRequest_(paths);
    // The start waits for these few bytes with its socket's buffer empty: they fit at once.
    sendAll(client.fd, kAnswer, sizeof kAnswer - 1, 0);
    return false;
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
