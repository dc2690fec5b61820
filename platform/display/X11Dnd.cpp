#include "platform/display/X11Dnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/text/Text.h"

namespace plat::display {

namespace {

enum AtomIndex {
    A_XdndAware,
    A_XdndEnter,
    A_XdndPosition,
    A_XdndStatus,
    A_XdndLeave,
    A_XdndDrop,
    A_XdndFinished,
    A_XdndSelection,
    A_XdndTypeList,
    A_XdndActionCopy,
    A_URI_LIST,
    A_MOZ_URL,
    A_UTF8_STRING,
    A_INCR,
    A_DROP_DATA,
    A_COUNT
};

const char* const kAtomNames[A_COUNT] = {
    "XdndAware",     "XdndEnter",      "XdndPosition",  "XdndStatus",   "XdndLeave",
    "XdndDrop",      "XdndFinished",   "XdndSelection", "XdndTypeList", "XdndActionCopy",
    "text/uri-list", "text/x-moz-url", "UTF8_STRING",   "INCR",         "_KINOPTIC_DROP",
};

Atom atoms[A_COUNT] = {};
std::once_flag atomsOnce;

void internAtoms(::Display* dpy) {
    std::call_once(atomsOnce,
                   [dpy] { XInternAtoms(dpy, const_cast<char**>(kAtomNames), A_COUNT, False, atoms); });
}

constexpr long kVersion = 5;

// The most a drag's data may take; a source that sends more is refused.
constexpr size_t kMaxDropBytes = 64u << 20;

// "%XX" escapes decoded; false for a malformed escape or an escaped zero byte.
bool unescape(const std::string& s, std::string* out) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out->push_back(s[i]);
            continue;
        }
        if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return false;
        char c = char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
        if (c == 0) return false;
        out->push_back(c);
        i += 2;
    }
    return true;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isWebAddress(const std::string& s) {
    if (!startsWithNoCase(s, "http://") && !startsWithNoCase(s, "https://")) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::u16string X11Dnd::nameFromBytes(const std::string& bytes) {
    // Names that are not UTF-8 keep every byte, so the file they name can still be opened.
    return plat::text::fileNameFromUtf8(bytes.data(), bytes.size());
}

bool X11Dnd::fromUriList(const std::string& bytes, const std::string& hostName, Display::DropData* out) {
    Display::DropData data;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A zero ends what the source meant to send.
        if (size_t zero = line.find('\0'); zero != std::string::npos) line.resize(zero);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '/') {
            data.files.push_back(nameFromBytes(line));
            continue;
        }
        if (startsWithNoCase(line, "file:")) {
            std::string rest = line.substr(5);
            if (rest.compare(0, 2, "//") == 0) {
                size_t slash = rest.find('/', 2);
                if (slash == std::string::npos) continue;
                std::string host = rest.substr(2, slash - 2);
                if (!host.empty() && host != "localhost" && host != hostName) continue; // another machine's
                rest = rest.substr(slash);
            }
            std::string path;
            if (rest.empty() || rest[0] != '/' || !unescape(rest, &path)) continue;
            data.files.push_back(nameFromBytes(path));
            continue;
        }
        if (data.url.empty() && isWebAddress(line)) data.url = nameFromBytes(line);
    }
    if (!data.files.empty()) data.url.clear();
    if (data.files.empty() && data.url.empty()) return false;
    *out = std::move(data);
    return true;
}

bool X11Dnd::fromMozUrl(const std::string& bytes, Display::DropData* out) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t c;
        std::memcpy(&c, bytes.data() + i, 2);
        if (c == 0xFEFF && text.empty()) continue;
        if (c == u'\n' || c == 0) break;
        text.push_back(c);
    }
    return fromText(text::toUtf8(text.data(), text.size()), out);
}

bool X11Dnd::fromText(const std::string& utf8, Display::DropData* out) {
    std::string s = trim(utf8.substr(0, utf8.find('\0')));
    if (!isWebAddress(s)) return false;
    *out = Display::DropData{};
    out->url = nameFromBytes(s);
    return true;
}

