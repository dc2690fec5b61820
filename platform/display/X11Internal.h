#pragma once
// What the files of the X server's display share (private to the display module): the
// atoms, the record of protocol errors, and a connection and a surface as the display
// keeps them. The display's files each hold one concern: the connections and their
// readers (X11Display.cpp), the screen and its monitors (X11Screen.cpp), surfaces
// (X11Surfaces.cpp) and their hints for the window manager (X11Hints.cpp), presenting
// back buffers (X11Present.cpp), pointer shapes and grabs (X11Grabs.cpp), and input
// translation (X11Input.cpp).
#include "platform/display/X11Display.h"

namespace plat::display {
// Xlib's headers define macros named like two of ours; take them before they do.
using Shape = CursorShape;
constexpr InputEvent::Kind kExposeKind = InputEvent::Kind::Expose;
} // namespace plat::display

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XShm.h>
#undef CursorShape

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Xlib's interface for extensions: the function that turns an event as it came over the
// wire into an XEvent, one per event number. Declared here: its header also defines
// macros that clash with ordinary names.
extern "C" {
using WireToEvent = Bool (*)(::Display*, XEvent*, xEvent*);
WireToEvent XESetWireToEvent(::Display*, int, WireToEvent);
}

namespace plat::display {

namespace x11 {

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

extern const char* const kAtomNames[A_COUNT];
extern Atom atoms[A_COUNT];

// What every surface window reports.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            EnterWindowMask | LeaveWindowMask | PropertyChangeMask;

// How long a window shown again waits at most for the window manager to let go of it after
// it was hidden: a manager that never says so still gets the map then.
constexpr uint64_t kWithdrawWaitMs = 1000;

uint64_t nowMs();

// Xlib reports protocol errors to one handler for the whole process: the recent errors of
// each connection are remembered, with the request each answers, instead of ending the
// process. A caller that needs a verdict asks for the errors of its own requests only, so a
// round trip of another thread on the same connection can neither hide nor fake one.
int recordError(::Display* dpy, XErrorEvent* e);
// The code of the first error answering a request numbered `first` or later (0: none), and
// forgets those errors. Serial numbers wrap: compared as a signed distance.
unsigned char takeErrorSince(::Display* dpy, unsigned long first);
// Whether a request numbered `first` or later was answered with `code`; forgets those errors.
bool refusedSince(::Display* dpy, unsigned long first, unsigned char code);
void forgetErrors(::Display* dpy);

// The 32-bit values of a property when it has the type asked for and 32-bit items; empty
// otherwise. Any client can write any type and format on our windows and the root: only
// what checks out is read, and never past what the server sent.
std::vector<long> readLongs(::Display* dpy, ::Window window, Atom property, Atom type, long max);
// The text of an 8-bit property of `type`, at most `maxBytes` of it; empty otherwise.
std::string readText(::Display* dpy, ::Window window, Atom property, Atom type, long maxBytes);
// The desktop's scale as it is now (the variables, else the root's resources), tidied.
double desktopScale(::Display* dpy, ::Window root);

// The source named in a request to the window manager: an application (not a pager).
constexpr long kFromApplication = 1;

// Sends a client message about `window` to the root window, for the window manager; `l`
// fills the message's five values.
void sendToWindowManager(::Display* dpy, ::Window root, ::Window window, Atom type, const long (&l)[5]);

// The modifier bits of the platform (1 Alt, 2 Control, 4 Shift, 8 Win) of an event's
// state; and the masks of the X server for those bits. Win is Super (Mod4).
uint32_t modifiersOf(unsigned int state);
unsigned int maskOf(uint32_t modifiers);

} // namespace x11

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

    // Wakes the reader (it sleeps on the socket and this counter).
    void wakeReader() const;
};

struct X11Display::Surface {
    // Fixed from creation to destruction.
    SurfaceId id = 0;
    Connection* conn = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    std::thread::id thread; // the thread that created it: the window's thread

    // Under the display's lock.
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

    // Under `presentLock` (taken under the display's lock, which is then let go): the shared
    // image the back buffer goes through. Presents of different surfaces never wait for
    // each other, nor does anything else wait for a present.
    std::mutex presentLock;
    XShmSegmentInfo shmInfo{};
    XImage* shmImage = nullptr;
};

// The pointer picture `shape` on connection `c`, made the first time it is asked for.
Cursor cursorOf(X11Display::Connection* c, Shape shape);

// Whether back buffers can go through shared memory on the connection: the server can
// attach a segment of ours (it cannot over the network) and keeps 32 bits a pixel for the
// default depth.
bool sharedMemoryWorks(::Display* dpy);
// Frees the shared image of a surface (under its present lock, or once nothing presents).
void dropSharedImage(::Display* dpy, X11Display::Surface* s);

} // namespace plat::display
