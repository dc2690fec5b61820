#include "platform/display/X11Dnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/display/Scale.h"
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

// "%XX" escapes decoded; false for a malformed escape or an escaped zero byte.
bool unescape(std::string_view s, std::string* out) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out->clear();
    out->reserve(s.size()); // no more than needed: the line may be most of the drag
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

bool startsWithNoCase(std::string_view s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isWebAddress(std::string_view s) {
    if (!startsWithNoCase(s, "http://") && !startsWithNoCase(s, "https://")) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    return true;
}

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// What a property is, read without its value.
struct PropertyInfo {
    Atom type = None; // None: there is no such property
    int format = 0;
    unsigned long bytes = 0;
};

bool peek(::Display* d, ::Window w, Atom property, PropertyInfo* info) {
    unsigned long count = 0;
    unsigned char* data = nullptr;
    int got = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &info->type, &info->format,
                                 &count, &info->bytes, &data);
    if (data) XFree(data);
    return got == Success;
}

// Reads the whole value of a property of `type` in format 8, of at most `limit` bytes, and
// deletes it. Null when it is of another type or format, larger, or changed while it was
// read; the property is deleted then too. The caller frees the value with XFree.
unsigned char* readWhole(::Display* d, ::Window w, Atom property, const PropertyInfo& info, Atom type,
                         size_t limit, unsigned long* count) {
    *count = 0;
    if (info.type != type || info.format != 8 || info.bytes > limit) {
        XDeleteProperty(d, w, property);
        return nullptr;
    }
    Atom gotType = None;
    int gotFormat = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A request for exactly the size seen: a value grown meanwhile shows as bytes left over.
    long units = long((info.bytes + 3) / 4);
    if (XGetWindowProperty(d, w, property, 0, units, True, type, &gotType, &gotFormat, count, &after,
                           &data) != Success ||
        !data || gotType != type || gotFormat != 8 || after != 0 || *count > limit) {
        if (data) XFree(data);
        XDeleteProperty(d, w, property);
        *count = 0;
        return nullptr;
    }
    return data;
}

} // namespace

std::u16string X11Dnd::nameFromBytes(std::string_view bytes) {
    // Names that are not UTF-8 keep every byte, so the file they name can still be opened.
    return plat::text::fileNameFromUtf8(bytes.data(), bytes.size());
}

bool X11Dnd::fromUriList(std::string_view bytes, const std::string& hostName, Display::DropData* out) {
    Display::DropData data;
    std::string path;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A zero ends what the source meant to send.
        if (size_t zero = line.find('\0'); zero != std::string_view::npos) line = line.substr(0, zero);
        if (line.empty() || line[0] == '#') continue;
        std::string_view name;
        if (line[0] == '/') {
            name = line;
        } else if (startsWithNoCase(line, "file:")) {
            std::string_view rest = line.substr(5);
            if (rest.substr(0, 2) == "//") {
                size_t slash = rest.find('/', 2);
                if (slash == std::string_view::npos) continue;
                std::string_view host = rest.substr(2, slash - 2);
                if (!host.empty() && host != "localhost" && host != hostName) continue; // another machine's
                rest = rest.substr(slash);
            }
            if (rest.empty() || rest[0] != '/' || !unescape(rest, &path)) continue;
            name = path;
        } else {
            if (data.url.empty() && isWebAddress(line)) data.url = nameFromBytes(line);
            continue;
        }
        // No one drops that many files by hand: the rest of the list is not even read.
        if (data.files.size() == kMaxFiles) {
            data.cut = true;
            break;
        }
        data.files.push_back(nameFromBytes(name));
    }
    if (!data.files.empty()) data.url.clear();
    if (data.files.empty() && data.url.empty()) return false;
    *out = std::move(data);
    return true;
}

bool X11Dnd::fromMozUrl(std::string_view bytes, Display::DropData* out) {
    std::string utf8;
    {
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            char16_t c;
            std::memcpy(&c, bytes.data() + i, 2);
            if (c == 0xFEFF && text.empty()) continue;
            if (c == u'\n' || c == 0) break;
            text.push_back(c);
        }
        utf8 = text::toUtf8(text.data(), text.size());
    }
    return fromText(utf8, out);
}

