#pragma once
// One running instance per user and installed program.
//
// The first instance takes a lock and listens on a Unix socket, both in $XDG_RUNTIME_DIR
// (or a private folder of the user's in the temporary folder), named after the user and the
// program's resolved path, so two installations run side by side. A later start connects,
// sends the file paths of its command line and waits, for a bounded time, until the first
// has taken the request; the first hands it to a callback, which brings its window to the
// front and treats the paths as dropped. A socket left behind by a killed instance is
// noticed (nobody holds the lock) and replaced. No message ever arrives through the display.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace plat::shell {

class SingleInstance {
  public:
    // Called on the listening thread of the first instance, once per later start, with the
    // paths that start was given (bytes as they came, any encoding).
    using Request = std::function<void(const std::vector<std::string>& paths)>;

    enum class Role : int32_t {
        First,      // this process runs; later starts reach `onRequest`
        HandedOver, // the first instance took the request: this process can end
        Failed,     // no lock, no answer in time or no usable folder: run on your own
    };

    // How many connected starts the first instance serves at once. When one more connects,
    // the longest-connected one that has sent nothing yet is dropped (else the longest-connected
    // one): a start sends its request as soon as it is connected, so idle connections cannot
    // keep it out.
    static constexpr size_t kMaxClients = 32;

    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // `programPath` names the program (resolved through symbolic links first); empty means
    // the running program. A later start waits at most `waitMs` for the first's answer.
    Role start(const std::vector<std::string>& paths, Request onRequest, uint32_t waitMs = 5000,
               const std::string& programPath = std::string());
    // The first instance stops listening, removes its socket and lets the lock go.
    void stop();

    // The folder of the lock and the socket: $XDG_RUNTIME_DIR when it is an absolute path
    // of a folder of the user's, otherwise "kinoptic-<uid>" (mode 0700) in $TMPDIR or /tmp.
    // Empty when no private folder can be had.
    static std::string folder();

  private:
    struct Client;
    bool listen(const std::string& socketPath);
    void serve();
    void accept(std::vector<Client>& clients, uint64_t now, uint64_t& acceptPausedUntil);
    bool receive(Client& client);

    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::string socketPath_;
    Request onRequest_;
    std::thread listener_;
};

} // namespace plat::shell
