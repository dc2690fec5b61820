#include "platform/display/X11Display.h"

namespace plat::display {
// Xlib's headers define macros named like two of ours; take them before they do.
using Shape = CursorShape;
constexpr InputEvent::Kind kExposeKind = InputEvent::Kind::Expose;
} // namespace plat::display

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#undef CursorShape
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/display/X11Dnd.h"
#include "platform/display/X11Keymap.h"
#include "platform/display/X11Services.h"
#include "platform/text/Text.h"

namespace plat::display {

namespace {

// Atoms are server-wide: interned once on the first connection.
enum AtomIndex {
    A_WM_PROTOCOLS,
    A_WM_DELETE_WINDOW,
    A_NET_WM_PING,
    A_NET_WM_NAME,
    A_NET_WM_ICON_NAME,
    A_UTF8_STRING,
    A_NET_WM_PID,
    A_NET_WM_STATE,
    A_NET_WM_STATE_ABOVE,
    A_NET_WM_STATE_SKIP_TASKBAR,
    A_NET_WM_STATE_MODAL,
    A_NET_WM_WINDOW_OPACITY,
    A_MOTIF_WM_HINTS,
    A_NET_WORKAREA,
    A_NET_WM_WINDOW_TYPE,
    A_NET_WM_WINDOW_TYPE_NORMAL,
    A_NET_WM_WINDOW_TYPE_DIALOG,
    A_NET_WM_WINDOW_TYPE_UTILITY,
    A_NET_WM_MOVERESIZE,
    A_NET_SUPPORTING_WM_CHECK,
    A_WM_STATE,
    A_NET_WM_STATE_HIDDEN,
    A_NET_WM_STATE_MAXIMIZED_VERT,
    A_NET_WM_STATE_MAXIMIZED_HORZ,
    A_NET_ACTIVE_WINDOW,
    A_NET_FRAME_EXTENTS,
    A_NET_WM_WINDOW_TYPE_POPUP_MENU,
    A_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
    A_NET_WM_ICON,
    A_COUNT
};

const char* const kAtomNames[A_COUNT] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_OPACITY",
    "_MOTIF_WM_HINTS",
    "_NET_WORKAREA",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_MOVERESIZE",
    "_NET_SUPPORTING_WM_CHECK",
    "WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_ICON",
};

Atom atoms[A_COUNT] = {};

constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            EnterWindowMask | LeaveWindowMask | PropertyChangeMask;

// The display whose connections the process-wide Xlib handlers report to.
X11Display* instance = nullptr;

// Xlib reports protocol errors to one handler for the whole process: remember the recent
// errors of each connection, with the request each answers, instead of ending the process.
// A caller that needs a verdict asks for the errors of its own requests only, so a round
// trip of another thread on the same connection can neither hide nor fake one.
struct RecordedError {
    unsigned long serial;
    unsigned char code;
};
constexpr size_t kRecordedErrors = 64; // per connection; older ones are of no use to anyone
std::mutex errorMutex;
std::map<::Display*, std::deque<RecordedError>> recordedErrors;

int onError(::Display* dpy, XErrorEvent* e) {
    std::lock_guard<std::mutex> lock(errorMutex);
    auto& list = recordedErrors[dpy];
    list.push_back(RecordedError{e->serial, e->error_code});
    if (list.size() > kRecordedErrors) list.pop_front();
    return 0;
}

// The code of the first error answering a request numbered `first` or later (0: none), and
// forgets those errors. Serial numbers wrap: compared as a signed distance.
unsigned char takeErrorSince(::Display* dpy, unsigned long first) {
    std::lock_guard<std::mutex> lock(errorMutex);
    auto it = recordedErrors.find(dpy);
    if (it == recordedErrors.end()) return 0;
    unsigned char code = 0;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end();) {
        if (long(e->serial - first) >= 0) {
            if (!code) code = e->code;
            e = list.erase(e);
        } else {
            ++e;
        }
    }
    return code;
}

// Whether a request numbered `first` or later was answered with `code`; forgets those errors.
bool refusedSince(::Display* dpy, unsigned long first, unsigned char code) {
    std::lock_guard<std::mutex> lock(errorMutex);
    auto it = recordedErrors.find(dpy);
    if (it == recordedErrors.end()) return false;
    bool found = false;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end();) {
        if (long(e->serial - first) >= 0) {
            found |= e->code == code;
            e = list.erase(e);
        } else {
            ++e;
        }
    }
    return found;
}

void forgetErrors(::Display* dpy) {
    std::lock_guard<std::mutex> lock(errorMutex);
    recordedErrors.erase(dpy);
}

// The 32-bit values of a property when it has the type asked for and 32-bit items; empty
// otherwise. Any client can write any type and format on our windows and the root: only
// what checks out is read, and never past what the server sent.
std::vector<long> readLongs(::Display* dpy, ::Window window, Atom property, Atom type, long max) {
    std::vector<long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, property, 0, max, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actual == type && format == 32)
            out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return out;
}

int onIoError(::Display*);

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

// Motif window-manager hints: flags, functions, decorations, input mode, status.
constexpr long kMwmFunctions = 1, kMwmDecorations = 2;
constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
// The direction of _NET_WM_MOVERESIZE that calls off a move or size begun before.
constexpr long kMoveResizeCancel = 11;
constexpr long kDecorBorder = 2, kDecorResizeH = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
               kDecorMaximize = 64;
// How long a window shown again waits at most for the window manager to let go of it after
// it was hidden: a manager that never says so still gets the map then.
constexpr uint64_t kWithdrawWaitMs = 1000;

uint64_t nowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

unsigned int cursorGlyph(Shape shape) {
    switch (shape) {
    case Shape::IBeam:
        return XC_xterm;
    case Shape::Wait:
    case Shape::AppStarting:
        return XC_watch;
    case Shape::Cross:
        return XC_crosshair;
    case Shape::SizeNWSE:
        return XC_bottom_right_corner;
    case Shape::SizeNESW:
        return XC_bottom_left_corner;
    case Shape::SizeWE:
        return XC_sb_h_double_arrow;
    case Shape::SizeNS:
        return XC_sb_v_double_arrow;
    case Shape::SizeAll:
        return XC_fleur;
    case Shape::No:
        return XC_X_cursor;
    case Shape::Hand:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

std::u16string fromUtf8(const char* s, int32_t n) {
    std::u16string out;
    int32_t need = text::toWide(text::kCodePageUtf8, s, n, nullptr, 0);
    if (need <= 0) return out;
    out.resize(size_t(need));
    text::toWide(text::kCodePageUtf8, s, n, out.data(), need);
    return out;
}

} // namespace

// Xlib's interface for extensions: the function that turns an event as it came over the
// wire into an XEvent, one per event number. Declared here: its header also defines
// macros that clash with ordinary names.
extern "C" {
using WireToEvent = Bool (*)(::Display*, XEvent*, xEvent*);
WireToEvent XESetWireToEvent(::Display*, int, WireToEvent);
}

struct X11Display::Connection {
    ::Display* dpy = nullptr;
    ::Window root = 0;
    ::Window wake = 0; // unmapped: the input context's window
    int poke = -1;     // an event counter that wakes the reader
    // Set (under the display's lock, with a poke) when the program lets the connection go:
    // the reader then closes it. Only the program can set it; nothing another client
    // sends over the wire stops a reader.
    std::atomic<bool> released{false};
    XIM im = nullptr;
    XIC ic = nullptr;
    std::thread reader;
    int32_t surfaces = 0;
    bool threadAlive = true;
    bool detectableRepeat = false;
    std::atomic<unsigned long> lastTime{0}; // of the last input event: activation needs it
    // Made on first use (cursorOf): a program shows few of them, and each one a theme
    // provides is read from its files.
    Cursor cursors[int(Shape::Hidden) + 1] = {};
    std::mutex cursorLock;
    // Xlib's own converters, called by ours (see hookEventQueue); set before the reader runs.
    std::array<WireToEvent, 128> converters{};
    bool hooked = false; // every event queued by another thread pokes the reader
};

namespace {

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
    if (queued && c && !tlsReader) {
        uint64_t one = 1;
        if (write(c->poke, &one, sizeof one) < 0) return queued; // a poke is already due
    }
    return queued;
}

} // namespace

