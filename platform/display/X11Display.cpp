// The X server's display: its connections and their reader threads, the end of the
// connections, and the desktop services' entry points.
#include "platform/display/X11Internal.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/display/X11Dnd.h"
#include "platform/display/X11Services.h"

namespace plat::display {

using namespace x11;

namespace {

// The display whose connections the process-wide Xlib handlers report to.
X11Display* instance = nullptr;

int onIoError(::Display*) {
    if (instance) instance->lostFromHandler();
    return 0;
}

// Xlib would end the process here. Every thread returns instead, the readers too: Xlib has
// marked the connection broken and answers every later call on it at once. Before calling
// this, Xlib takes the connection for this thread alone and never gives it back; another
// thread that is inside a call on the same connection (a window waiting for its present to
// be done, say) would then wait for it for good. It is given back here, so that thread meets
// the broken connection too and returns. Nothing touches the connection after that, and the
// program ends through its usual path.
void onIoExit(::Display* dpy, void*) {
    XUnlockDisplay(dpy);
}

// Input that another client sent with XSendEvent rather than the server made from a device:
// any program could click or type into our windows that way, so it is not obeyed. The
// pointer moved and keys typed by a user (or through XTEST) are real; so are the keys an
// input method hands back (Xlib puts those back as its own, not as sent events).
bool isForgedInput(const XEvent& ev) {
    switch (ev.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        return ev.xany.send_event;
    default:
        return false;
    }
}

// Set on the threads that read a connection's events.
thread_local bool tlsReader = false;

// The connections whose queued events poke their reader, by socket number (the converter
// learns only the display; it runs under Xlib's lock, where no lock of ours may be taken).
constexpr int kHookedSockets = 4096;
std::array<std::atomic<X11Display::Connection*>, kHookedSockets> hookedConnections{};

X11Display::Connection* hookedConnection(::Display* dpy) {
    int fd = ConnectionNumber(dpy);
    return fd >= 0 && fd < kHookedSockets ? hookedConnections[size_t(fd)].load() : nullptr;
}

// Each event Xlib queues passes here. An event that another thread's call brought along
// (with its reply) waits in the queue, not on the socket the reader sleeps on: wake it.
Bool convertAndPoke(::Display* dpy, XEvent* out, xEvent* wire) {
    X11Display::Connection* c = hookedConnection(dpy);
    int number = wire->u.u.type & 0x7F;
    WireToEvent own = c ? c->converters[size_t(number)] : nullptr;
    Bool queued = own ? own(dpy, out, wire) : False;
    if (queued && c && !tlsReader) c->wakeReader();
    return queued;
}

// Each thread that creates surfaces keeps its connection; when the thread ends the
// connection goes once its last surface has gone.
struct ThreadConnection {
    X11Display* display = nullptr;
    X11Display::Connection* conn = nullptr;
    ~ThreadConnection() {
        if (display && conn) display->threadEnded(conn);
    }
};
thread_local ThreadConnection tlsConnection;

} // namespace

void X11Display::Connection::wakeReader() const {
    uint64_t one = 1;
    // A write that fails finds the counter full: a wake is due already.
    if (poke >= 0 && write(poke, &one, sizeof one) < 0) return;
}

X11Display* X11Display::open() {
    static bool threadsReady = XInitThreads() != 0;
    if (!threadsReady) {
        std::fprintf(stderr, "kinoptic: the X library cannot be used from several threads\n");
        return nullptr;
    }
    XSetErrorHandler(&recordError);
    XSetIOErrorHandler(&onIoError);
    // A write to a server that has just gone away must fail as a broken connection, through
    // the handlers above, not end the process by SIGPIPE: unless the program chose otherwise.
    struct sigaction pipeAction {};
    if (sigaction(SIGPIPE, nullptr, &pipeAction) == 0 && pipeAction.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
    auto* d = new X11Display;
    if (!d->connectService()) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "kinoptic: cannot open the X display \"%s\"\n", name ? name : "");
        delete d;
        return nullptr;
    }
    instance = d;
    // Whatever way the program ends, it waits for the closes its readers are running.
    std::atexit([] {
        if (instance) instance->finish(kFinishWaitMs);
    });
    // Other programs' clipboard changes are watched from the start.
    d->services();
    return d;
}

