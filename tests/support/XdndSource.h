#pragma once
// Another program dragging files onto a window: an XDND source on an X connection of its own,
// for tests that drive a real program on a real X server. Every wait is bounded.
//
//   kn::test::XdndSource source(":7");
//   auto r = source.drop(window, x, y, {{"text/uri-list", "file:///tmp/clip.mp4\r\n"}});
//   EXPECT_TRUE(r.finished && r.success);
// A test that uses Xlib itself includes it before this header and keeps its macros.
#ifdef None
#define KN_XDND_SOURCE_KEEPS_XLIB_MACROS
#endif
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kn::test {

class XdndSource {
  public:
    struct Result {
        bool status = false;   // an XdndStatus came back
        bool accepted = false; // its accept bit
        bool finished = false; // an XdndFinished came back
        bool success = false;  // its success bit
        int statuses = 0;      // the XdndStatus answers that came back
    };
    using Offer = std::pair<std::string, std::string>; // type, data

    // How a drop goes, where a test wants it other than a file manager's usual way.
    struct Options {
        int waitMs = 5000;            // each answer is awaited this long at most
        bool typeList = false;        // the types go in XdndTypeList even when three or fewer
        bool dropWhenRefused = false; // dropped even when the target refused the drag
        bool awaitViewable = false;   // the target is awaited until this connection sees it shown
        // A refused position is offered again this many times, 100 ms apart, as a pointer
        // that goes on moving over the target would (a window that has just been moved may
        // answer the first position before it has heard where it now is).
        int positionRetries = 0;
        // Runs in every round of each wait: the test thread's own windows answer the drop
        // when the target lives in the test program.
        std::function<void()> idle;

        // ---- A hostile source ----
        // Each offer's data is sent this many times over, made slice by slice as it is
        // written: a test can offer far more than it holds.
        size_t repeat = 1;
        // Data of any size goes as one property (written in slices appended on the server)
        // instead of in pieces (INCR).
        bool onePiece = false;
        // The size an INCR transfer announces (0: the true one), and the size of its pieces
        // (0: 64 kB).
        long announcedSize = 0;
        size_t pieceBytes = 0;
        // The type and format the data is written with (empty, 0: the type asked for, 8).
        std::string dataType;
        int dataFormat = 0;
        // The server time the position and drop messages carry.
        unsigned long time = CurrentTime;
        // Runs when the target asks for the data, before the answer: another client of the
        // test can act in between.
        std::function<void(const XSelectionRequestEvent&)> beforeAnswer;
        // Positions sent once the first one was accepted, each awaiting its own answer;
        // `beforeMorePositions` runs before them and `afterMorePositions` after them.
        int morePositions = 0;
        std::function<void()> beforeMorePositions;
        std::function<void()> afterMorePositions;
    };

    explicit XdndSource(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (dpy_) window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
    }
    ~XdndSource() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool connected() const { return dpy_ != nullptr; }

    // Drags `offers` to the root-window point (x, y) over the top-level window `target` and
    // drops them there; each answer is awaited `waitMs` at most.
    Result drop(unsigned long target, int x, int y, const std::vector<Offer>& offers, int waitMs = 5000) {
        Options options;
        options.waitMs = waitMs;
        return drop(target, x, y, offers, options);
    }

    Result drop(unsigned long target, int x, int y, const std::vector<Offer>& offers,
                const Options& options) {
        Result r;
        if (!dpy_) return r;
        options_ = &options;
        if (options.awaitViewable && !targetShown(target)) return r;
        // XDND messages go to the window the pointer is over: with a window manager that is
        // the client window itself, which the caller names.
        XSetSelectionOwner(dpy_, atom("XdndSelection"), window_, CurrentTime);
        std::vector<Atom> types;
        for (const Offer& o : offers)
            types.push_back(atom(o.first.c_str()));
        const bool typeList = options.typeList || types.size() > 3;
        if (typeList)
            XChangeProperty(dpy_, window_, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(types.data()), int(types.size()));
        long enter[5] = {long(window_), (5L << 24) | (typeList ? 1 : 0), 0, 0, 0};
        for (size_t i = 0; !typeList && i < types.size(); ++i)
            enter[2 + i] = long(types[i]);
        send(target, "XdndEnter", enter);
        long position[5] = {long(window_), 0, (long(x) << 16) | y, long(options.time),
                            long(atom("XdndActionCopy"))};
        send(target, "XdndPosition", position);
        for (int attempt = 0;; ++attempt) {
            serve(offers, [&](const XClientMessageEvent& m) {
                if (m.message_type != atom("XdndStatus")) return false;
                r.status = true;
                r.accepted = m.data.l[1] & 1;
                ++r.statuses;
                return true;
            });
            if (r.accepted || !r.status || attempt >= options.positionRetries) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            send(target, "XdndPosition", position);
        }
        if (r.accepted && options.morePositions > 0) {
            if (options.beforeMorePositions) options.beforeMorePositions();
            for (int i = 0; i < options.morePositions; ++i) {
                // The pointer goes on moving over the target.
                position[2] = (long(x + i % 2) << 16) | y;
                send(target, "XdndPosition", position);
                bool answered = false;
                serve(offers, [&](const XClientMessageEvent& m) {
                    if (m.message_type != atom("XdndStatus")) return false;
                    answered = true;
                    r.accepted = m.data.l[1] & 1;
                    ++r.statuses;
                    return true;
                });
                if (!answered) break;
            }
            if (options.afterMorePositions) options.afterMorePositions();
        }
        if (!r.accepted && !options.dropWhenRefused) {
            long leave[5] = {long(window_), 0, 0, 0, 0};
            send(target, "XdndLeave", leave);
            return r;
        }
        long drop[5] = {long(window_), 0, long(options.time), 0, 0};
        send(target, "XdndDrop", drop);
        serve(offers, [&](const XClientMessageEvent& m) {
            if (m.message_type != atom("XdndFinished")) return false;
            r.finished = true;
            r.success = m.data.l[1] & 1;
            return true;
        });
        return r;
    }

    // The file URI list of local paths, as file managers offer it.
    static Offer uriList(const std::vector<std::string>& paths) {
        std::string list;
        for (const std::string& p : paths) {
            list += "file://";
            for (unsigned char c : p) {
                if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                    list += char(c);
                } else {
                    static const char* hex = "0123456789ABCDEF";
                    list += '%';
                    list += hex[c >> 4];
                    list += hex[c & 15];
                }
            }
            list += "\r\n";
        }
        return {"text/uri-list", list};
    }

  private:
    Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }

    void send(unsigned long target, const char* type, const long* l) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.message_type = atom(type);
        ev.xclient.format = 32;
        for (int i = 0; i < 5; ++i)
            ev.xclient.data.l[i] = l[i];
        XSendEvent(dpy_, target, False, NoEventMask, &ev);
        XFlush(dpy_);
    }

    // The server orders the requests of different clients as it likes: a window created a
    // moment ago may not exist for this connection yet.
    bool targetShown(unsigned long target) {
        return await([&] {
            XWindowAttributes wa;
            return XGetWindowAttributes(dpy_, target, &wa) && wa.map_state == IsViewable;
        });
    }

    // Polls `done` until it holds or the wait of the options passes.
    template <typename F> bool await(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_->waitMs);
        for (;;) {
            if (options_->idle) options_->idle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Data over 64 kB goes in pieces (INCR), each after the requestor deleted the last.
    static constexpr size_t kPiece = 65536;
    struct Pieces {
        ::Window requestor = 0;
        Atom property = 0, type = 0;
        std::string data; // sent options_->repeat times over
        size_t size = 0;
        size_t offset = 0;
        bool done = true;
    };

    // Bytes [offset, offset + n) of `data` repeated.
    static std::string sliceOf(const std::string& data, size_t offset, size_t n) {
        std::string tile = data; // whole copies of `data`, 64 kB at least
        while (tile.size() < 65536)
            tile += tile;
        std::string out;
        out.reserve(n);
        while (out.size() < n) {
            size_t at = (offset + out.size()) % tile.size();
            out.append(tile, at, std::min(tile.size() - at, n - out.size()));
        }
        return out;
    }

    // Writes bytes [offset, offset + n) of the repeated `data` as the value of `property`
    // (replacing it) or after it, in slices that each fit one request.
    void write(::Window w, Atom property, Atom type, const std::string& data, size_t offset, size_t n,
               bool append) {
        const int format = options_->dataFormat ? options_->dataFormat : 8;
        const size_t unit = size_t(format / 8);
        size_t most = size_t(std::max(XExtendedMaxRequestSize(dpy_), XMaxRequestSize(dpy_))) * 4 - 4096;
        most = std::min<size_t>(most, 4u << 20) / 4 * 4;
        size_t done = 0;
        do {
            size_t k = std::min(most, n - done);
            std::string bytes = data.empty() ? std::string() : sliceOf(data, offset + done, k);
            const int mode = append || done > 0 ? PropModeAppend : PropModeReplace;
            if (format == 32) {
                // Xlib takes the items of format 32 as longs.
                std::vector<long> items(k / 4);
                for (size_t i = 0; i < items.size(); ++i) {
                    uint32_t v;
                    std::memcpy(&v, bytes.data() + 4 * i, 4);
                    items[i] = long(v);
                }
                XChangeProperty(dpy_, w, property, type, 32, mode,
                                reinterpret_cast<unsigned char*>(items.data()), int(items.size()));
            } else {
                XChangeProperty(dpy_, w, property, type, format, mode,
                                reinterpret_cast<const unsigned char*>(bytes.data()), int(k / unit));
            }
            done += k;
        } while (done < n);
    }

    // Answers requests for the data until `done` accepts a client message or the wait passes.
    template <typename F> void serve(const std::vector<Offer>& offers, F done) {
        await([&] {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == ClientMessage && done(ev.xclient)) return true;
                if (ev.type == PropertyNotify && !pieces_.done && ev.xproperty.state == PropertyDelete &&
                    ev.xproperty.window == pieces_.requestor && ev.xproperty.atom == pieces_.property) {
                    size_t piece = options_->pieceBytes ? options_->pieceBytes : kPiece;
                    size_t n = std::min(piece, pieces_.size - pieces_.offset);
                    write(pieces_.requestor, pieces_.property, pieces_.type, pieces_.data, pieces_.offset, n,
                          false);
                    pieces_.offset += n;
                    pieces_.done = n == 0;
                    XFlush(dpy_);
                }
                if (ev.type != SelectionRequest) continue;
                XSelectionRequestEvent& q = ev.xselectionrequest;
                if (options_->beforeAnswer) options_->beforeAnswer(q);
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = q.requestor;
                reply.xselection.selection = q.selection;
                reply.xselection.target = q.target;
                reply.xselection.time = q.time;
                reply.xselection.property = 0; // no data of that type
                for (const Offer& o : offers) {
                    if (atom(o.first.c_str()) != q.target) continue;
                    reply.xselection.property = q.property;
                    const Atom type =
                        options_->dataType.empty() ? q.target : atom(options_->dataType.c_str());
                    const size_t size = o.second.size() * options_->repeat;
                    if (size <= kPiece || options_->onePiece) {
                        write(q.requestor, q.property, type, o.second, 0, size, false);
                        continue;
                    }
                    pieces_ = Pieces{q.requestor, q.property, type, o.second, size, 0, false};
                    XSelectInput(dpy_, q.requestor, PropertyChangeMask);
                    long announced = options_->announcedSize ? options_->announcedSize : long(size);
                    XChangeProperty(dpy_, q.requestor, q.property, atom("INCR"), 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&announced), 1);
                }
                XSendEvent(dpy_, q.requestor, False, NoEventMask, &reply);
                XFlush(dpy_);
            }
            return false;
        });
    }

    const Options* options_ = nullptr;
    Pieces pieces_;
    ::Display* dpy_ = nullptr;
    ::Window window_ = 0;
};

} // namespace kn::test

#ifndef KN_XDND_SOURCE_KEEPS_XLIB_MACROS
// Xlib's macros would clash with names of the including test (GoogleTest's None, for one).
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always
#undef Success
#endif
#undef KN_XDND_SOURCE_KEEPS_XLIB_MACROS