// What one window knows about the drag over it.
struct X11Dnd::Target {
    ::Window source = 0;
    Atom type = None; // the format asked for
    bool requested = false;
    bool ready = false; // the data arrived (or could not be had)
    bool incr = false;
    std::string bytes;
    Display::DropData data;
    bool haveData = false;
    bool positionPending = false; // a position waits for the data to be answered
    bool dropPending = false;
    bool accepted = false; // the last answer
    bool told = false;     // the program heard of this drag
    int32_t x = 0, y = 0;
};

X11Dnd::X11Dnd(Display& display, std::string hostName) : display_(display), host_(std::move(hostName)) {}

void X11Dnd::markAware(void* dpy, unsigned long window) {
    auto* d = static_cast<::Display*>(dpy);
    internAtoms(d);
    long version = kVersion;
    XChangeProperty(d, window, atoms[A_XdndAware], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
}

std::shared_ptr<X11Dnd::Target> X11Dnd::target(unsigned long window, bool create) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = targets_.find(window);
    if (it != targets_.end()) return it->second;
    if (!create) return nullptr;
    return targets_[window] = std::make_shared<Target>();
}

void X11Dnd::forget(unsigned long window) {
    std::lock_guard<std::mutex> lock(mutex_);
    targets_.erase(window);
}

void X11Dnd::status(void* dpy, Target& t, unsigned long window) {
    auto* d = static_cast<::Display*>(dpy);
    uint32_t effect = 0;
    if (t.haveData) {
        if (Display::IServiceSink* sink = display_.serviceSink()) {
            effect = sink->onDragOver(t.data, t.x, t.y);
            t.told = true;
        }
    }
    t.accepted = effect != 0;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = t.source;
    ev.xclient.message_type = atoms[A_XdndStatus];
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(window);
    // The accept bit, and "send positions even inside the rectangle" (which is empty).
    ev.xclient.data.l[1] = (t.accepted ? 1 : 0) | 2;
    ev.xclient.data.l[4] = t.accepted ? long(atoms[A_XdndActionCopy]) : long(None);
    XSendEvent(d, t.source, False, NoEventMask, &ev);
    XFlush(d);
}

void X11Dnd::finish(void* dpy, Target& t, unsigned long window, bool taken) {
    auto* d = static_cast<::Display*>(dpy);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = t.source;
    ev.xclient.message_type = atoms[A_XdndFinished];
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(window);
    ev.xclient.data.l[1] = taken ? 1 : 0;
    ev.xclient.data.l[2] = taken ? long(atoms[A_XdndActionCopy]) : long(None);
    XSendEvent(d, t.source, False, NoEventMask, &ev);
    XFlush(d);
}

void X11Dnd::request(void* dpy, Target& t, unsigned long window, unsigned long time) {
    if (t.requested) return;
    t.requested = true;
    auto* d = static_cast<::Display*>(dpy);
    XDeleteProperty(d, window, atoms[A_DROP_DATA]);
    XConvertSelection(d, atoms[A_XdndSelection], t.type, atoms[A_DROP_DATA], window, time);
    XFlush(d);
}

void X11Dnd::dataArrived(void* dpy, Target& t, unsigned long window) {
    if (!t.ready) {
        t.ready = true;
        t.incr = false;
        if (t.type == atoms[A_URI_LIST])
            t.haveData = fromUriList(t.bytes, host_, &t.data);
        else if (t.type == atoms[A_MOZ_URL])
            t.haveData = fromMozUrl(t.bytes, &t.data);
        else
            t.haveData = fromText(t.bytes, &t.data);
        t.bytes.clear();
    }
    if (t.dropPending) {
        bool taken = false;
        if (t.haveData)
            if (Display::IServiceSink* sink = display_.serviceSink()) taken = sink->onDrop(t.data, t.x, t.y);
        finish(dpy, t, window, taken);
        forget(window);
        return;
    }
    if (t.positionPending) {
        t.positionPending = false;
        status(dpy, t, window);
    }
}