struct X11Display::Surface {
    SurfaceId id = 0;
    Connection* conn = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    Rect rect;
    bool shown = false;
    bool mapped = false;
    SurfaceState state = SurfaceState::Normal;
    bool minimizing = false; // the next hide is the minimise that just began
    // Hidden while a window manager held it, and the manager has not let it go yet (the
    // window still has a WM_STATE). Until then a map reaches the manager as a request about
    // the window it is withdrawing, which some drop (icewm), and the state written for the
    // new map is removed with the old window's (EWMH): showing it again waits for the
    // withdrawal to end (ICCCM 4.1.4), kWithdrawWaitMs at most.
    bool withdrawing = false;
    uint64_t withdrawnAtMs = 0;
    bool mapDeferred = false;      // shown meanwhile: mapped once the manager has let go
    bool activateDeferred = false; // and activated then
    bool grabbed = false;
    Rect frame;
    bool stateSent = false; // _NET_WM_STATE changes go to the window manager now
    SurfaceHints hints;
    unsigned long configureSerial = 0; // the last move or size we asked for
    // Whether a window manager's frame holds the window, as of the events read so far: a
    // window's own configure events then give its place in the frame, not on the screen.
    bool framed = false;
    // A move or size was handed to the window manager and the button is not up yet as far as
    // we know: a release that reaches us first means the manager never took the pointer.
    bool moveResizeSent = false;
    Rect exposed; // the exposed area gathered so far
    // The shared image the back buffer goes through.
    XShmSegmentInfo shmInfo{};
    XImage* shmImage = nullptr;
};