X11Display::~X11Display() = default;

bool X11Display::connectService() {
    Connection* c = connect();
    if (!c) return false;
    service_ = c;
    ::Display* dpy = c->dpy;
    int scr = DefaultScreen(dpy);
    screen_ = Rect{0, 0, DisplayWidth(dpy, scr), DisplayHeight(dpy, scr)};
    workArea_ = screen_;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) host_ = host;
    dnd_ = new X11Dnd(*this, host_);
    shm_ = sharedMemoryWorks(dpy);
    watchScreen();
    startReader(c);
    return true;
}

X11Display::Connection* X11Display::connect() {
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    XSetIOErrorExitHandler(dpy, &onIoExit, nullptr);
    auto* c = new Connection;
    c->dpy = dpy;
    c->poke = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    c->root = DefaultRootWindow(dpy);
    if (!atoms[0]) XInternAtoms(dpy, const_cast<char**>(kAtomNames), A_COUNT, False, atoms);
    XSetWindowAttributes attr{};
    attr.override_redirect = True;
    c->wake = XCreateWindow(dpy, c->root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect,
                            &attr);
    // Held keys repeat as presses only, without the releases in between.
    Bool supported = False;
    c->detectableRepeat = XkbSetDetectableAutoRepeat(dpy, True, &supported) && supported;
    if (XSupportsLocale()) XSetLocaleModifiers("");
    c->im = XOpenIM(dpy, nullptr, nullptr, nullptr);
    if (c->im)
        c->ic = XCreateIC(c->im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, c->wake,
                          XNFocusWindow, c->wake, nullptr);
    XFlush(dpy);
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(c);
    return c;
}

void X11Display::hookEventQueue(Connection* c) {
    // Once every extension of the connection is set up: each installs its own converters.
    int fd = ConnectionNumber(c->dpy);
    if (c->poke < 0 || fd < 0 || fd >= kHookedSockets) return;
    hookedConnections[size_t(fd)].store(c);
    for (int number = KeyPress; number < int(c->converters.size()); ++number)
        c->converters[size_t(number)] = XESetWireToEvent(c->dpy, number, &convertAndPoke);
    c->hooked = true;
}

void X11Display::startReader(Connection* c) {
    hookEventQueue(c);
    c->reader = std::thread([this, c] {
        tlsReader = true;
        if (readEvents(c)) closeConnection(c);
    });
}

X11Display::Connection* X11Display::myConnection() {
    if (tlsConnection.conn) return tlsConnection.conn;
    Connection* c = connect();
    if (!c) return nullptr;
    startReader(c);
    tlsConnection.display = this;
    tlsConnection.conn = c;
    return c;
}

void X11Display::threadEnded(Connection* c) {
    bool close;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        c->threadAlive = false;
        close = c->surfaces == 0;
    }
    if (close) releaseConnection(c);
}

void X11Display::releaseConnection(Connection* c) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find(connections_.begin(), connections_.end(), c);
        if (it == connections_.end()) return;
        // Once the program ends, the connection stays as it is: its reader goes on
        // waiting, and the server drops the connection with the process.
        if (finished_) return;
        connections_.erase(it);
        closing_.push_back(c);
    }
    // The reader closes the connection itself once it sees the flag: nobody waits for it
    // (the caller may hold the window system's lock that the reader needs).
    if (c->reader.joinable()) c->reader.detach();
    if (lost_) return; // a dead connection is left alone: its memory stays with the process
    std::lock_guard<std::mutex> lock(mutex_);
    // Under the lock: the reader deletes `c` and closes its counter under it too.
    c->released = true;
    c->wakeReader();
}

