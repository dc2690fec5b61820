#include "platform/display/X11Tray.h"

// Before Xlib: its macros would clash with the display's names.
#include "platform/display/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <string>

#include "platform/display/Scale.h"
#include "platform/display/X11Services.h"
#include "platform/text/Text.h"

namespace plat::display {

namespace {

// The mouse messages the shell passes on as the icon's callback.
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201, kLeftUp = 0x0202, kLeftDouble = 0x0203;
constexpr uint32_t kRightDown = 0x0204, kRightUp = 0x0205, kRightDouble = 0x0206;
constexpr uint32_t kMiddleDown = 0x0207, kMiddleUp = 0x0208, kMiddleDouble = 0x0209;

constexpr unsigned long kDoubleClickMs = 500;
// The icon's size in the toolkit's pixels; the window asks for it at the desktop's scale.
constexpr int kIconSize = 22;

Atom atomOf(::Display* dpy, const char* name) {
    return XInternAtom(dpy, name, False);
}

} // namespace

struct X11Tray::Icon {
    uint32_t key = 0;
    ::Window window = 0;
    Display::TrayIcon shown;
    unsigned lastButton = 0;
    Time lastPress = 0;
    ::Window dockedTo = 0; // the manager asked to embed the window, until it gives it back
};

X11Tray::X11Tray(X11Services& services) : services_(services) {
    auto* dpy = static_cast<::Display*>(services_.connection());
    std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
    selection_ = atomOf(dpy, name.c_str());
}

X11Tray::~X11Tray() {
    for (auto& [key, icon] : icons_)
        delete icon;
}

unsigned long X11Tray::manager() {
    auto* dpy = static_cast<::Display*>(services_.connection());
    ::Window m = XGetSelectionOwner(dpy, selection_);
    if (m != None && m != watched_) {
        // Its end undocks the icons; the next manager's announcement docks them again.
        XSelectInput(dpy, m, StructureNotifyMask);
        watched_ = m;
    }
    return m;
}

bool X11Tray::createWindow(Icon& icon) {
    auto* dpy = static_cast<::Display*>(services_.connection());
    XSetWindowAttributes attr{};
    attr.background_pixmap = ParentRelative; // the tray's own background shows through
    attr.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    const int side = toScreen(kIconSize, x11::desktopScale(dpy, DefaultRootWindow(dpy)));
    icon.window = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(side), unsigned(side), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attr);
    if (!icon.window) return false;
    // XEmbed: version 0, mapped by the embedder.
    long info[2] = {0, 1};
    Atom xembed = atomOf(dpy, "_XEMBED_INFO");
    XChangeProperty(dpy, icon.window, xembed, xembed, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XClassHint cls{const_cast<char*>("kinoptic"), const_cast<char*>("Kinoptic")};
    XSetClassHint(dpy, icon.window, &cls);
    // The embedder sizes the icon by these; without them it may give it a single column.
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = side;
    size.min_height = size.base_height = side;
    XSetWMNormalHints(dpy, icon.window, &size);
    // The icon never takes the keyboard: a window manager that focuses what its tray docks
    // would otherwise take it from the window the user brings back from the tray.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(dpy, icon.window, &hints);
    name(icon);
    return true;
}

void X11Tray::name(Icon& icon) {
    auto* dpy = static_cast<::Display*>(services_.connection());
    std::string tip = text::toUtf8(icon.shown.tip.data(), icon.shown.tip.size());
    XChangeProperty(dpy, icon.window, atomOf(dpy, "_NET_WM_NAME"), atomOf(dpy, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(tip.data()), int(tip.size()));
    // The old name property too, in the encoding it asks for.
    XTextProperty prop{};
    char* list[] = {tip.data()};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
        XSetWMName(dpy, icon.window, &prop);
        XFree(prop.value);
    }
}

void X11Tray::dock(Icon& icon, unsigned long managerWindow) {
    auto* dpy = static_cast<::Display*>(services_.connection());
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = managerWindow;
    ev.xclient.message_type = atomOf(dpy, "_NET_SYSTEM_TRAY_OPCODE");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(services_.serverTime());
    ev.xclient.data.l[1] = 0; // request dock
    ev.xclient.data.l[2] = long(icon.window);
    XSendEvent(dpy, managerWindow, False, NoEventMask, &ev);
    XFlush(dpy);
    icon.dockedTo = managerWindow;
}

bool X11Tray::add(uint32_t key, const Display::TrayIcon& shown) {
    if (icons_.count(key)) return false;
    ::Window m = manager();
    if (m == None) return false;
    auto* icon = new Icon;
    icon->key = key;
    icon->shown = shown;
    if (!createWindow(*icon)) {
        delete icon;
        return false;
    }
    icons_[key] = icon;
    dock(*icon, m);
    return true;
}

bool X11Tray::modify(uint32_t key, const Display::TrayIcon& shown) {
    auto it = icons_.find(key);
    if (it == icons_.end()) return false;
    Icon& icon = *it->second;
    icon.shown = shown;
    if (icon.window) {
        name(icon);
        draw(icon);
    }
    return true;
}

bool X11Tray::remove(uint32_t key) {
    auto it = icons_.find(key);
    if (it == icons_.end()) return false;
    auto* dpy = static_cast<::Display*>(services_.connection());
    if (it->second->window) XDestroyWindow(dpy, it->second->window);
    XFlush(dpy);
    delete it->second;
    icons_.erase(it);
    return true;
}

unsigned long X11Tray::windowOf(uint32_t key) const {
    auto it = icons_.find(key);
    return it == icons_.end() ? 0 : it->second->window;
}

void X11Tray::draw(Icon& icon) {
    auto* dpy = static_cast<::Display*>(services_.connection());
    XWindowAttributes wa{};
    if (!XGetWindowAttributes(dpy, icon.window, &wa) || wa.map_state != IsViewable) return;
    XClearWindow(dpy, icon.window);
    const IconImage& img = icon.shown.image;
    if (img.width > 0 && img.height > 0 && img.argb.size() >= size_t(img.width) * size_t(img.height)) {
        cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
        unsigned char* data = cairo_image_surface_get_data(src);
        int stride = cairo_image_surface_get_stride(src);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                uint32_t p = img.argb[size_t(y) * size_t(img.width) + size_t(x)];
                uint32_t a = p >> 24;
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                    (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
            }
        cairo_surface_mark_dirty(src);
        cairo_surface_t* dst = cairo_xlib_surface_create(dpy, icon.window, wa.visual, wa.width, wa.height);
        cairo_t* cr = cairo_create(dst);
        // As large as fits, centred, keeping the picture's proportions.
        double scale = std::min(double(wa.width) / img.width, double(wa.height) / img.height);
        cairo_translate(cr, (wa.width - img.width * scale) / 2, (wa.height - img.height * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(dst);
        cairo_surface_destroy(dst);
        cairo_surface_destroy(src);
    }
    XFlush(dpy);
}

bool X11Tray::handle(void* xevent) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    auto* dpy = static_cast<::Display*>(services_.connection());
    if (ev.type == ClientMessage && ev.xclient.window == DefaultRootWindow(dpy)) {
        if (ev.xclient.message_type != atomOf(dpy, "MANAGER") || Atom(ev.xclient.data.l[1]) != selection_)
            return false;
        // A new tray: every icon docks there, with a fresh window if the old one went. An
        // icon that asked this manager already (it announces itself after it took the
        // selection, so an icon added in between asked first) does not ask again: a second
        // request makes a tray embed the window anew, and it may lose it on the way.
        ::Window m = manager();
        if (m == None) return true;
        for (auto& [key, icon] : icons_) {
            if (icon->window && icon->dockedTo == m) continue;
            icon->lastButton = 0; // a click before the move makes no double click after it
            if (icon->window || createWindow(*icon)) dock(*icon, m);
        }
        return true;
    }
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == watched_ && watched_) {
        watched_ = 0;
        for (auto& [key, icon] : icons_)
            icon->dockedTo = 0;
        return true;
    }
    Icon* icon = nullptr;
    for (auto& [key, i] : icons_)
        if (i->window && i->window == ev.xany.window) icon = i;
    if (!icon) return false;
    uint32_t message = 0;
    switch (ev.type) {
    case Expose:
        if (ev.xexpose.count == 0) draw(*icon);
        return true;
    case DestroyNotify:
        // The tray took the window with it: a new one is made when the next tray comes.
        icon->window = 0;
        return true;
    case ReparentNotify:
        // Back on the root window, the tray gone: out of sight until the next tray.
        if (ev.xreparent.parent == DefaultRootWindow(dpy)) {
            XUnmapWindow(dpy, icon->window);
            icon->dockedTo = 0;
        }
        return true;
    case MotionNotify:
        message = kMouseMove;
        break;
    case ButtonPress:
    case ButtonRelease: {
        unsigned b = ev.xbutton.button;
        if (b < 1 || b > 3) return true;
        bool down = ev.type == ButtonPress;
        uint32_t downMsg = b == 1 ? kLeftDown : b == 3 ? kRightDown : kMiddleDown;
        uint32_t upMsg = b == 1 ? kLeftUp : b == 3 ? kRightUp : kMiddleUp;
        uint32_t doubleMsg = b == 1 ? kLeftDouble : b == 3 ? kRightDouble : kMiddleDouble;
        if (!down) {
            message = upMsg;
        } else if (icon->lastButton == b && ev.xbutton.time - icon->lastPress < kDoubleClickMs) {
            message = doubleMsg;
            icon->lastButton = 0;
        } else {
            message = downMsg;
            icon->lastButton = b;
            icon->lastPress = ev.xbutton.time;
        }
        break;
    }
    default:
        return true;
    }
    if (Display::IServiceSink* sink = services_.display().serviceSink())
        sink->onTrayInput(icon->key, message);
    return true;
}

} // namespace plat::display