namespace {

int onIoError(::Display*) {
    if (instance) instance->lostFromHandler();
    return 0;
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

X11Display* X11Display::open() {
    static bool threadsReady = XInitThreads() != 0;
    if (!threadsReady) {
        std::fprintf(stderr, "kinoptic: the X library cannot be used from several threads\n");
        return nullptr;
    }
    XSetErrorHandler(&onError);
    XSetIOErrorHandler(&onIoError);
    // A write to a server that has just gone away must fail as a broken connection, through
    // the handlers above, not end the process by SIGPIPE: unless the program chose otherwise.
    struct sigaction pipeAction{};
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
    // Back buffers go through shared memory when the server can attach a segment of ours
    // (it cannot over the network) and keeps 32 bits a pixel for the default depth.
    int formats = 0;
    bool fourBytes = false;
    if (XPixmapFormatValues* f = XListPixmapFormats(dpy, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (f[i].depth == DefaultDepth(dpy, scr) && f[i].bits_per_pixel == 32) fourBytes = true;
        XFree(f);
    }
    if (fourBytes && XShmQueryExtension(dpy)) {
        XShmSegmentInfo info{};
        info.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (info.shmid >= 0) {
            info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
            if (info.shmaddr != reinterpret_cast<char*>(-1)) {
                unsigned long first = NextRequest(dpy);
                XShmAttach(dpy, &info);
                XSync(dpy, False);
                shm_ = takeErrorSince(dpy, first) == 0;
                if (shm_) XShmDetach(dpy, &info);
                XSync(dpy, False);
                shmdt(info.shmaddr);
            }
            shmctl(info.shmid, IPC_RMID, nullptr);
        }
    }
    XSelectInput(dpy, c->root, PropertyChangeMask);
    int rrError = 0, major = 0, minor = 0;
    if (XRRQueryExtension(dpy, &randrEvents_, &rrError) && XRRQueryVersion(dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5)))
        XRRSelectInput(dpy, c->root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    else
        randrEvents_ = -1;
    readWindowManager();
    readWorkArea();
    readMonitors();
    startReader(c);
    return true;
}

// The pointer picture `shape` on connection `c`, made the first time it is asked for.
Cursor cursorOf(X11Display::Connection* c, Shape shape) {
    std::lock_guard<std::mutex> hold(c->cursorLock);
    Cursor& cursor = c->cursors[int(shape)];
    if (cursor) return cursor;
    if (shape == Shape::Hidden) {
        // An empty picture hides the pointer.
        char none = 0;
        Pixmap p = XCreateBitmapFromData(c->dpy, c->root, &none, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(c->dpy, p, p, &black, &black, 0, 0);
        XFreePixmap(c->dpy, p);
    } else {
        cursor = XCreateFontCursor(c->dpy, cursorGlyph(shape));
    }
    return cursor;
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
    uint64_t one = 1;
    if (c->poke >= 0 && write(c->poke, &one, sizeof one) < 0) return; // a poke is already due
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
    if (XQLength(c->dpy) > 0) {
        uint64_t one = 1;
        if (write(c->poke, &one, sizeof one) < 0) return; // the reader's timeout takes them
    }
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

// ---- Global state -------------------------------------------------------------------

bool X11Display::queryPointer(int32_t* x, int32_t* y, uint32_t* buttons) const {
    if (lost_) return false;
    ::Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    bool ok = XQueryPointer(service_->dpy, service_->root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    pokeIfQueued(service_);
    if (!ok) return false;
    if (x) *x = rx;
    if (y) *y = ry;
    if (buttons)
        *buttons = ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) |
                   ((mask & Button2Mask) ? 4u : 0u);
    return true;
}

bool X11Display::queryKeys(uint8_t* down) const {
    if (lost_) return false;
    char keys[32] = {};
    XQueryKeymap(service_->dpy, keys);
    pokeIfQueued(service_);
    std::memset(down, 0, 256);
    for (int code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        KeySym sym = XkbKeycodeToKeysym(service_->dpy, KeyCode(code), 0, 0);
        if (uint32_t vk = X11Keymap::virtualKey(sym)) down[vk] = 0x80;
        if (uint32_t side = X11Keymap::sideKey(sym)) down[side] = 0x80;
    }
    uint32_t buttons = 0;
    if (queryPointer(nullptr, nullptr, &buttons)) {
        if (buttons & 1) down[0x01] = 0x80;
        if (buttons & 2) down[0x02] = 0x80;
        if (buttons & 4) down[0x04] = 0x80;
    }
    return true;
}

// ---- Surfaces -----------------------------------------------------------------------

X11Display::Surface* X11Display::find(SurfaceId id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

const X11Display::Surface* X11Display::find(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

bool X11Display::isSurfaceWindow(unsigned long window) const {
    std::lock_guard<std::mutex> lock(windowsMutex_);
    return surfaceWindows_.count(window) > 0;
}

X11Display::Surface* X11Display::findWindow(unsigned long window) {
    for (auto& [id, s] : surfaces_)
        if (s->window == window) return s.get();
    return nullptr;
}

unsigned long X11Display::windowOf(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? s->window : 0;
}

int32_t X11Display::surfaceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(surfaces_.size());
}

int32_t X11Display::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(connections_.size());
}

int32_t X11Display::closingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(closing_.size());
}

Rect X11Display::screenRect() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return screen_;
}

Rect X11Display::workArea() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return workArea_;
}

std::vector<Monitor> X11Display::monitors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return monitors_;
}

void X11Display::readMonitors() {
    ::Display* dpy = service_->dpy;
    std::vector<Monitor> found;
    Rect screen{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
    if (randrEvents_ >= 0) {
        int n = 0;
        if (XRRMonitorInfo* m = XRRGetMonitors(dpy, service_->root, True, &n)) {
            for (int i = 0; i < n; ++i) {
                Rect r{m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height};
                auto at = m[i].primary ? found.begin() : found.end();
                found.insert(at, Monitor{r, r});
            }
            XRRFreeMonitors(m);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    screen_ = screen;
    if (found.empty()) found.push_back(Monitor{screen, screen});
    // The desktop's work area leaves out the panels; each monitor keeps its share of it.
    for (Monitor& m : found) {
        Rect w = intersect(m.rect, workArea_);
        m.work = w.isEmpty() ? m.rect : w;
    }
    monitors_ = found;
}

void X11Display::readWindowManager() {
    // No lock of ours is held across these round trips: this runs on the service
    // connection's reader, which stays inside Xlib for good if the server goes away here.
    // The errors they provoke (a check window that is gone) are of their own requests and
    // are never mistaken for another call's verdict (see refusedSince).
    ::Display* dpy = service_->dpy;
    auto checkOf = [&](::Window w) {
        std::vector<long> v = readLongs(dpy, w, atoms[A_NET_SUPPORTING_WM_CHECK], XA_WINDOW, 1);
        return v.size() == 1 ? ::Window(v[0]) : ::Window(0);
    };
    // A window manager that left keeps its property on the root window: only a check
    // window that still names itself counts. Its end is watched.
    ::Window check = checkOf(service_->root);
    bool managed = check && checkOf(check) == check;
    if (managed) XSelectInput(dpy, check, StructureNotifyMask);
    wm_ = managed;
}

void X11Display::readWorkArea() {
    std::vector<long> v = readLongs(service_->dpy, service_->root, atoms[A_NET_WORKAREA], XA_CARDINAL, 4);
    std::lock_guard<std::mutex> lock(mutex_);
    Rect area = screen_;
    if (v.size() >= 4) {
        Rect r{int32_t(v[0]), int32_t(v[1]), int32_t(v[0] + v[2]), int32_t(v[1] + v[3])};
        if (!r.isEmpty()) area = r;
    }
    workArea_ = area;
}

SurfaceId X11Display::createSurface(const Rect& rect) {
    if (lost_) return 0;
    Connection* c = myConnection();
    if (!c) return 0;
    ::Display* dpy = c->dpy;
    XSetWindowAttributes attr{};
    // No background: the server never clears what the back buffer is about to cover.
    attr.background_pixmap = None;
    attr.bit_gravity = NorthWestGravity;
    attr.event_mask = kEventMask;
    attr.cursor = cursorOf(c, cursor_);
    ::Window win = XCreateWindow(dpy, c->root, rect.left, rect.top, unsigned(std::max(1, rect.width())),
                                 unsigned(std::max(1, rect.height())), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask | CWCursor, &attr);
    Atom protocols[] = {atoms[A_WM_DELETE_WINDOW], atoms[A_NET_WM_PING]};
    XSetWMProtocols(dpy, win, protocols, 2);
    XClassHint cls{const_cast<char*>("kinoptic"), const_cast<char*>("Kinoptic")};
    XSetClassHint(dpy, win, &cls);
    long pid = long(getpid());
    XChangeProperty(dpy, win, atoms[A_NET_WM_PID], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XChangeProperty(dpy, win, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host_.data()), int(host_.size()));
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    XSetWMHints(dpy, win, &wm);
    X11Dnd::markAware(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    XFlush(dpy);

    auto s = std::make_unique<Surface>();
    s->conn = c;
    s->window = win;
    s->gc = gc;
    s->rect = rect;
    {
        std::lock_guard<std::mutex> windows(windowsMutex_);
        surfaceWindows_.insert(win);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    s->id = nextId_++;
    ++c->surfaces;
    SurfaceId id = s->id;
    surfaces_[id] = std::move(s);
    writeHints(surfaces_[id].get());
    return id;
}

namespace {

void dropSharedImage(::Display* dpy, X11Display::Surface* s);

} // namespace

void X11Display::destroySurface(SurfaceId id) {
    std::unique_ptr<Surface> s;
    bool closeConnection = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = surfaces_.find(id);
        if (it == surfaces_.end()) return;
        s = std::move(it->second);
        surfaces_.erase(it);
        closeConnection = --s->conn->surfaces == 0 && !s->conn->threadAlive;
    }
    {
        std::lock_guard<std::mutex> windows(windowsMutex_);
        surfaceWindows_.erase(s->window);
    }
    dnd_->forget(s->window);
    if (lost_) {
        // Freeing would talk to a server that is gone: the surface stays with the process,
        // as its connection does.
        std::lock_guard<std::mutex> lock(mutex_);
        lostSurfaces_.push_back(std::move(s));
        return;
    }
    ::Display* dpy = s->conn->dpy;
    if (s->shmImage) dropSharedImage(dpy, s.get());
    XFreeGC(dpy, s->gc);
    XDestroyWindow(dpy, s->window);
    XFlush(dpy);
    if (closeConnection) releaseConnection(s->conn);
}

void X11Display::placeSurface(SurfaceId id, const Rect& rect) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    bool sized = rect.width() != s->rect.width() || rect.height() != s->rect.height();
    s->rect = rect;
    ::Display* dpy = s->conn->dpy;
    s->configureSerial = NextRequest(dpy);
    XMoveResizeWindow(dpy, s->window, rect.left, rect.top, unsigned(std::max(1, rect.width())),
                      unsigned(std::max(1, rect.height())));
    if (sized && !s->hints.resizable) writeHints(s); // the fixed size follows
    XFlush(dpy);
}

void X11Display::showSurface(SurfaceId id, bool show) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    ::Display* dpy = s->conn->dpy;
    if (!show && s->minimizing) {
        // The window system hides what it minimises: the icon stays.
        s->minimizing = false;
        return;
    }
    if (s->shown == show) return;
    s->shown = show;
    if (show) {
        if (s->withdrawing && nowMs() - s->withdrawnAtMs < kWithdrawWaitMs) {
            // Mapped once the manager has let go of the hidden window. The reader looks for
            // that, and maps it anyway when the wait is over: poked, it sets its timeout.
            s->mapDeferred = true;
            uint64_t one = 1;
            if (write(s->conn->poke, &one, sizeof one) < 0) return; // a poke is already due
            return;
        }
        s->withdrawing = false;
        mapSurface(s);
    } else {
        if (s->grabbed) {
            XUngrabPointer(dpy, CurrentTime);
            XUngrabKeyboard(dpy, CurrentTime);
            s->grabbed = false;
        }
        s->stateSent = false;
        if (s->mapped && !s->hints.popup && hasWindowManager() && !s->withdrawing) {
            s->withdrawing = true;
            s->withdrawnAtMs = nowMs();
        }
        s->mapped = false;
        s->mapDeferred = false;
        s->activateDeferred = false;
        XWithdrawWindow(dpy, s->window, DefaultScreen(dpy));
    }
    XFlush(dpy);
}

void X11Display::mapSurface(Surface* s) {
    ::Display* dpy = s->conn->dpy;
    writeState(s);
    s->stateSent = true;
    bool iconic = s->state == SurfaceState::Minimized;
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = iconic ? IconicState : NormalState;
    XSetWMHints(dpy, s->window, &wm);
    if (!iconic || hasWindowManager()) {
        XMapWindow(dpy, s->window);
        s->mapped = true;
    }
    if (s->hints.popup && s->mapped) {
        // A pop-up holds the pointer and the keyboard while it is open: a click elsewhere
        // still reaches us and closes it.
        XGrabPointer(dpy, s->window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        XGrabKeyboard(dpy, s->window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        s->grabbed = true;
    }
}

void X11Display::endWithdrawal(Surface* s) {
    s->withdrawing = false;
    if (!s->mapDeferred) return;
    s->mapDeferred = false;
    mapSurface(s);
    if (s->activateDeferred) requestActivation(s);
    s->activateDeferred = false;
    XFlush(s->conn->dpy);
}

int X11Display::mapOverdue(Connection* c) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lost_) return -1;
    int next = -1;
    uint64_t now = nowMs();
    for (auto& [id, s] : surfaces_) {
        if (s->conn != c || !s->mapDeferred) continue;
        uint64_t due = s->withdrawnAtMs + kWithdrawWaitMs;
        if (now >= due) {
            endWithdrawal(s.get());
        } else if (next < 0 || due - now < uint64_t(next)) {
            next = int(due - now);
        }
    }
    return next;
}

void X11Display::setStacking(const SurfaceId* bottomToTop, int32_t count) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Restack the shown windows of each connection, top first, as the server wants them.
    std::map<Connection*, std::vector<::Window>> order;
    for (int32_t i = count - 1; i >= 0; --i)
        if (Surface* s = find(bottomToTop[i]); s && s->shown) order[s->conn].push_back(s->window);
    for (auto& [c, windows] : order) {
        if (windows.size() < 2) continue;
        XRestackWindows(c->dpy, windows.data(), int(windows.size()));
        XFlush(c->dpy);
    }
}

void X11Display::setTitle(SurfaceId id, const std::string& utf8Title) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    ::Display* dpy = s->conn->dpy;
    auto* bytes = reinterpret_cast<const unsigned char*>(utf8Title.data());
    int n = int(utf8Title.size());
    XChangeProperty(dpy, s->window, atoms[A_NET_WM_NAME], atoms[A_UTF8_STRING], 8, PropModeReplace, bytes, n);
    XChangeProperty(dpy, s->window, atoms[A_NET_WM_ICON_NAME], atoms[A_UTF8_STRING], 8, PropModeReplace,
                    bytes, n);
    // The old name property, for window managers that read only that one.
    XTextProperty prop{};
    char* list[] = {const_cast<char*>(utf8Title.c_str())};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
        XSetWMName(dpy, s->window, &prop);
        XSetWMIconName(dpy, s->window, &prop);
        XFree(prop.value);
    }
    XFlush(dpy);
}

