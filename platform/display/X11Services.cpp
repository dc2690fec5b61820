#include "platform/display/X11Services.h"
// Before Xlib: its macros would clash with the names there.
#include "platform/display/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/display/X11Tray.h"
#include "platform/text/Text.h"

namespace plat::display {

namespace {

enum AtomIndex {
    A_CLIPBOARD,
    A_TARGETS,
    A_TIMESTAMP,
    A_UTF8_STRING,
    A_TEXT,
    A_INCR,
    A_CLIPBOARD_MANAGER,
    A_SAVE_TARGETS,
    A_STAMP,
    A_PASTE,
    A_SAVE_LIST,
    A_COUNT
};

const char* const kAtomNames[A_COUNT] = {
    "CLIPBOARD",         "TARGETS",      "TIMESTAMP",       "UTF8_STRING",     "TEXT",           "INCR",
    "CLIPBOARD_MANAGER", "SAVE_TARGETS", "_KINOPTIC_STAMP", "_KINOPTIC_PASTE", "_KINOPTIC_SAVE",
};

Atom atoms[A_COUNT] = {};

// How long one step of another client may take before we give up on it.
constexpr int kStepMs = 3000;
// A paste takes at most this long in all, however steadily the owner keeps sending, and
// reads at most this much: an owner that sends without end is cut off (drops stop at the
// same size).
constexpr int kPasteMs = 10000;
constexpr size_t kMaxPasteBytes = 64u << 20;
// Large texts go in pieces to this many requestors at once; the others are refused and
// may ask again.
constexpr size_t kMaxTransfers = 16;
// A transfer in pieces ends after this long in all, however steadily its requestor takes
// them: one that takes each piece just before a step expires keeps no slot for ever.
constexpr uint64_t kServeMs = 10000;

// The most one property change may carry, with room for the request's own fields.
size_t pieceLimit(::Display* dpy) {
    return size_t(XMaxRequestSize(dpy)) * 4 - 100;
}

uint64_t nowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Takes the first event that `match` accepts, leaving every other event queued; false
// when none came within `ms`.
template <typename Match> bool waitEvent(::Display* dpy, XEvent* out, Match match, int ms) {
    uint64_t end = nowMs() + uint64_t(ms);
    auto pred = [](::Display*, XEvent* ev, XPointer arg) -> Bool {
        return (*reinterpret_cast<Match*>(arg))(*ev) ? True : False;
    };
    for (;;) {
        if (XCheckIfEvent(dpy, out, pred, reinterpret_cast<XPointer>(&match))) return true;
        uint64_t now = nowMs();
        if (now >= end) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, int(std::min<uint64_t>(end - now, 50)));
    }
}

// The server time, by appending nothing to a property of `window` (which must select
// PropertyChangeMask) and reading the time of the change. Here and below, property and
// selection-clear events that another client sent (XSendEvent) are not the server's and
// are passed over: only selection notices come from other clients by design.
Time stampOf(::Display* dpy, ::Window window) {
    XChangeProperty(dpy, window, atoms[A_STAMP], XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    if (!waitEvent(
            dpy, &ev,
            [&](const XEvent& e) {
                return e.type == PropertyNotify && !e.xproperty.send_event && e.xproperty.window == window &&
                       e.xproperty.atom == atoms[A_STAMP];
            },
            kStepMs))
        return CurrentTime;
    return ev.xproperty.time;
}

// A property's value as Xlib gives it: items of format 32 as C longs. The owner chooses
// type and format, so both are checked before the bytes mean anything.
struct Value {
    Atom type = None;
    int format = 0;
    std::string bytes;
};

enum class Read { Value, Gone, TooLarge, Failed };

// Reads the whole value of a property and deletes it. A value over `limit` bytes is not
// taken (nor deleted): TooLarge.
Read readProperty(::Display* dpy, ::Window w, Atom property, size_t limit, Value* out) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long units = long(std::min<size_t>(limit / 4 + 1, 0x1FFFFFFF));
    if (XGetWindowProperty(dpy, w, property, 0, units, True, AnyPropertyType, &actual, &format, &count,
                           &after, &data) != Success)
        return Read::Failed;
    size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    size_t size = size_t(count) * unit;
    Read result = Read::Value;
    if (actual == None)
        result = Read::Gone;
    else if (format != 8 && format != 16 && format != 32)
        result = Read::Failed;
    else if (after > 0 || size > limit)
        result = Read::TooLarge;
    else {
        out->type = actual;
        out->format = format;
        out->bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    if (data) XFree(data);
    return result;
}

std::string latin1Of(const std::string& utf8) {
    std::u16string wide = text::fromUtf8(utf8.data(), utf8.size());
    std::string out;
    out.reserve(wide.size());
    for (char16_t c : wide)
        out.push_back(c < 0x100 ? char(c) : '?');
    return out;
}

std::u16string fromLatin1(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (char c : s)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

X11Services* exitServices = nullptr;

thread_local bool tlsServiceThread = false;

// A broken connection: the service thread stays here for good (its connection is gone);
// a paste returns with nothing and the program ends through its usual path.
void onIoExit(::Display*, void*) {
    while (tlsServiceThread)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void handOverAtExit() {
    if (exitServices) exitServices->handOver(2000);
}

} // namespace

// A large text going to a requestor in pieces: each piece follows the deletion of the
// previous one; an empty piece ends it.
struct X11Services::Transfer {
    ::Window requestor = 0;
    Atom property = None;
    Atom type = None;
    std::shared_ptr<const std::string> data;
    size_t offset = 0;
    uint64_t deadline = 0; // the next piece's
    uint64_t end = 0;      // the whole transfer's
};

X11Services* X11Services::start(Display& display) {
    auto* s = new X11Services(display);
    if (!s->connect()) {
        delete s;
        return nullptr;
    }
    s->thread_ = std::thread([s] {
        tlsServiceThread = true;
        s->loop();
    });
    return s;
}

// The services live as long as the process; only a failed start deletes them.
X11Services::X11Services(Display& display) : display_(display) {}
X11Services::~X11Services() = default;

bool X11Services::connect() {
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    dpy_ = dpy;
    XSetIOErrorExitHandler(dpy, &onIoExit, nullptr);
    if (!atoms[0]) XInternAtoms(dpy, const_cast<char**>(kAtomNames), A_COUNT, False, atoms);
    XSetWindowAttributes attr{};
    attr.override_redirect = True;
    attr.event_mask = PropertyChangeMask;
    ::Window root = DefaultRootWindow(dpy);
    window_ = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &attr);
    int errorBase = 0;
    if (XFixesQueryExtension(dpy, &fixesEvent_, &errorBase)) {
        XFixesSelectSelectionInput(dpy, window_, atoms[A_CLIPBOARD],
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    } else {
        fixesEvent_ = -1;
    }
    // Tray managers announce themselves to the root window.
    XSelectInput(dpy, root, StructureNotifyMask);
    XFlush(dpy);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    tray_ = std::make_unique<X11Tray>(*this);
    return wakeFd_ >= 0;
}

bool X11Services::call(std::function<unsigned long()> fn, unsigned long* result, int ms) {
    // After the server went away the service thread never runs a task again: waiting for
    // one would only hold up the end of the program.
    if (display_.lost()) return false;
    // The task may finish after the caller stopped waiting: it keeps its own copy of
    // everything it touches and leaves its result in shared state.
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        unsigned long result = 0;
    };
    if (tlsServiceThread) {
        // A service event's handler calling back (an icon whose window has gone deletes
        // itself): run it here, nobody else would.
        unsigned long r = fn();
        if (result) *result = r;
        return true;
    }
    auto done = std::make_shared<Done>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back([fn = std::move(fn), done] {
            unsigned long r = fn();
            std::lock_guard<std::mutex> l(done->m);
            done->result = r;
            done->done = true;
            done->cv.notify_all();
        });
    }
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) return false;
    std::unique_lock<std::mutex> lock(done->m);
    if (!done->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done->done; })) return false;
    if (result) *result = done->result;
    return true;
}

