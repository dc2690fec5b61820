/*
 * Picks a file chooser back end and runs it, either directly through choose() or on a worker
 * thread through Chooser. choose tries the portal when a bus address is known and keeps its result
 * when the portal answered or the request was cancelled. Otherwise it starts zenity or kdialog,
 * whichever of the two in preference order is found first on the search path. A CancelSource is
 * shared between the thread that closes a dialog and the back end that shows it. Chooser keeps one
 * source and one running flag per dialog and shares both with the worker thread.
 */
#include "platform/chooser/Chooser.h"
#include "platform/chooser/Internal.h"

#include <gio/gio.h>

#include <cstdlib>
#include <sys/stat.h>

namespace plat::chooser {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Matches whole ':'-separated entries only: "GNOME:KDE" holds "KDE", "KDE-Plasma" does not; an
// empty list holds nothing.
bool containsWord(const std::string& list, const std::string& word) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, word) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

Environment Environment::fromProcess() {
    Environment env;
    std::string address = variable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty()) {
        env.busAddress = address;
    } else {
        // A desktop started by the user's service manager has its bus at a fixed place; no
        // bus is started here for the chooser's sake.
        std::string runtime = variable("XDG_RUNTIME_DIR");
        struct stat st{};
        // The path must be a socket, not merely exist, before an address is built from it.
        if (!runtime.empty() && ::stat((runtime + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            // Escaped so that characters special in a D-Bus address stay part of the path.
            gchar* escaped = g_dbus_address_escape_value((runtime + "/bus").c_str());
            env.busAddress = std::string("unix:path=") + escaped;
            g_free(escaped);
        }
    }
    env.searchPath = variable("PATH");
    env.desktop = variable("XDG_CURRENT_DESKTOP");
    env.home = variable("HOME");
    return env;
}

// The flag is set and the closer run under one lock, so the closer cannot run after clearCloser()
// has returned.
void CancelSource::cancel() {
    std::lock_guard<std::mutex> hold(lock_);
    cancelled_ = true;
    if (closer_) closer_();
}

bool CancelSource::cancelled() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cancelled_;
}

// Refusing once cancelled tells the back end, before it shows anything, that it must close at
// once.
bool CancelSource::setCloser(std::function<void()> closer) {
    std::lock_guard<std::mutex> hold(lock_);
    if (cancelled_) return false;
    closer_ = std::move(closer);
    return true;
}

void CancelSource::clearCloser() {
    std::lock_guard<std::mutex> hold(lock_);
    closer_ = nullptr;
}

Result choose(const Request& request, const Environment& env, CancelSource* cancel) {
    std::string portalError;
    if (env.busAddress && !env.busAddress->empty()) {
        bool answered = false;
        Result result = detail::portalChoose(request, *env.busAddress, env.portalTimeoutMs, cancel, &answered);
        // Any answer from the portal, even a failure, is final; the helpers are tried only when
        // the portal never replied.
        if (answered || result.status == Status::Cancelled) return result;
        portalError = result.error;
    } else {
        portalError = "no session bus";
    }

    // The desktop's own helper first: kdialog on KDE, zenity elsewhere.
    std::pair<Backend, const char*> helpers[] = {{Backend::Zenity, "zenity"}, {Backend::Kdialog, "kdialog"}};
    // On KDE kdialog moves to the front; only the first helper found is ever started.
    if (containsWord(env.desktop, "KDE")) std::swap(helpers[0], helpers[1]);
    for (const auto& [backend, name] : helpers) {
        std::string program = detail::findProgram(name, env.searchPath);
        if (!program.empty()) return detail::helperChoose(backend, program, request, env, cancel);
    }
    Result result;
    result.status = Status::Unavailable;
    result.error = portalError + "; neither zenity nor kdialog is installed";
    return result;
}

Chooser::Chooser() : Chooser(Environment::fromProcess()) {}

Chooser::Chooser(Environment env) : env_(std::move(env)) {}

// The thread is moved out under the lock and joined after the lock is released.
Chooser::~Chooser() {
    close();
    std::thread worker;
    {
        std::lock_guard<std::mutex> hold(lock_);
        worker = std::move(worker_);
    }
    if (worker.joinable()) worker.join();
}

// Runs under lock_; joinable() is checked first, so running_ is not dereferenced before the first
// open() has set it.
void Chooser::reap() {
    // The previous dialog's thread has run its `done`; only its end is left to wait for.
    if (worker_.joinable() && !*running_) worker_.join();
}

bool Chooser::open(const Request& request, std::function<void(const Result&)> done) {
    std::lock_guard<std::mutex> hold(lock_);
    if (running_ && *running_) return false;
    reap();
    cancel_ = std::make_shared<CancelSource>();
    running_ = std::make_shared<std::atomic<bool>>(true);
    // The thread holds its own copies of the environment, source and flag, so it touches no member
    // of this Chooser. A new source is made each time because one serves one choose() call. The
    // flag is cleared only after done has run, so isOpen() stays true during done.
    worker_ = std::thread([request, done = std::move(done), env = env_, cancel = cancel_, running = running_] {
        Result result = choose(request, env, cancel.get());
        if (done) done(result);
        *running = false;
    });
    return true;
}

// The source is copied under lock_ and cancelled after the lock is released; a finished dialog is
// not cancelled.
void Chooser::close() {
    std::shared_ptr<CancelSource> cancel;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (running_ && *running_) cancel = cancel_;
    }
    if (cancel) cancel->cancel();
}

bool Chooser::isOpen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return running_ && *running_;
}

} // namespace plat::chooser