void X11Display::setHints(SurfaceId id, const SurfaceHints& hints) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    SurfaceHints old = s->hints;
    s->hints = hints;
    writeHints(s);
    if (s->stateSent) {
        // A mapped window's state belongs to the window manager: ask it for each change.
        if (old.topmost != hints.topmost) changeState(s, atoms[A_NET_WM_STATE_ABOVE], hints.topmost);
        if (old.taskbarButton != hints.taskbarButton)
            changeState(s, atoms[A_NET_WM_STATE_SKIP_TASKBAR], !hints.taskbarButton);
        if (old.modal != hints.modal) changeState(s, atoms[A_NET_WM_STATE_MODAL], hints.modal);
    }
    XFlush(s->conn->dpy);
}

void X11Display::writeHints(Surface* s) {
    ::Display* dpy = s->conn->dpy;
    const SurfaceHints& h = s->hints;
    // Size: the position is the program's; a window that may not be resized keeps its size.
    XSizeHints size{};
    size.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    size.x = s->rect.left;
    size.y = s->rect.top;
    size.width = std::max(1, s->rect.width());
    size.height = std::max(1, s->rect.height());
    size.win_gravity = StaticGravity;
    if (!h.resizable) {
        size.flags |= PMinSize | PMaxSize;
        size.min_width = size.max_width = size.width;
        size.min_height = size.max_height = size.height;
    }
    XSetWMNormalHints(dpy, s->window, &size);
    // Frame and functions.
    // Without its system menu a frame offers neither close nor the boxes, as the menu
    // holds those commands.
    long functions = kFuncMove;
    long decorations = 0;
    if (h.resizable) functions |= kFuncResize;
    if (h.systemMenu) functions |= kFuncClose;
    if (h.systemMenu && h.minimizeBox) functions |= kFuncMinimize;
    if (h.systemMenu && h.maximizeBox) functions |= kFuncMaximize;
    if (h.decorated) {
        decorations = kDecorBorder | kDecorTitle;
        if (h.resizable) decorations |= kDecorResizeH;
        if (h.systemMenu) decorations |= kDecorMenu;
        if (h.systemMenu && h.minimizeBox) decorations |= kDecorMinimize;
        if (h.systemMenu && h.maximizeBox) decorations |= kDecorMaximize;
    }
    long motif[5] = {kMwmFunctions | kMwmDecorations, functions, decorations, 0, 0};
    XChangeProperty(dpy, s->window, atoms[A_MOTIF_WM_HINTS], atoms[A_MOTIF_WM_HINTS], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    // Owner and kind.
    const Surface* owner = h.owner ? find(h.owner) : nullptr;
    if (owner)
        XSetTransientForHint(dpy, s->window, owner->window);
    else
        XDeleteProperty(dpy, s->window, XA_WM_TRANSIENT_FOR);
    Atom type =
        atoms[h.popup ? (h.dropDown ? A_NET_WM_WINDOW_TYPE_DROPDOWN_MENU : A_NET_WM_WINDOW_TYPE_POPUP_MENU)
              : h.utility ? A_NET_WM_WINDOW_TYPE_UTILITY
                          : (owner ? A_NET_WM_WINDOW_TYPE_DIALOG : A_NET_WM_WINDOW_TYPE_NORMAL)];
    if (!s->mapped) {
        // Pop-ups bypass the window manager; the change counts from the next map.
        XSetWindowAttributes attr{};
        attr.override_redirect = h.popup ? True : False;
        XChangeWindowAttributes(dpy, s->window, CWOverrideRedirect, &attr);
    }
    XChangeProperty(dpy, s->window, atoms[A_NET_WM_WINDOW_TYPE], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (h.opacity == 255) {
        XDeleteProperty(dpy, s->window, atoms[A_NET_WM_WINDOW_OPACITY]);
    } else {
        unsigned long opacity = (0xFFFFFFFFul / 255ul) * h.opacity;
        XChangeProperty(dpy, s->window, atoms[A_NET_WM_WINDOW_OPACITY], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&opacity), 1);
    }
    // Shape: the listed rectangles, or the whole window when there are none.
    if (h.shape.empty()) {
        XShapeCombineMask(dpy, s->window, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        for (const Rect& r : h.shape)
            if (!r.isEmpty())
                rects.push_back(XRectangle{short(r.left), short(r.top), (unsigned short)r.width(),
                                           (unsigned short)r.height()});
        XShapeCombineRectangles(dpy, s->window, ShapeBounding, 0, 0, rects.data(), int(rects.size()),
                                ShapeSet, Unsorted);
    }
    if (!s->stateSent) writeState(s);
}

void X11Display::writeState(Surface* s) {
    std::vector<Atom> state;
    if (s->hints.topmost) state.push_back(atoms[A_NET_WM_STATE_ABOVE]);
    if (!s->hints.taskbarButton) state.push_back(atoms[A_NET_WM_STATE_SKIP_TASKBAR]);
    if (s->hints.modal) state.push_back(atoms[A_NET_WM_STATE_MODAL]);
    if (s->state == SurfaceState::Maximized) {
        state.push_back(atoms[A_NET_WM_STATE_MAXIMIZED_VERT]);
        state.push_back(atoms[A_NET_WM_STATE_MAXIMIZED_HORZ]);
    }
    XChangeProperty(s->conn->dpy, s->window, atoms[A_NET_WM_STATE], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state.data()), int(state.size()));
}

void X11Display::changeState(Surface* s, unsigned long atom, bool on) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = s->window;
    ev.xclient.message_type = atoms[A_NET_WM_STATE];
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0; // add or remove
    ev.xclient.data.l[1] = long(atom);
    ev.xclient.data.l[3] = 1; // from an application
    XSendEvent(s->conn->dpy, s->conn->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    // Without a window manager nobody answers: keep the property right ourselves.
    if (!hasWindowManager()) writeState(s);
}

// ---- Presenting ---------------------------------------------------------------------

namespace {

void dropSharedImage(::Display* dpy, X11Display::Surface* s) {
    XShmDetach(dpy, &s->shmInfo);
    XDestroyImage(s->shmImage); // frees only the structure: the data is the segment
    shmdt(s->shmInfo.shmaddr);
    s->shmImage = nullptr;
}

} // namespace

bool X11Display::putShared(Surface* s, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                           const Rect* rects, int32_t count) {
    ::Display* dpy = s->conn->dpy;
    if (s->shmImage && (s->shmImage->width != width || s->shmImage->height != height))
        dropSharedImage(dpy, s);
    if (!s->shmImage) {
        int scr = DefaultScreen(dpy);
        XImage* img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap,
                                      nullptr, &s->shmInfo, unsigned(width), unsigned(height));
        if (!img) return false;
        s->shmInfo.shmid =
            shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (s->shmInfo.shmid < 0) {
            XDestroyImage(img);
            return false;
        }
        s->shmInfo.shmaddr = img->data = static_cast<char*>(shmat(s->shmInfo.shmid, nullptr, 0));
        s->shmInfo.readOnly = False;
        bool attached = s->shmInfo.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &s->shmInfo);
        XSync(dpy, False);
        // The segment goes away with its last user, even if the process dies.
        shmctl(s->shmInfo.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (s->shmInfo.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s->shmInfo.shmaddr);
            img->data = nullptr;
            XDestroyImage(img);
            return false;
        }
        s->shmImage = img;
    }
    XImage* img = s->shmImage;
    for (int32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(img->data + size_t(y) * size_t(img->bytes_per_line) + size_t(r.left) * 4,
                        pixels + size_t(y) * size_t(stride) + size_t(r.left) * 4, size_t(r.width()) * 4);
        XShmPutImage(dpy, s->window, s->gc, img, r.left, r.top, r.left, r.top, unsigned(r.width()),
                     unsigned(r.height()), False);
    }
    // The server reads the segment later: wait for it before the next present writes there.
    XSync(dpy, False);
    pokeIfQueued(s->conn);
    return true;
}