void X11Services::loop() {
    auto* dpy = static_cast<::Display*>(dpy_);
    for (;;) {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks)
            task();
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            dispatch(&ev);
        }
        // Requestors that stopped taking their pieces are forgotten.
        uint64_t now = nowMs();
        for (size_t i = transfers_.size(); i-- > 0;)
            if (transfers_[i]->deadline < now || transfers_[i]->end < now) endTransfer(i);
        XFlush(dpy);
        // Only this thread uses the connection; what its own calls since the drain took off
        // the wire (a flush that had to read to write) waits in Xlib's queue, not on the
        // socket: that is handled before sleeping. Without a transfer under way it then sleeps
        // until the server or a caller wakes it.
        if (XEventsQueued(dpy, QueuedAlready) > 0) continue;
        pollfd p[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        poll(p, 2, transfers_.empty() ? -1 : 100);
        if (p[1].revents & POLLIN) {
            uint64_t n;
            while (::read(wakeFd_, &n, sizeof n) > 0) {
            }
        }
    }
}

unsigned long X11Services::serverTime() {
    assert(tlsServiceThread && "the server's time is asked on the service thread");
    return stampOf(static_cast<::Display*>(dpy_), window_);
}

void X11Services::dispatch(void* xevent) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    auto* dpy = static_cast<::Display*>(dpy_);
    if (tray_->handle(xevent)) return;
    switch (ev.type) {
    case SelectionRequest:
        serveRequest(xevent);
        return;
    case SelectionClear:
        if (!ev.xselectionclear.send_event && ev.xselectionclear.selection == atoms[A_CLIPBOARD] &&
            ev.xselectionclear.window == window_ && ev.xselectionclear.time >= ownTime_)
            owned_ = false;
        return;
    case PropertyNotify:
        if (!ev.xproperty.send_event && ev.xproperty.state == PropertyDelete) continueTransfers(xevent);
        return;
    default:
        break;
    }
    if (fixesEvent_ >= 0 && ev.type == fixesEvent_ + XFixesSelectionNotify) {
        auto& f = reinterpret_cast<XFixesSelectionNotifyEvent&>(ev);
        // Our own taking of the clipboard, or news older than it, is no change by others.
        if (f.selection != atoms[A_CLIPBOARD] || f.owner == window_) return;
        if (owned_ && f.selection_timestamp < ownTime_) return;
        if (owned_ && XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]) == window_) return;
        owned_ = false;
        if (Display::IServiceSink* sink = display_.serviceSink()) sink->onClipboardChanged();
    }
}

