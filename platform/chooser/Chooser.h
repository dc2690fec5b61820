#pragma once
// The desktop's file chooser: open files, open a folder, save a file.
//
// The chooser is asked for in this order:
//   1. the desktop portal's FileChooser on the session bus (the desktop's own dialog, also
//      inside a sandbox);
//   2. where no portal answers, the helper programs zenity or kdialog, when one is on PATH
//      (kdialog first on a KDE desktop), started without a shell;
//   3. otherwise the result says that nothing can show a chooser (Status::Unavailable), and
//      the caller tells the user what to install.
//
// A dialog stays open for as long as the user likes, so nothing here may run on a window's
// own thread. choose() blocks its caller; Chooser runs choose() on a thread of its own and
// reports through a callback, so a window can ask from its interface thread and keep
// painting and answering while the dialog is open.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plat::chooser {

enum class Kind { OpenFiles, OpenFolder, SaveFile };

// One entry of the dialog's type list: a name for people and glob patterns ("*.txt").
struct Filter {
    std::string name;
    std::vector<std::string> patterns;
};

struct Request {
    Kind kind = Kind::OpenFiles;
    std::string title;          // UTF-8
    uint64_t parentXid = 0;     // the X window the dialog belongs to; 0 for none
    std::string suggestedName;  // SaveFile: the name offered ("report.html")
    std::string folder;         // the folder the dialog starts in; empty: the dialog's choice
    std::vector<Filter> filters;
};

enum class Status {
    Chosen,       // paths holds what the user chose
    Cancelled,    // the user closed the dialog, or close() was called
    Failed,       // a chooser was shown but did not give an answer (error says why)
    Unavailable,  // no portal, no helper program: nothing can show a chooser
};

enum class Backend { None, Portal, Zenity, Kdialog };

struct Result {
    Status status = Status::Unavailable;
    Backend backend = Backend::None;
    // Local paths as the file system spells them (bytes; not necessarily UTF-8). One for a
    // folder or a save, one or more for open.
    std::vector<std::string> paths;
    std::string error;  // for diagnostics, English; empty when nothing went wrong
};

// Where the chooser looks. fromProcess() reads the process's environment; tests give their
// own private bus and their own folder of helper programs.
struct Environment {
    // The session bus address; nullopt when there is no session bus.
    std::optional<std::string> busAddress;
    std::string searchPath;  // like PATH: where zenity and kdialog are looked for
    std::string desktop;     // like XDG_CURRENT_DESKTOP ("KDE", "GNOME:GNOME-Classic")
    std::string home;        // the folder a helper starts in when the request names none
    // How long the portal has to accept a request (it may be started on demand by the bus).
    // It bounds only the wait for the portal, never the time the user takes.
    int portalTimeoutMs = 10000;

    static Environment fromProcess();
};

// Lets another thread close a dialog that choose() is showing: choose() then returns
// Status::Cancelled soon after. A source is good for one choose() call.
class CancelSource {
public:
    void cancel();
    bool cancelled() const;

    // For the back ends: while a dialog is shown, `closer` is how it is closed. Returns false
    // (and keeps nothing) when cancel() has already been called. The closer runs under the
    // source's lock, so it never runs after clearCloser() has returned.
    bool setCloser(std::function<void()> closer);
    void clearCloser();

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::function<void()> closer_;
};

// Shows the chooser and waits for the user. Never call it on a window's interface thread.
Result choose(const Request& request, const Environment& env, CancelSource* cancel = nullptr);

// One dialog at a time on a thread of its own. The window's interface thread calls open()
// and close(); `done` runs on the chooser's thread once the dialog is gone. It posts the
// result to the window and returns: it never waits for the window's thread (no synchronous
// send), which may be waiting for the chooser's thread to end, and never destroys the Chooser.
class Chooser {
public:
    Chooser();
    explicit Chooser(Environment env);
    // Closes a dialog still open and waits for its thread (after its `done` has run).
    ~Chooser();
    Chooser(const Chooser&) = delete;
    Chooser& operator=(const Chooser&) = delete;

    // Starts a dialog. False (and `done` never runs) while another one is still open.
    [[nodiscard]] bool open(const Request& request, std::function<void(const Result&)> done);
    // Closes the open dialog, if any; its `done` still runs, with Status::Cancelled unless the
    // user had already answered.
    void close();
    bool isOpen() const;

private:
    void reap();

    Environment env_;
    mutable std::mutex lock_;
    std::thread worker_;
    std::shared_ptr<CancelSource> cancel_;
    std::shared_ptr<std::atomic<bool>> running_;
};

} // namespace plat::chooser