void X11Display::present(SurfaceId id, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                         const Rect* rects, int32_t count) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s || !pixels) return;
    std::vector<Rect> parts;
    Rect bounds{0, 0, width, height};
    for (int32_t i = 0; i < count; ++i) {
        Rect r = intersect(rects[i], bounds);
        if (!r.isEmpty()) parts.push_back(r);
    }
    if (parts.empty()) return;
    if (shm_ && putShared(s, pixels, stride, width, height, parts.data(), int32_t(parts.size()))) return;
    // Without shared memory the image travels in the request: wrap the buffer as it is.
    ::Display* dpy = s->conn->dpy;
    int scr = DefaultScreen(dpy);
    XImage* img = XCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)), unsigned(width),
                               unsigned(height), 32, stride);
    if (!img) return;
    for (const Rect& r : parts)
        XPutImage(dpy, s->window, s->gc, img, r.left, r.top, r.left, r.top, unsigned(r.width()),
                  unsigned(r.height()));
    img->data = nullptr; // the pixels are the caller's
    XDestroyImage(img);
    XFlush(dpy);
}

void X11Display::setCursor(Shape shape) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (cursor_ == shape) return;
    cursor_ = shape;
    std::vector<::Display*> touched;
    for (auto& [id, s] : surfaces_) {
        XDefineCursor(s->conn->dpy, s->window, cursorOf(s->conn, shape));
        if (std::find(touched.begin(), touched.end(), s->conn->dpy) == touched.end())
            touched.push_back(s->conn->dpy);
    }
    for (::Display* dpy : touched)
        XFlush(dpy);
}

bool X11Display::grabPointer(SurfaceId id, Shape shape) {
    if (lost_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    // Only a window on the screen can hold the pointer.
    if (!s || !s->mapped) return false;
    ::Display* dpy = s->conn->dpy;
    // Every event of the pointer is reported to the window, wherever the pointer is.
    int status = XGrabPointer(dpy, s->window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, None, cursorOf(s->conn, shape), CurrentTime);
    XFlush(dpy);
    if (status != GrabSuccess) return false;
    s->grabbed = true;
    return true;
}

void X11Display::ungrabPointer(SurfaceId id) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s || !s->grabbed) return;
    XUngrabPointer(s->conn->dpy, CurrentTime);
    s->grabbed = false;
    XFlush(s->conn->dpy);
}

bool X11Display::windowRectAt(int32_t x, int32_t y, Rect* out) const {
    if (lost_) return false;
    ::Display* dpy = service_->dpy;
    ::Window root = service_->root;
    // The top-most child of the root at the point: a window manager's frame, or a window
    // it does not manage.
    int rx = 0, ry = 0;
    ::Window child = None;
    bool ok = XTranslateCoordinates(dpy, root, root, x, y, &rx, &ry, &child) && child != None;
    XWindowAttributes wa{};
    ok = ok && XGetWindowAttributes(dpy, child, &wa) && wa.c_class == InputOutput;
    pokeIfQueued(service_);
    if (!ok) return false;
    if (out)
        *out =
            Rect{wa.x, wa.y, wa.x + wa.width + 2 * wa.border_width, wa.y + wa.height + 2 * wa.border_width};
    return true;
}