void X11Display::closeConnection(Connection* c) {
    if (c->ic) XDestroyIC(c->ic);
    if (c->im) XCloseIM(c->im);
    int fd = ConnectionNumber(c->dpy);
    forgetErrors(c->dpy); // before the address can be another connection's
    XCloseDisplay(c->dpy);
    if (c->hooked) {
        // A later connection may already have the same socket number: only ours goes.
        Connection* mine = c;
        hookedConnections[size_t(fd)].compare_exchange_strong(mine, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (c->poke >= 0) close(c->poke);
        closing_.erase(std::remove(closing_.begin(), closing_.end(), c), closing_.end());
        delete c;
    }
    closed_.notify_all();
}

bool X11Display::finish(uint32_t waitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_ = true;
    // A reader of a lost connection returns without closing it: nothing to wait for then.
    return closed_.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [this] { return closing_.empty() || lost_.load(); });
}

bool X11Display::readEvents(Connection* c) {
    // The reader never blocks inside Xlib: other threads wait for replies on the same
    // connection, which Xlib does not allow while one thread waits for events there. It
    // waits on the socket instead, and takes only the events already there. Events that
    // another thread's call brought along wake it through `poke` (see convertAndPoke), so
    // an idle reader sleeps until something happens; a connection that could not be hooked
    // looks again every 100 ms.
    pollfd fds[2] = {{ConnectionNumber(c->dpy), POLLIN, 0}, {c->poke, POLLIN, 0}};
    const int timeoutMs = c->hooked ? -1 : 100;
    for (;;) {
        if (c->released) return true;
        while (!lost_ && XPending(c->dpy) > 0) {
            XEvent ev;
            XNextEvent(c->dpy, &ev);
            if (lost_) return false;
            if (c->released) return true;
            if (isForgedInput(ev)) continue;
            // The input method sees every event first and may keep it.
            if (XFilterEvent(&ev, None)) continue;
            handleEvent(c, &ev);
        }
        if (lost_) return false;
        // A window shown again before the window manager let go of it is mapped when the
        // wait for that is over.
        int wait = mapOverdue(c);
        if (wait < 0 || (timeoutMs >= 0 && timeoutMs < wait)) wait = timeoutMs;
        if (poll(fds, 2, wait) > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            if (read(c->poke, &count, sizeof count) < 0) continue; // nothing to take: go on
        }
    }
}

void X11Display::pokeIfQueued(Connection* c) {
    // Called after a reply: events it brought along wait in Xlib's queue, not on the socket.
    if (XQLength(c->dpy) > 0) c->wakeReader();
}

void X11Display::lostFromHandler() {
    // The handler may run inside a call made under the window system's lock: the
    // session end is delivered from a thread of its own.
    if (lost_.exchange(true)) return;
    std::thread([this] {
        InputEvent e;
        e.kind = InputEvent::Kind::SessionEnded;
        deliver(e);
    }).detach();
}

int32_t X11Display::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(connections_.size());
}

int32_t X11Display::closingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(closing_.size());
}

// ---- Desktop services -------------------------------------------------------------

X11Services* X11Display::services() {
    std::lock_guard<std::mutex> lock(servicesMutex_);
    if (!services_ && !lost_) services_ = X11Services::start(*this);
    return services_;
}

bool X11Display::offerClipboardText(const std::u16string& text) {
    X11Services* s = services();
    return s && s->offer(text);
}

bool X11Display::readClipboardText(std::u16string* text) {
    X11Services* s = services();
    return s && s->read(text);
}

bool X11Display::addTrayIcon(uint32_t key, const TrayIcon& icon) {
    X11Services* s = services();
    return s && s->addTrayIcon(key, icon);
}

bool X11Display::modifyTrayIcon(uint32_t key, const TrayIcon& icon) {
    X11Services* s = services();
    return s && s->modifyTrayIcon(key, icon);
}

bool X11Display::deleteTrayIcon(uint32_t key) {
    X11Services* s = services();
    return s && s->deleteTrayIcon(key);
}

} // namespace plat::display