bool X11Services::offer(const std::u16string& text) {
    unsigned long ok = 0;
    auto utf8 = std::make_shared<const std::string>(text::toUtf8(text.data(), text.size()));
    // A text too long to convert is refused, not offered empty.
    if (utf8->empty() && !text.empty()) return false;
    bool finished = call(
        [this, utf8]() -> unsigned long {
            auto* dpy = static_cast<::Display*>(dpy_);
            Time t = stampOf(dpy, window_);
            if (t == CurrentTime) return 0;
            utf8_ = utf8;
            latin1_.reset();
            XSetSelectionOwner(dpy, atoms[A_CLIPBOARD], window_, t);
            XSetSelectionOwner(dpy, XA_PRIMARY, window_, t);
            owned_ = XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]) == window_;
            ownTime_ = t;
            return owned_;
        },
        &ok);
    if (!finished || !ok) return false;
    if (!exitServices) {
        exitServices = this;
        std::atexit(&handOverAtExit);
    }
    return true;
}

void X11Services::serveRequest(void* xevent) {
    auto* dpy = static_cast<::Display*>(dpy_);
    XSelectionRequestEvent& r = static_cast<XEvent*>(xevent)->xselectionrequest;
    XEvent reply{};
    XSelectionEvent& n = reply.xselection;
    n.type = SelectionNotify;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.time = r.time;
    n.property = None;
    // Old clients name no property: the target's name serves as one.
    Atom property = r.property != None ? r.property : r.target;
    bool mine = owned_ && utf8_ && r.owner == window_ &&
                (r.selection == atoms[A_CLIPBOARD] || r.selection == XA_PRIMARY) &&
                (r.time == CurrentTime || r.time >= ownTime_);
    if (mine) {
        if (r.target == atoms[A_TARGETS]) {
            Atom targets[] = {atoms[A_TARGETS], atoms[A_TIMESTAMP], atoms[A_UTF8_STRING], atoms[A_TEXT],
                              XA_STRING};
            XChangeProperty(dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 5);
            n.property = property;
        } else if (r.target == atoms[A_TIMESTAMP]) {
            long t = long(ownTime_);
            XChangeProperty(dpy, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&t), 1);
            n.property = property;
        } else if (r.target == atoms[A_UTF8_STRING] || r.target == atoms[A_TEXT]) {
            if (sendData(r.requestor, property, atoms[A_UTF8_STRING], utf8_)) n.property = property;
        } else if (r.target == XA_STRING) {
            if (!latin1_) latin1_ = std::make_shared<const std::string>(latin1Of(*utf8_));
            if (sendData(r.requestor, property, XA_STRING, latin1_)) n.property = property;
        }
    }
    XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