namespace {

// One colour channel of a pixel as 8 bits, from the mask it has in the image.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    unsigned long max = mask >> shift;
    return uint32_t(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

bool X11Display::readScreen(const Rect& r, std::vector<uint32_t>* out) const {
    if (lost_ || !out || r.isEmpty()) return false;
    ::Display* dpy = service_->dpy;
    XImage* img = XGetImage(dpy, service_->root, r.left, r.top, unsigned(r.width()), unsigned(r.height()),
                            AllPlanes, ZPixmap);
    pokeIfQueued(service_);
    if (!img) return false;
    out->resize(size_t(r.width()) * size_t(r.height()));
    for (int32_t y = 0; y < r.height(); ++y)
        for (int32_t x = 0; x < r.width(); ++x) {
            unsigned long p = XGetPixel(img, x, y);
            (*out)[size_t(y) * size_t(r.width()) + size_t(x)] = (channel(p, img->red_mask) << 16) |
                                                                (channel(p, img->green_mask) << 8) |
                                                                channel(p, img->blue_mask);
        }
    XDestroyImage(img);
    return true;
}

bool X11Display::beginSystemMove(SurfaceId id, int32_t screenX, int32_t screenY) {
    return sendMoveResize(id, 8, screenX, screenY); // 8: move
}

bool X11Display::beginSystemResize(SurfaceId id, int32_t hit, int32_t screenX, int32_t screenY) {
    // The window manager's directions run clockwise from the top-left corner.
    static constexpr struct {
        int32_t hit;
        long direction;
    } kEdges[] = {{13, 0}, {12, 1}, {14, 2}, {11, 3}, {17, 4}, {15, 5}, {16, 6}, {10, 7}};
    for (auto& e : kEdges)
        if (e.hit == hit) return sendMoveResize(id, e.direction, screenX, screenY);
    return false;
}

bool X11Display::sendMoveResize(SurfaceId id, long direction, int32_t screenX, int32_t screenY) {
    // Only a window manager moves windows; without one the caller runs its own loop.
    if (lost_ || !hasWindowManager()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return false;
    ::Display* dpy = s->conn->dpy;
    XUngrabPointer(dpy, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = s->window;
    ev.xclient.message_type = atoms[A_NET_WM_MOVERESIZE];
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = screenX;
    ev.xclient.data.l[1] = screenY;
    ev.xclient.data.l[2] = direction;
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1; // from an application
    XSendEvent(dpy, s->conn->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
    s->moveResizeSent = true;
    return true;
}

void X11Display::cancelMoveResize(Connection* c, unsigned long window) {
    // The button came up before the window manager took the pointer: some managers would
    // otherwise go on moving the window with no button held.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = atoms[A_NET_WM_MOVERESIZE];
    ev.xclient.format = 32;
    ev.xclient.data.l[2] = kMoveResizeCancel;
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1; // from an application
    XSendEvent(c->dpy, c->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(c->dpy);
}

Rect X11Display::frameExtents(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? s->frame : Rect{};
}

void X11Display::setIcons(SurfaceId id, const std::vector<IconImage>& icons) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    // Width, height and the pixels of each picture, one C long for each value.
    std::vector<long> data;
    for (const IconImage& i : icons) {
        if (i.width <= 0 || i.height <= 0 || i.argb.size() != size_t(i.width) * size_t(i.height)) continue;
        data.push_back(i.width);
        data.push_back(i.height);
        for (uint32_t px : i.argb)
            data.push_back(long(px));
    }
    if (data.empty())
        XDeleteProperty(s->conn->dpy, s->window, atoms[A_NET_WM_ICON]);
    else
        XChangeProperty(s->conn->dpy, s->window, atoms[A_NET_WM_ICON], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    XFlush(s->conn->dpy);
}

namespace {

// The modifier masks of the X server for the platform's modifier bits; Win is Super.
unsigned int maskOf(uint32_t modifiers) {
    return ((modifiers & 1) ? Mod1Mask : 0u) | ((modifiers & 2) ? ControlMask : 0u) |
           ((modifiers & 4) ? ShiftMask : 0u) | ((modifiers & 8) ? Mod4Mask : 0u);
}

// Caps Lock (Lock) and Num Lock (Mod2) change nothing for a hot key: grab every mix of them.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

bool X11Display::grabHotKey(uint32_t modifiers, uint32_t virtualKey) {
    if (lost_) return false;
    KeySym sym = X11Keymap::keysym(virtualKey);
    std::lock_guard<std::mutex> lock(mutex_);
    ::Display* dpy = service_->dpy;
    KeyCode code = sym ? XKeysymToKeycode(dpy, sym) : 0;
    if (!code) return false;
    // A key another client grabbed answers BadAccess: wait for the server's verdict. Xlib
    // lets go of the connection while it calls the error handler, so a reader thread that
    // took the error off the wire could still be reporting it when XSync here returns: the
    // connection stays ours until the verdict has been read (the handler runs on this thread).
    XLockDisplay(dpy);
    struct Unlock {
        ::Display* dpy;
        ~Unlock() { XUnlockDisplay(dpy); }
    } unlock{dpy};
    unsigned long first = NextRequest(dpy);
    for (unsigned int lock : kLockVariants)
        XGrabKey(dpy, code, maskOf(modifiers) | lock, service_->root, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    if (refusedSince(dpy, first, BadAccess)) {
        for (unsigned int lock : kLockVariants)
            XUngrabKey(dpy, code, maskOf(modifiers) | lock, service_->root);
        XFlush(dpy);
        pokeIfQueued(service_);
        return false;
    }
    pokeIfQueued(service_);
    return true;
}

void X11Display::ungrabHotKey(uint32_t modifiers, uint32_t virtualKey) {
    if (lost_) return;
    KeySym sym = X11Keymap::keysym(virtualKey);
    std::lock_guard<std::mutex> lock(mutex_);
    ::Display* dpy = service_->dpy;
    KeyCode code = sym ? XKeysymToKeycode(dpy, sym) : 0;
    if (!code) return;
    for (unsigned int lock : kLockVariants)
        XUngrabKey(dpy, code, maskOf(modifiers) | lock, service_->root);
    XFlush(dpy);
}

void X11Display::activateSurface(SurfaceId id) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    if (s->mapDeferred) s->activateDeferred = true; // once it is mapped
    if (!s->mapped) return;
    requestActivation(s);
    XFlush(s->conn->dpy);
}

void X11Display::requestActivation(Surface* s) {
    ::Display* dpy = s->conn->dpy;
    if (hasWindowManager()) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = s->window;
        ev.xclient.message_type = atoms[A_NET_ACTIVE_WINDOW];
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // from an application
        ev.xclient.data.l[1] = long(s->conn->lastTime.load());
        XSendEvent(dpy, s->conn->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
        XRaiseWindow(dpy, s->window);
        XSetInputFocus(dpy, s->window, RevertToParent, CurrentTime);
    }
}

void X11Display::setSurfaceState(SurfaceId id, SurfaceState state) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s || s->state == state) return;
    SurfaceState old = s->state;
    s->state = state;
    ::Display* dpy = s->conn->dpy;
    bool wm = hasWindowManager();
    if (state == SurfaceState::Minimized) {
        s->minimizing = true;
        if (s->mapped) {
            if (wm) {
                XIconifyWindow(dpy, s->window, DefaultScreen(dpy));
            } else {
                // Nobody keeps an icon without a window manager: the window just goes.
                XUnmapWindow(dpy, s->window);
                s->mapped = false;
            }
        }
    } else if (old == SurfaceState::Minimized && s->shown && !s->mapDeferred) {
        XMapWindow(dpy, s->window); // brings an icon back, or the window without a manager
        s->mapped = true;
    }
    bool maximized = state == SurfaceState::Maximized;
    if ((old == SurfaceState::Maximized) != maximized) {
        if (s->stateSent) {
            changeState(s, atoms[A_NET_WM_STATE_MAXIMIZED_VERT], maximized);
            changeState(s, atoms[A_NET_WM_STATE_MAXIMIZED_HORZ], maximized);
        } else {
            writeState(s);
        }
    }
    XFlush(dpy);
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

// ---- Events -------------------------------------------------------------------------

void X11Display::handleEvent(Connection* c, void* xevent) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    using K = InputEvent::Kind;
    if (ev.type == MappingNotify) {
        // Keys or modifiers were remapped (a new layout, xmodmap): Xlib's copy of the map is
        // stale until it is told.
        XRefreshKeyboardMapping(&ev.xmapping);
        return;
    }
    InputEvent e;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (c == service_ && randrEvents_ >= 0 && ev.type >= randrEvents_ &&
            ev.type < randrEvents_ + RRNumberEvents) {
            e.surface = 0;
        } else if (c == service_ && (ev.type == KeyPress || ev.type == KeyRelease) &&
                   ev.xkey.window == c->root) {
            e.surface = 0; // a grabbed hot key
        } else if (c == service_ && ev.type == DestroyNotify && !findWindow(ev.xdestroywindow.window)) {
            // The window manager's check window went: it has left.
            e.surface = 0;
            ev.type = PropertyNotify;
            ev.xproperty.window = c->root;
            ev.xproperty.atom = atoms[A_NET_SUPPORTING_WM_CHECK];
        } else if (c == service_ && ev.type == PropertyNotify && ev.xproperty.window == c->root) {
            if (ev.xproperty.atom != atoms[A_NET_WORKAREA] &&
                ev.xproperty.atom != atoms[A_NET_SUPPORTING_WM_CHECK])
                return;
        } else if (Surface* s = findWindow(ev.xany.window)) {
            e.surface = s->id;
        } else {
            return; // not one of our windows
        }
    }
    if (randrEvents_ >= 0 && ev.type >= randrEvents_ && ev.type < randrEvents_ + RRNumberEvents) {
        // Monitors came, went or changed.
        XRRUpdateConfiguration(&ev);
        readMonitors();
        return;
    }
    switch (ev.type) {
    case KeyPress:
    case KeyRelease:
        c->lastTime = ev.xkey.time;
        break;
    case ButtonPress:
    case ButtonRelease:
        c->lastTime = ev.xbutton.time;
        break;
    case PropertyNotify:
        c->lastTime = ev.xproperty.time;
        break;
    default:
        break;
    }
    if (c == service_ && (ev.type == KeyPress || ev.type == KeyRelease) && ev.xkey.window == c->root) {
        // A hot key: held keys repeat as presses, which the registration may refuse.
        auto& down = hotKeysDown_;
        auto it = std::find(down.begin(), down.end(), ev.xkey.keycode);
        if (ev.type == KeyRelease) {
            if (it != down.end()) down.erase(it);
            return;
        }
        e.repeat = it != down.end();
        if (!e.repeat) down.push_back(ev.xkey.keycode);
        e.kind = K::HotKey;
        e.virtualKey = X11Keymap::virtualKey(XkbKeycodeToKeysym(c->dpy, KeyCode(ev.xkey.keycode), 0, 0));
        unsigned int st = ev.xkey.state;
        e.modifiers = ((st & Mod1Mask) ? 1u : 0u) | ((st & ControlMask) ? 2u : 0u) |
                      ((st & ShiftMask) ? 4u : 0u) | ((st & Mod4Mask) ? 8u : 0u);
        deliver(e);
        return;
    }
    if (e.surface && dnd_->handle(c->dpy, xevent)) return;
    switch (ev.type) {
    case PropertyNotify:
        if (!e.surface) {
            readWindowManager();
            readWorkArea();
            readMonitors();
        } else if (ev.xproperty.atom == atoms[A_WM_STATE] || ev.xproperty.atom == atoms[A_NET_WM_STATE] ||
                   ev.xproperty.atom == atoms[A_NET_FRAME_EXTENTS]) {
            readSurfaceState(c, e.surface);
        }
        return;
    case KeyPress:
    case KeyRelease:
        handleKey(c, xevent);
        return;
    case ButtonPress:
    case ButtonRelease: {
        bool down = ev.type == ButtonPress;
        e.x = ev.xbutton.x_root;
        e.y = ev.xbutton.y_root;
        unsigned b = ev.xbutton.button;
        if (b >= 4 && b <= 7) {
            // Wheel steps arrive as presses of buttons 4 (away), 5 (towards), 6 (left), 7 (right).
            if (!down) return;
            e.kind = K::Wheel;
            e.horizontal = b >= 6;
            e.wheelDelta = (b == 4 || b == 7) ? 120 : -120;
        } else if (b >= 1 && b <= 3) {
            e.kind = down ? K::ButtonDown : K::ButtonUp;
            e.button = b == 1 ? 0 : (b == 3 ? 1 : 2);
            if (b == 1) {
                bool cancel = false;
                unsigned long window = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (Surface* s = find(e.surface)) {
                        cancel = !down && s->moveResizeSent;
                        s->moveResizeSent = false;
                        window = s->window;
                    }
                }
                if (cancel) cancelMoveResize(c, window);
            }
        } else {
            return;
        }
        e.surface = 0;
        deliver(e);
        return;
    }
    case LeaveNotify:
        // Into a window of our own the next motion tells; otherwise the pointer is gone.
        if (ev.xcrossing.mode != NotifyNormal || ev.xcrossing.detail == NotifyInferior) return;
        e.kind = K::Left;
        deliver(e);
        return;
    case MotionNotify:
    case EnterNotify:
        e.kind = K::MouseMove;
        e.x = ev.type == MotionNotify ? ev.xmotion.x_root : ev.xcrossing.x_root;
        e.y = ev.type == MotionNotify ? ev.xmotion.y_root : ev.xcrossing.y_root;
        e.surface = 0;
        deliver(e);
        return;
    case Expose: {
        Rect r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height};
        {
            // Gather the rectangles of one exposure and show them again together.
            std::lock_guard<std::mutex> lock(mutex_);
            Surface* s = find(e.surface);
            if (!s) return;
            s->exposed =
                s->exposed.isEmpty()
                    ? r
                    : Rect{std::min(s->exposed.left, r.left), std::min(s->exposed.top, r.top),
                           std::max(s->exposed.right, r.right), std::max(s->exposed.bottom, r.bottom)};
            if (ev.xexpose.count > 0) return;
            e.rect = s->exposed;
            s->exposed = Rect{};
        }
        e.kind = kExposeKind;
        deliver(e);
        return;
    }
    case ConfigureNotify: {
        int x = ev.xconfigure.x, y = ev.xconfigure.y;
        int width = ev.xconfigure.width, height = ev.xconfigure.height;
        bool framed = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Surface* s = find(e.surface);
            // A move or size of ours that a later one replaces is old news.
            if (!s || long(ev.xconfigure.serial - s->configureSerial) < 0) return;
            framed = s->framed;
            // A sent event may come from any client, not only the window manager that frames
            // the window: its size is never taken (the server reports every real resize
            // itself), nor its place, which is asked of the server below. A window on the
            // root hears every move from the server too.
            if (ev.xconfigure.send_event) {
                if (!framed) return;
                width = s->rect.width();
                height = s->rect.height();
            }
        }
        if (framed) {
            // A framed window reports its place in the frame: ask where that is on the screen.
            // A window still on the root reports its place on the screen. Asking then would
            // give where it is now, and a window manager taking it in at that moment has it
            // in a frame not yet moved into place (at 0,0), with no event to follow.
            ::Window child;
            XTranslateCoordinates(c->dpy, ev.xconfigure.window, c->root, 0, 0, &x, &y, &child);
        }
        Rect r{x, y, x + width, y + height};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Surface* s = find(e.surface);
            if (!s || s->rect == r) return;
            s->rect = r;
        }
        e.kind = K::Configured;
        e.rect = r;
        deliver(e);
        return;
    }
    case ReparentNotify: {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Surface* s = find(e.surface)) s->framed = ev.xreparent.parent != c->root;
        return;
    }
    case FocusIn:
    case FocusOut:
        // Focus moving between a window and its own parts is no change of activation.
        if (ev.xfocus.detail == NotifyInferior || ev.xfocus.detail == NotifyPointer ||
            ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab)
            return;
        if (ev.type == FocusIn && c->ic) {
            XSetICValues(c->ic, XNFocusWindow, ev.xfocus.window, nullptr);
            XSetICFocus(c->ic);
        } else if (c->ic) {
            XUnsetICFocus(c->ic);
        }
        e.kind = ev.type == FocusIn ? K::Activated : K::Deactivated;
        deliver(e);
        return;
    case ClientMessage:
        // Only the window manager's protocols are read from other clients.
        if (ev.xclient.message_type != atoms[A_WM_PROTOCOLS] || ev.xclient.format != 32) return;
        if (Atom(ev.xclient.data.l[0]) == atoms[A_WM_DELETE_WINDOW]) {
            e.kind = K::CloseRequest;
            deliver(e);
        } else if (Atom(ev.xclient.data.l[0]) == atoms[A_NET_WM_PING]) {
            XEvent reply = ev;
            reply.xclient.window = c->root;
            XSendEvent(c->dpy, c->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
            XFlush(c->dpy);
        }
        return;
    default:
        return;
    }
}

