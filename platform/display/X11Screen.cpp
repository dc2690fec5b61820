// The X server's screen as a whole: its size, monitors and work area (read on the service
// connection and followed as they change), whether a window manager runs, the pointer and
// keys anywhere on the screen, and other programs' windows and pixels.
#include "platform/display/X11Internal.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/display/X11Keymap.h"
#include "platform/display/Scale.h"

namespace plat::display {

using namespace x11;

namespace {

// The virtual keys of the mouse buttons, down in queryKeys while the button is.
constexpr uint32_t kVkLeftButton = 0x01, kVkRightButton = 0x02, kVkMiddleButton = 0x04;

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

void X11Display::watchScreen() {
    ::Display* dpy = service_->dpy;
    XSelectInput(dpy, service_->root, PropertyChangeMask);
    int rrError = 0, major = 0, minor = 0;
    if (XRRQueryExtension(dpy, &randrEvents_, &rrError) && XRRQueryVersion(dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5)))
        XRRSelectInput(dpy, service_->root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    else
        randrEvents_ = -1;
    readWindowManager();
    readWorkArea();
    readMonitors();
    readScale();
}

bool X11Display::readScale() {
    double s = desktopScale(service_->dpy, service_->root);
    if (s == scale()) return false;
    setScale(s);
    return true;
}

bool X11Display::isScreenChange(int type) const {
    return randrEvents_ >= 0 && type >= randrEvents_ && type < randrEvents_ + RRNumberEvents;
}

void X11Display::screenChanged(void* xevent) {
    XRRUpdateConfiguration(static_cast<XEvent*>(xevent));
    readMonitors();
}

Rect X11Display::screenRect() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fromScreen(screen_, scale());
}

Rect X11Display::workArea() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fromScreen(workArea_, scale());
}

std::vector<Monitor> X11Display::monitors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Monitor> list = monitors_;
    double s = scale();
    for (Monitor& m : list) {
        m.rect = fromScreen(m.rect, s);
        m.work = fromScreen(m.work, s);
    }
    return list;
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

bool X11Display::queryPointer(int32_t* x, int32_t* y, uint32_t* buttons) const {
    if (lost_) return false;
    ::Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    bool ok = XQueryPointer(service_->dpy, service_->root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    pokeIfQueued(service_);
    if (!ok) return false;
    if (x) *x = pointFromScreen(rx, scale());
    if (y) *y = pointFromScreen(ry, scale());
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
        if (buttons & 1) down[kVkLeftButton] = 0x80;
        if (buttons & 2) down[kVkRightButton] = 0x80;
        if (buttons & 4) down[kVkMiddleButton] = 0x80;
    }
    return true;
}

bool X11Display::windowRectAt(int32_t x, int32_t y, Rect* out) const {
    if (lost_) return false;
    ::Display* dpy = service_->dpy;
    ::Window root = service_->root;
    // The top-most child of the root at the point: a window manager's frame, or a window
    // it does not manage.
    int rx = 0, ry = 0;
    ::Window child = None;
    double s = scale();
    bool ok = XTranslateCoordinates(dpy, root, root, toScreen(x, s), toScreen(y, s), &rx, &ry, &child) &&
              child != None;
    XWindowAttributes wa{};
    ok = ok && XGetWindowAttributes(dpy, child, &wa) && wa.c_class == InputOutput;
    pokeIfQueued(service_);
    if (!ok) return false;
    if (out)
        *out = fromScreen(
            Rect{wa.x, wa.y, wa.x + wa.width + 2 * wa.border_width, wa.y + wa.height + 2 * wa.border_width}, s);
    return true;
}

bool X11Display::readScreen(const Rect& r, std::vector<uint32_t>* out, int32_t* width, int32_t* height) const {
    if (lost_ || !out || !width || !height || r.isEmpty()) return false;
    ::Display* dpy = service_->dpy;
    // Every screen pixel the rectangle touches, inside the screen.
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    Rect on = intersect(coverOnScreen(r, scale()), Rect{0, 0, sw, sh});
    if (on.isEmpty()) return false;
    XImage* img = XGetImage(dpy, service_->root, on.left, on.top, unsigned(on.width()), unsigned(on.height()),
                            AllPlanes, ZPixmap);
    pokeIfQueued(service_);
    if (!img) return false;
    *width = on.width();
    *height = on.height();
    out->resize(size_t(on.width()) * size_t(on.height()));
    for (int32_t y = 0; y < on.height(); ++y)
        for (int32_t x = 0; x < on.width(); ++x) {
            unsigned long p = XGetPixel(img, x, y);
            (*out)[size_t(y) * size_t(on.width()) + size_t(x)] = (channel(p, img->red_mask) << 16) |
                                                                (channel(p, img->green_mask) << 8) |
                                                                channel(p, img->blue_mask);
        }
    XDestroyImage(img);
    return true;
}

} // namespace plat::display