bool X11Services::sendData(unsigned long requestor, unsigned long property, unsigned long type,
                           const std::shared_ptr<const std::string>& data) {
    auto* dpy = static_cast<::Display*>(dpy_);
    // Anything larger than one request allows goes in pieces.
    if (data->size() <= pieceLimit(dpy)) {
        XChangeProperty(dpy, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), int(data->size()));
        return true;
    }
    if (transfers_.size() >= kMaxTransfers) return false;
    // The pieces follow the requestor's deletions, which we hear of through an event mask of
    // ours on its window. The requestor names that window, and the mask of this connection
    // is one per window: a window where we listen already (the root, a window of ours, the
    // tray's) would lose what we listen to there. Such a request is refused, as is one into
    // a surface window of the program (no requestor's own, and not ours to listen on); any
    // other window gets the mask for as long as its transfers last.
    bool watched = false;
    for (const auto& t : transfers_) {
        if (t->requestor != requestor) continue;
        if (t->property == property) return false; // the property is still busy with a transfer
        watched = true;
    }
    if (!watched) {
        if (auto* x11 = dynamic_cast<X11Display*>(&display_); x11 && x11->isSurfaceWindow(requestor))
            return false;
        XWindowAttributes wa{};
        if (!XGetWindowAttributes(dpy, requestor, &wa) || requestor == wa.root || wa.your_event_mask != 0)
            return false;
        XSelectInput(dpy, requestor, PropertyChangeMask);
    }
    auto t = std::make_unique<Transfer>();
    t->requestor = requestor;
    t->property = property;
    t->type = type;
    t->data = data;
    t->deadline = nowMs() + kStepMs;
    t->end = nowMs() + kServeMs;
    // The size announced is a lower bound, and goes in 32 bits.
    long size = long(std::min<size_t>(data->size(), INT32_MAX));
    XChangeProperty(dpy, requestor, property, atoms[A_INCR], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    transfers_.push_back(std::move(t));
    return true;
}

void X11Services::endTransfer(size_t index) {
    auto* dpy = static_cast<::Display*>(dpy_);
    ::Window requestor = transfers_[index]->requestor;
    transfers_.erase(transfers_.begin() + ptrdiff_t(index));
    for (const auto& t : transfers_)
        if (t->requestor == requestor) return;
    // Only what the transfers added goes: the tray may have come to watch the same window
    // meanwhile (a tray that pastes).
    XWindowAttributes wa{};
    if (XGetWindowAttributes(dpy, requestor, &wa))
        XSelectInput(dpy, requestor, wa.your_event_mask & ~PropertyChangeMask);
}

