#pragma once
// Another program dragging files onto a window: an XDND source on an X connection of its own,
// for tests that drive a real program on a real X server. Every wait is bounded.
//
//   kn::test::XdndSource source(":7");
//   auto r = source.drop(window, x, y, {{"text/uri-list", "file:///tmp/clip.mp4\r\n"}});
//   EXPECT_TRUE(r.finished && r.success);
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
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
    };
    using Offer = std::pair<std::string, std::string>; // type, data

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
        Result r;
        if (!dpy_) return r;
        // XDND messages go to the window the pointer is over: with a window manager that is
        // the client window itself, which the caller names.
        XSetSelectionOwner(dpy_, atom("XdndSelection"), window_, CurrentTime);
        std::vector<Atom> types;
        for (const Offer& o : offers)
            types.push_back(atom(o.first.c_str()));
        const bool typeList = types.size() > 3;
        if (typeList)
            XChangeProperty(dpy_, window_, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(types.data()), int(types.size()));
        long enter[5] = {long(window_), (5L << 24) | (typeList ? 1 : 0), 0, 0, 0};
        for (size_t i = 0; !typeList && i < types.size(); ++i)
            enter[2 + i] = long(types[i]);
        send(target, "XdndEnter", enter);
        long position[5] = {long(window_), 0, (long(x) << 16) | y, CurrentTime, long(atom("XdndActionCopy"))};
        send(target, "XdndPosition", position);
        serve(offers, waitMs, [&](const XClientMessageEvent& m) {
            if (m.message_type != atom("XdndStatus")) return false;
            r.status = true;
            r.accepted = m.data.l[1] & 1;
            return true;
        });
        if (!r.accepted) {
            long leave[5] = {long(window_), 0, 0, 0, 0};
            send(target, "XdndLeave", leave);
            return r;
        }
        long drop[5] = {long(window_), 0, CurrentTime, 0, 0};
        send(target, "XdndDrop", drop);
        serve(offers, waitMs, [&](const XClientMessageEvent& m) {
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

    // Answers requests for the data until `done` accepts a client message or `waitMs` pass.
    template <typename F> void serve(const std::vector<Offer>& offers, int waitMs, F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == ClientMessage && done(ev.xclient)) return;
                if (ev.type != SelectionRequest) continue;
                XSelectionRequestEvent& q = ev.xselectionrequest;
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
                    XChangeProperty(dpy_, q.requestor, q.property, q.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(o.second.data()),
                                    int(o.second.size()));
                }
                XSendEvent(dpy_, q.requestor, False, NoEventMask, &reply);
                XFlush(dpy_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ::Display* dpy_ = nullptr;
    ::Window window_ = 0;
};

} // namespace kn::test

// Xlib's macros would clash with names of the including test (GoogleTest's None, for one).
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always
#undef Success