bool X11Dnd::handle(void* dpy, void* xevent) {
    auto* d = static_cast<::Display*>(dpy);
    internAtoms(d);
    XEvent& ev = *static_cast<XEvent*>(xevent);
    ::Window window = ev.xany.window;
    if (ev.type == SelectionNotify) {
        if (ev.xselection.selection != atoms[A_XdndSelection]) return false;
        std::shared_ptr<Target> t = target(ev.xselection.requestor, false);
        if (!t || t->ready || !t->requested) return true;
        window = ev.xselection.requestor;
        if (ev.xselection.property == None) {
            dataArrived(dpy, *t, window);
            return true;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, window, atoms[A_DROP_DATA], 0, 0x1FFFFFFF, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (type == atoms[A_INCR]) {
                t->incr = true; // the pieces follow as new values of the property
            } else if (format == 8) {
                t->bytes.assign(reinterpret_cast<const char*>(data), count);
            }
            XFree(data);
        }
        XFlush(d);
        if (!t->incr) dataArrived(dpy, *t, window);
        return true;
    }
    if (ev.type == PropertyNotify) {
        if (ev.xproperty.atom != atoms[A_DROP_DATA] || ev.xproperty.state != PropertyNewValue) return false;
        std::shared_ptr<Target> t = target(window, false);
        if (!t || !t->incr) return true;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool end = true;
        if (XGetWindowProperty(d, window, atoms[A_DROP_DATA], 0, 0x1FFFFFFF, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            type == None) {
            return true; // the notice of a value already read
        }
        if (data) {
            if (format == 8 && count > 0) {
                t->bytes.append(reinterpret_cast<const char*>(data), count);
                end = false;
            }
            XFree(data);
        }
        XFlush(d);
        if (t->bytes.size() > kMaxDropBytes) {
            // No list of names is that long: whatever this is, it is not taken.
            t->bytes.clear();
            end = true;
        }
        if (end) dataArrived(dpy, *t, window);
        return true;
    }
    if (ev.type != ClientMessage || ev.xclient.format != 32) return false;
    Atom kind = ev.xclient.message_type;
    const long* l = ev.xclient.data.l;
    if (kind == atoms[A_XdndEnter]) {
        long version = (l[1] >> 24) & 0xFF;
        forget(window);
        if (version < 3) return true;
        std::shared_ptr<Target> t = target(window, true);
        t->source = ::Window(l[0]);
        std::vector<Atom> types;
        if (l[1] & 1) {
            // The full list, whatever the three slots say.
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, t->source, atoms[A_XdndTypeList], 0, 4096, False, XA_ATOM, &type,
                                   &format, &count, &after, &data) == Success &&
                data) {
                if (format == 32)
                    for (unsigned long i = 0; i < count; ++i)
                        types.push_back(Atom(reinterpret_cast<long*>(data)[i]));
                XFree(data);
            }
        } else {
            for (int i = 2; i <= 4; ++i)
                if (l[i]) types.push_back(Atom(l[i]));
        }
        for (Atom want : {atoms[A_URI_LIST], atoms[A_MOZ_URL], atoms[A_UTF8_STRING]})
            if (t->type == None)
                for (Atom a : types)
                    if (a == want) t->type = want;
        return true;
    }
    if (kind != atoms[A_XdndPosition] && kind != atoms[A_XdndLeave] && kind != atoms[A_XdndDrop])
        return false;
    std::shared_ptr<Target> t = target(window, false);
    if (!t || t->source != ::Window(l[0])) return true; // no drag of this source here
    if (kind == atoms[A_XdndLeave]) {
        bool told = t->told;
        forget(window);
        if (told)
            if (Display::IServiceSink* sink = display_.serviceSink()) sink->onDragLeave();
        return true;
    }
    if (kind == atoms[A_XdndPosition]) {
        t->x = int32_t(int16_t((l[2] >> 16) & 0xFFFF));
        t->y = int32_t(int16_t(l[2] & 0xFFFF));
        if (t->type == None) {
            status(dpy, *t, window);
        } else if (!t->ready) {
            t->positionPending = true;
            request(dpy, *t, window, ::Time(l[3]));
        } else {
            status(dpy, *t, window);
        }
        return true;
    }
    // The drop: refused at once unless the last answer accepted it.
    if (!t->accepted) {
        bool told = t->told;
        finish(dpy, *t, window, false);
        forget(window);
        if (told)
            if (Display::IServiceSink* sink = display_.serviceSink()) sink->onDragLeave();
        return true;
    }
    t->dropPending = true;
    if (t->ready) {
        dataArrived(dpy, *t, window);
    } else {
        request(dpy, *t, window, ::Time(l[2]));
    }
    return true;
}

} // namespace plat::display