void X11Services::continueTransfers(void* xevent) {
    auto* dpy = static_cast<::Display*>(dpy_);
    XPropertyEvent& p = static_cast<XEvent*>(xevent)->xproperty;
    for (size_t i = 0; i < transfers_.size(); ++i) {
        Transfer& t = *transfers_[i];
        if (t.requestor != p.window || t.property != p.atom) continue;
        size_t n = std::min(pieceLimit(dpy), t.data->size() - t.offset);
        XChangeProperty(dpy, t.requestor, t.property, t.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(t.data->data() + t.offset), int(n));
        t.deadline = nowMs() + kStepMs;
        if (n == 0)
            endTransfer(i);
        else
            t.offset += n;
        XFlush(dpy);
        return;
    }
}

bool X11Services::read(std::u16string* text) {
    std::lock_guard<std::mutex> lock(pasteMutex_);
    if (!pasteDpy_) {
        ::Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) return false;
        XSetIOErrorExitHandler(dpy, &onIoExit, nullptr);
        XSetWindowAttributes attr{};
        attr.override_redirect = True;
        attr.event_mask = PropertyChangeMask;
        pasteWindow_ = XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, InputOnly,
                                     CopyFromParent, CWOverrideRedirect | CWEventMask, &attr);
        pasteDpy_ = dpy;
    }
    auto* dpy = static_cast<::Display*>(pasteDpy_);
    ::Window w = pasteWindow_;
    // Whatever an earlier paste that gave up left behind.
    XSync(dpy, False);
    XEvent stale;
    while (XCheckWindowEvent(dpy, w, PropertyChangeMask, &stale) ||
           XCheckTypedWindowEvent(dpy, w, SelectionNotify, &stale)) {
    }
    XDeleteProperty(dpy, w, atoms[A_PASTE]);
    ::Window owner = XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]);
    if (owner == None || owner == window_) return false;
    // Each step waits its own bound, cut to what is left of the whole paste.
    uint64_t end = nowMs() + kPasteMs;
    auto stepMs = [&] {
        uint64_t now = nowMs();
        return now >= end ? 0 : int(std::min<uint64_t>(end - now, kStepMs));
    };
    Time time = stampOf(dpy, w);
    // An owner that sent too much, or broke off a text in pieces, is not asked for another form.
    bool givenUp = false;

    // The selection as `target`, which must come as `type` in `format`, the pieces of an INCR
    // transfer joined.
    auto convert = [&](Atom target, Atom type, int format, std::string* out) {
        XConvertSelection(dpy, atoms[A_CLIPBOARD], target, atoms[A_PASTE], w, time);
        XEvent ev;
        if (!waitEvent(
                dpy, &ev,
                [&](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.requestor == w &&
                           e.xselection.selection == atoms[A_CLIPBOARD] && e.xselection.target == target;
                },
                stepMs()))
            return false;
        if (ev.xselection.property == None) return false;
        Value value;
        Read r = readProperty(dpy, w, atoms[A_PASTE], kMaxPasteBytes, &value);
        if (r == Read::TooLarge) givenUp = true;
        if (r != Read::Value) return false;
        if (value.type != atoms[A_INCR]) {
            if (value.type != type || value.format != format) return false;
            *out = std::move(value.bytes);
            return true;
        }
        // In pieces: each new value is read and deleted, an empty one ends the text. The
        // notices of our own deletions are taken off the queue as well, so that it does not
        // grow with the pieces.
        givenUp = true;
        out->clear();
        for (;;) {
            if (!waitEvent(
                    dpy, &ev,
                    [&](const XEvent& e) {
                        return e.type == PropertyNotify && !e.xproperty.send_event &&
                               e.xproperty.window == w && e.xproperty.atom == atoms[A_PASTE];
                    },
                    stepMs()))
                return false;
            if (ev.xproperty.state != PropertyNewValue) continue;
            Value piece;
            r = readProperty(dpy, w, atoms[A_PASTE], kMaxPasteBytes - out->size(), &piece);
            // The notice of the INCR value itself may still be queued: a value already
            // gone is no piece.
            if (r == Read::Gone) continue;
            if (r != Read::Value) return false;
            if (piece.bytes.empty()) break;
            if (piece.type != type || piece.format != format) return false;
            out->append(piece.bytes);
        }
        givenUp = false;
        return true;
    };

    std::string data;
    if (!text) {
        if (!convert(atoms[A_TARGETS], XA_ATOM, 32, &data)) return false;
        const auto* list = reinterpret_cast<const long*>(data.data());
        for (size_t i = 0; i < data.size() / sizeof(long); ++i)
            if (Atom(list[i]) == atoms[A_UTF8_STRING] || Atom(list[i]) == XA_STRING ||
                Atom(list[i]) == atoms[A_TEXT])
                return true;
        return false;
    }
    if (convert(atoms[A_UTF8_STRING], atoms[A_UTF8_STRING], 8, &data)) {
        *text = text::fromUtf8(data.data(), data.size());
        return true;
    }
    if (givenUp || stepMs() == 0) return false;
    data.clear();
    if (convert(XA_STRING, XA_STRING, 8, &data)) {
        *text = fromLatin1(data);
        return true;
    }
    return false;
}