void X11Display::readSurfaceState(Connection* c, SurfaceId id) {
    ::Window window = windowOf(id);
    if (!window) return;
    std::vector<long> wmState = readLongs(c->dpy, window, atoms[A_WM_STATE], atoms[A_WM_STATE], 2);
    std::vector<long> net = readLongs(c->dpy, window, atoms[A_NET_WM_STATE], XA_ATOM, 32);
    std::vector<long> frame = readLongs(c->dpy, window, atoms[A_NET_FRAME_EXTENTS], XA_CARDINAL, 4);
    auto has = [&](int atom) { return std::find(net.begin(), net.end(), long(atoms[atom])) != net.end(); };
    bool iconic = (!wmState.empty() && wmState[0] == IconicState) || has(A_NET_WM_STATE_HIDDEN);
    bool maximized = has(A_NET_WM_STATE_MAXIMIZED_VERT) && has(A_NET_WM_STATE_MAXIMIZED_HORZ);
    SurfaceState now =
        iconic ? SurfaceState::Minimized : (maximized ? SurfaceState::Maximized : SurfaceState::Normal);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Surface* s = find(id);
        if (!s) return;
        if (frame.size() == 4)
            s->frame = Rect{int32_t(frame[0]), int32_t(frame[2]), int32_t(frame[1]), int32_t(frame[3])};
        if (s->withdrawing) {
            // Until the manager has let go of a hidden window, what it says is about the
            // window it is withdrawing (an icon, say), not about one shown since. Once it has,
            // a window shown meanwhile is mapped.
            if (wmState.empty() || wmState[0] == WithdrawnState) endWithdrawal(s);
            return;
        }
        // Only a window the manager has taken (it has a WM_STATE) reports a state of its own.
        if (wmState.empty() || now == s->state) return;
        s->state = now;
        s->minimizing = false;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::StateChanged;
    e.surface = id;
    e.state = now;
    deliver(e);
}