bool X11Dnd::fromText(std::string_view utf8, Display::DropData* out) {
    std::string_view s = trim(utf8.substr(0, utf8.find('\0')));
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
    ::Time requestTime = CurrentTime; // the time the data was asked for with
    bool ready = false;               // the data arrived (or could not be had)
    bool incr = false;                // it comes in pieces, gathered in `bytes`
    std::string bytes;
    Display::SharedDropData data; // null: nothing usable arrived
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
    if (t.data) {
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
    // Times are 32 bits on the wire. Xlib reads the client message's as signed, a selection
    // notice's as unsigned: both are compared as sent.
    t.requestTime = ::Time(uint32_t(time));
    auto* d = static_cast<::Display*>(dpy);
    XDeleteProperty(d, window, atoms[A_DROP_DATA]);
    XConvertSelection(d, atoms[A_XdndSelection], t.type, atoms[A_DROP_DATA], window, time);
    XFlush(d);
}

void X11Dnd::dataArrived(void* dpy, Target& t, unsigned long window, std::string_view bytes) {
    if (!t.ready) {
        t.ready = true;
        t.incr = false;
        auto data = std::make_shared<Display::DropData>();
        bool ok = false;
        if (t.type == atoms[A_URI_LIST])
            ok = fromUriList(bytes, host_, data.get());
        else if (t.type == atoms[A_MOZ_URL])
            ok = fromMozUrl(bytes, data.get());
        else
            ok = fromText(bytes, data.get());
        if (ok) t.data = std::move(data);
        std::string().swap(t.bytes); // `bytes` may have been these: read, and no longer needed
    }
    if (t.dropPending) {
        bool taken = false;
        if (t.data)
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

void X11Dnd::selectionArrived(void* dpy, Target& t, unsigned long window) {
    auto* d = static_cast<::Display*>(dpy);
    PropertyInfo info;
    if (!peek(d, window, atoms[A_DROP_DATA], &info)) info = PropertyInfo{};
    if (info.type == atoms[A_INCR]) {
        // The pieces follow as new values of the property, once this one is deleted. Its value
        // is at most the size to come: one already too large is refused at once.
        unsigned long announced = 0;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, window, atoms[A_DROP_DATA], 0, 1, False, atoms[A_INCR], &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (format == 32 && count == 1) announced = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        XDeleteProperty(d, window, atoms[A_DROP_DATA]);
        XFlush(d);
        if (announced > kMaxBytes) {
            dataArrived(dpy, t, window, {});
            return;
        }
        t.incr = true;
        return;
    }
    unsigned long count = 0;
    unsigned char* data = readWhole(d, window, atoms[A_DROP_DATA], info, t.type, kMaxBytes, &count);
    XFlush(d);
    // Decoded straight from the reply: a large list is not held twice.
    dataArrived(dpy, t, window,
                data ? std::string_view(reinterpret_cast<const char*>(data), count) : std::string_view());
    if (data) XFree(data);
}

void X11Dnd::pieceArrived(void* dpy, Target& t, unsigned long window) {
    auto* d = static_cast<::Display*>(dpy);
    PropertyInfo info;
    if (!peek(d, window, atoms[A_DROP_DATA], &info) || info.type == None) return; // a value already read
    if (info.bytes == 0) {
        // The empty piece ends the transfer.
        XDeleteProperty(d, window, atoms[A_DROP_DATA]);
        XFlush(d);
        dataArrived(dpy, t, window, t.bytes);
        return;
    }
    unsigned long count = 0;
    // No list of names is that long: whatever this is, it is not taken.
    unsigned char* data =
        readWhole(d, window, atoms[A_DROP_DATA], info, t.type, kMaxBytes - t.bytes.size(), &count);
    XFlush(d);
    if (!data) {
        dataArrived(dpy, t, window, {});
        return;
    }
    // Room grows by doubling, but never beyond the most that is taken.
    size_t need = t.bytes.size() + count;
    if (need > t.bytes.capacity())
        t.bytes.reserve(std::min(kMaxBytes, std::max(need, 2 * t.bytes.capacity())));
    t.bytes.append(reinterpret_cast<const char*>(data), count);
    XFree(data);
}

bool X11Dnd::handle(void* dpy, void* xevent) {
    auto* d = static_cast<::Display*>(dpy);
    internAtoms(d);
    XEvent& ev = *static_cast<XEvent*>(xevent);
    ::Window window = ev.xany.window;
    if (ev.type == SelectionNotify) {
        const XSelectionEvent& answer = ev.xselection;
        if (answer.selection != atoms[A_XdndSelection]) return false;
        window = answer.requestor;
        std::shared_ptr<Target> t = target(window, false);
        if (!t || !t->requested || t->ready || t->incr) return true;
        // Only the answer to our own request counts. Any client may send this event: one that
        // is not about what we asked for must not make us read a property, nor give up.
        if (answer.target != t->type || ::Time(uint32_t(answer.time)) != t->requestTime) return true;
        if (answer.property != None && answer.property != atoms[A_DROP_DATA]) return true;
        if (answer.property == None) {
            dataArrived(dpy, *t, window, {}); // the source has no data of that type
            return true;
        }
        selectionArrived(dpy, *t, window);
        return true;
    }
    if (ev.type == PropertyNotify) {
        if (ev.xproperty.atom != atoms[A_DROP_DATA] || ev.xproperty.state != PropertyNewValue) return false;
        std::shared_ptr<Target> t = target(window, false);
        if (!t || !t->incr) return true;
        pieceArrived(dpy, *t, window);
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
        // The root position on the screen, kept in the toolkit's pixels.
        t->x = pointFromScreen(int32_t(int16_t((l[2] >> 16) & 0xFFFF)), display_.scale());
        t->y = pointFromScreen(int32_t(int16_t(l[2] & 0xFFFF)), display_.scale());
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
        dataArrived(dpy, *t, window, {});
    } else {
        request(dpy, *t, window, ::Time(l[2]));
    }
    return true;
}

} // namespace plat::display