bool X11Services::handOver(int ms) {
    unsigned long saved = 0;
    call(
        [this, ms]() -> unsigned long {
            auto* dpy = static_cast<::Display*>(dpy_);
            if (!owned_ || XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]) != window_) return 0;
            if (XGetSelectionOwner(dpy, atoms[A_CLIPBOARD_MANAGER]) == None) return 0;
            // The targets worth keeping go in the request's property; the manager answers
            // with that property when it saved them, with None when it did not.
            Atom keep[] = {atoms[A_UTF8_STRING], atoms[A_TEXT], XA_STRING};
            XChangeProperty(dpy, window_, atoms[A_SAVE_LIST], XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(keep), 3);
            XConvertSelection(dpy, atoms[A_CLIPBOARD_MANAGER], atoms[A_SAVE_TARGETS], atoms[A_SAVE_LIST],
                              window_, stampOf(dpy, window_));
            XFlush(dpy);
            // The manager now asks for our targets and texts: serve it until it answers.
            uint64_t end = nowMs() + uint64_t(ms);
            while (nowMs() < end) {
                if (!XPending(dpy)) {
                    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
                    poll(&p, 1, 20);
                    continue;
                }
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == SelectionNotify && ev.xselection.requestor == window_ &&
                    ev.xselection.selection == atoms[A_CLIPBOARD_MANAGER] &&
                    ev.xselection.target == atoms[A_SAVE_TARGETS])
                    return ev.xselection.property != None;
                dispatch(&ev);
                XFlush(dpy);
            }
            return 0;
        },
        &saved, ms + 500);
    return saved != 0;
}

bool X11Services::addTrayIcon(uint32_t key, const Display::TrayIcon& icon) {
    unsigned long ok = 0;
    return call([this, key, icon]() -> unsigned long { return tray_->add(key, icon); }, &ok) && ok;
}

bool X11Services::modifyTrayIcon(uint32_t key, const Display::TrayIcon& icon) {
    unsigned long ok = 0;
    return call([this, key, icon]() -> unsigned long { return tray_->modify(key, icon); }, &ok) && ok;
}

bool X11Services::deleteTrayIcon(uint32_t key) {
    unsigned long ok = 0;
    return call([this, key]() -> unsigned long { return tray_->remove(key); }, &ok) && ok;
}

unsigned long X11Services::trayWindow(uint32_t key) {
    unsigned long w = 0;
    call([this, key]() -> unsigned long { return tray_->windowOf(key); }, &w);
    return w;
}

} // namespace plat::display