void X11Display::handleKey(Connection* c, void* xevent) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    bool down = ev.type == KeyPress;
    if (!down && !c->detectableRepeat && XEventsQueued(c->dpy, QueuedAfterReading)) {
        // A release followed at once by a press of the same key is the server's repeat.
        XEvent next;
        XPeekEvent(c->dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode && next.xkey.time == ev.xkey.time)
            return;
    }
    // Letters and digits by the key's unshifted symbol in the active layout, then in the
    // first layout, so shortcuts work whatever the layout.
    unsigned group = (ev.xkey.state >> 13) & 3;
    KeySym sym = XkbKeycodeToKeysym(c->dpy, KeyCode(ev.xkey.keycode), int(group), 0);
    uint32_t vk = X11Keymap::virtualKey(sym);
    if (!vk && group) {
        sym = XkbKeycodeToKeysym(c->dpy, KeyCode(ev.xkey.keycode), 0, 0);
        vk = X11Keymap::virtualKey(sym);
    }
    if (vk) {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        e.virtualKey = vk;
        e.sideKey = X11Keymap::sideKey(sym);
        unsigned int st = ev.xkey.state;
        e.modifiers = ((st & Mod1Mask) ? 1u : 0u) | ((st & ControlMask) ? 2u : 0u) |
                      ((st & ShiftMask) ? 4u : 0u) | ((st & Mod4Mask) ? 8u : 0u);
        e.modifiersKnown = true;
        deliver(e);
    }
    if (!down) return;
    std::u16string typed;
    if (c->ic) {
        char buf[64];
        KeySym ks = 0;
        Status status = 0;
        int n = Xutf8LookupString(c->ic, &ev.xkey, buf, sizeof buf, &ks, &status);
        std::string big;
        if (status == XBufferOverflow) {
            big.resize(size_t(n));
            n = Xutf8LookupString(c->ic, &ev.xkey, big.data(), n, &ks, &status);
        }
        if ((status == XLookupChars || status == XLookupBoth) && n > 0)
            typed = fromUtf8(big.empty() ? buf : big.data(), n);
    } else {
        KeySym ks = 0;
        char buf[16];
        XLookupString(&ev.xkey, buf, sizeof buf, &ks, nullptr);
        char32_t ch = X11Keymap::character(ks);
        if (ch >= 0x10000) {
            ch -= 0x10000;
            typed = {char16_t(0xD800 + (ch >> 10)), char16_t(0xDC00 + (ch & 0x3FF))};
        } else if (ch) {
            typed = std::u16string(1, char16_t(ch));
        }
    }
    // Control characters come from the keys themselves (Enter, Tab, Ctrl+letter).
    typed.erase(
        std::remove_if(typed.begin(), typed.end(), [](char16_t ch) { return ch < 0x20 || ch == 0x7F; }),
        typed.end());
    if (typed.empty()) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = typed;
    deliver(e);
}

} // namespace plat::display
