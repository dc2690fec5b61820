// What the window manager is told about a surface: its hints (size, frame, owner, kind,
// opacity, shape) and state, its icon, and the moves and sizes handed to it.
#include "platform/display/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>

#include "platform/display/Scale.h"

namespace plat::display {

using namespace x11;

namespace {

// Motif window-manager hints: flags, functions, decorations, input mode, status.
constexpr long kMwmFunctions = 1, kMwmDecorations = 2;
constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr long kDecorBorder = 2, kDecorResizeH = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
               kDecorMaximize = 64;

// The directions of _NET_WM_MOVERESIZE: the edges run clockwise from the top-left corner.
enum MoveResize : long {
    kSizeTopLeft = 0,
    kSizeTop = 1,
    kSizeTopRight = 2,
    kSizeRight = 3,
    kSizeBottomRight = 4,
    kSizeBottom = 5,
    kSizeBottomLeft = 6,
    kSizeLeft = 7,
    kMove = 8,
    kMoveResizeCancel = 11, // calls off a move or size begun before
};

// The window system's hit-test codes of the edges (HTLEFT ... HTBOTTOMRIGHT).
constexpr int32_t kHitLeft = 10, kHitRight = 11, kHitTop = 12, kHitTopLeft = 13, kHitTopRight = 14,
                  kHitBottom = 15, kHitBottomLeft = 16, kHitBottomRight = 17;

} // namespace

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
        for (const Rect& shapeRect : h.shape)
            if (Rect r = toScreen(shapeRect, scale()); !r.isEmpty())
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
    // Add (1) or remove (0) the state.
    sendToWindowManager(s->conn->dpy, s->conn->root, s->window, atoms[A_NET_WM_STATE],
                        {on ? 1 : 0, long(atom), 0, kFromApplication, 0});
    // Without a window manager nobody answers: keep the property right ourselves.
    if (!hasWindowManager()) writeState(s);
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

// ---- Moves and sizes by the window manager ----------------------------------------------

bool X11Display::beginSystemMove(SurfaceId id, int32_t screenX, int32_t screenY) {
    return sendMoveResize(id, kMove, screenX, screenY);
}

bool X11Display::beginSystemResize(SurfaceId id, int32_t hit, int32_t screenX, int32_t screenY) {
    static constexpr struct {
        int32_t hit;
        long direction;
    } kEdges[] = {{kHitTopLeft, kSizeTopLeft},         {kHitTop, kSizeTop},
                  {kHitTopRight, kSizeTopRight},       {kHitRight, kSizeRight},
                  {kHitBottomRight, kSizeBottomRight}, {kHitBottom, kSizeBottom},
                  {kHitBottomLeft, kSizeBottomLeft},   {kHitLeft, kSizeLeft}};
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
    sendToWindowManager(dpy, s->conn->root, s->window, atoms[A_NET_WM_MOVERESIZE],
                        {toScreen(screenX, scale()), toScreen(screenY, scale()), direction, Button1,
                         kFromApplication});
    XFlush(dpy);
    s->moveResizeSent = true;
    return true;
}

void X11Display::cancelMoveResize(Connection* c, unsigned long window) {
    // The button came up before the window manager took the pointer: some managers would
    // otherwise go on moving the window with no button held.
    sendToWindowManager(c->dpy, c->root, window, atoms[A_NET_WM_MOVERESIZE],
                        {0, 0, kMoveResizeCancel, Button1, kFromApplication});
    XFlush(c->dpy);
}

} // namespace plat::display
