// The handle table, window classes, creation and destruction, and the tree.
#include <algorithm>
#include <utility>

#include "platform/gdi/Surface.h"
#include "platform/thread/Thread.h"
#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace detail {

State& state() {
    // Lives as long as the process: windows of other threads may be used while static
    // destructors run. The window system's functions that are looked up by name become
    // reachable through the loader with it.
    static State* s = [] {
        // Runs exactly once, before the State exists, inside the static initializer, so threads
        // racing to the first call wait for it.
        registerUser32Module();
        return new State;
    }();
    return *s;
}

namespace {

// Only the low 32 bits of the pointer carry the handle; see makeHandle for the layout.
uint32_t handleValue(Hwnd h) {
    return uint32_t(reinterpret_cast<uintptr_t>(h));
}

// Slot index plus one in the low 16 bits, generation in the high 16: index 0 with generation 1
// gives 0x00010001, so no live handle is ever null.
Hwnd makeHandle(uint32_t index, uint16_t gen) {
    return reinterpret_cast<Hwnd>(uintptr_t((index + 1) | (uint32_t(gen) << 16)));
}

// Case-insensitive for ASCII letters only; both strings must end together, so "Button" matches
// "BUTTON" but "Btn" does not match "Button". b must not be null.
bool sameName(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = (a[i] >= u'A' && a[i] <= u'Z') ? char16_t(a[i] + 32) : a[i];
        char16_t y = (b[i] >= u'A' && b[i] <= u'Z') ? char16_t(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

// Linear scan in registration order; callers hold the state lock. Names are unique up to case,
// because registerClass refuses duplicates.
std::shared_ptr<ClassData> findClass(const char16_t* name) {
    if (!name) return nullptr;
    for (auto& c : state().classes)
        if (sameName(c->name, name)) return c;
    return nullptr;
}

// A thread's queue goes away with the thread: calls still waiting for it are answered
// with 0 and its windows are removed without further messages.
struct QueueOwner {
    Queue* q = nullptr;
    ~QueueOwner();
};

// Destroyed when the thread ends, which runs the teardown below for that thread's queue.
thread_local QueueOwner tlsQueue;

struct CreateHookSlot {
    CreateHook hook = nullptr;
    void* context = nullptr;
};
// Per thread, and consumed by the next createWindowEx on that thread, so a hook applies to one
// creation only.
thread_local CreateHookSlot tlsCreateHook;

void freeSlot(WindowData* w);

} // namespace

display::Display* displayOf() {
    display::Display* d = display::current();
    // Called from every thread, with and without the state lock: the display that has our
    // input sink is guarded by a lock of its own, held only here, so no caller gets the
    // display before its sink is in place. Both live as long as the process, like the state.
    static std::mutex& hookMutex = *new std::mutex;
    static display::Display* hooked = nullptr;
    if (d) {
        std::lock_guard<std::mutex> lock(hookMutex);
        // The sink is installed once per display object; it is installed again only when current()
        // returns a different one.
        if (d != hooked) {
            installSink(d);
            hooked = d;
        }
    }
    return d;
}

WindowData* get(Hwnd hwnd) {
    uint32_t v = handleValue(hwnd);
    // The low word holds index plus one, so 0 means no window; the generation check rejects a
    // handle whose slot was freed and reused. Callers hold the state lock.
    uint32_t index = (v & 0xFFFF);
    if (index == 0) return nullptr;
    auto& t = state().table;
    if (index > t.size()) return nullptr;
    WindowData& w = t[index - 1];
    if (!w.alive || w.gen != uint16_t(v >> 16)) return nullptr;
    return &w;
}

Queue* queueOf(uint32_t threadId) {
    for (Queue* q : state().queues)
        if (q->threadId == threadId) return q;
    return nullptr;
}

Queue* myQueue() {
    // Made on first need and registered in the state, so the caller must hold the state lock.
    if (!tlsQueue.q) {
        auto* q = new Queue;
        q->threadId = thread::currentThreadId();
        state().queues.push_back(q);
        tlsQueue.q = q;
    }
    return tlsQueue.q;
}

void wake(Queue* q) {
    // A thread without a queue has nothing to wake.
    if (!q) return;
    ++q->wakes;
    q->cv.notify_all();
}

void wakeThread(uint32_t threadId) {
    wake(queueOf(threadId));
}

WindowData* bySurface(display::SurfaceId id) {
    // Only top-level windows get surfaces, and id 0 means none.
    if (!id) return nullptr;
    for (Hwnd h : state().topLevels)
        if (WindowData* w = get(h); w && w->surface == id) return w;
    return nullptr;
}

thread_local bool applyingDisplayChange = false;

Hwnd topOf(Hwnd hwnd) {
    WindowData* w = get(hwnd);
    // Follows parent links only, never the owner, so an owned pop-up is its own top.
    while (w && w->parent)
        w = get(w->parent);
    return w ? w->self : nullptr;
}

bool visibleLocked(WindowData* w) {
    for (; w; w = get(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// Sums the offsets of w and of each ancestor below the top, whose rect is in display coordinates:
// a child at (10,5) inside a child at (20,30) of a top-level lies at (30,35).
Point originInTop(WindowData* w) {
    Point p;
    for (; w && w->parent; w = get(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

void collectSubtree(WindowData* w, std::vector<Hwnd>& out) {
    // Pre-order, window before children; destroyWindow relies on this order for WM_DESTROY and on
    // its reverse for WM_NCDESTROY.
    out.push_back(w->self);
    for (Hwnd c : w->children)
        if (WindowData* cw = get(c)) collectSubtree(cw, out);
}

namespace {

// Cuts `region` to a window placed at `origin` (intersect) or cuts the window out of it.
void applyShape(cairo_region_t* region, WindowData* w, Point origin, bool keepInside) {
    cairo_rectangle_int_t r{origin.x, origin.y, w->rect.width(), w->rect.height()};
    if (!w->windowRgn) {
        if (keepInside)
            cairo_region_intersect_rectangle(region, &r);
        else
            cairo_region_subtract_rectangle(region, &r);
        return;
    }
    // The window region is in window coordinates, so it is moved to origin and cut to the window's
    // rect before use.
    cairo_region_t* shape = cairo_region_copy(w->windowRgn);
    cairo_region_translate(shape, origin.x, origin.y);
    cairo_region_intersect_rectangle(shape, &r);
    if (keepInside)
        cairo_region_intersect(region, shape);
    else
        cairo_region_subtract(region, shape);
    cairo_region_destroy(shape);
}

} // namespace

// Returns a new region in top-level coordinates that the caller must destroy. Later entries in a
// children list lie above earlier ones, so only siblings after each step can cover it.
cairo_region_t* visibleRegion(WindowData* w, bool clipChildren) {
    Point origin = originInTop(w);
    cairo_rectangle_int_t own{origin.x, origin.y, w->rect.width(), w->rect.height()};
    cairo_region_t* region = cairo_region_create_rectangle(&own);
    applyShape(region, w, origin, true);
    // Up the tree: inside every ancestor, minus the siblings above each step.
    Point at = origin;
    for (WindowData* cur = w; cur->parent;) {
        WindowData* parent = get(cur->parent);
        if (!parent) break;
        // The parent's origin is the child's origin minus the child's offset in that parent.
        Point parentAt{at.x - cur->rect.left, at.y - cur->rect.top};
        applyShape(region, parent, parentAt, true);
        auto& sib = parent->children;
        auto it = std::find(sib.begin(), sib.end(), cur->self);
        for (++it; it < sib.end(); ++it) {
            WindowData* s = get(*it);
            if (!s || !(s->style & WS_VISIBLE)) continue;
            applyShape(region, s, Point{parentAt.x + s->rect.left, parentAt.y + s->rect.top}, false);
        }
        cur = parent;
        at = parentAt;
    }
    // Without WS_CLIPCHILDREN the window may paint over its visible children.
    if (clipChildren) {
        for (Hwnd c : w->children) {
            WindowData* cw = get(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            applyShape(region, cw, Point{origin.x + cw->rect.left, origin.y + cw->rect.top}, false);
        }
    }
    return region;
}

void addUpdate(WindowData* w, const cairo_region_t* clientArea, bool erase) {
    if (cairo_region_is_empty(clientArea)) return;
    // The owning thread is woken only when the update region turns non-empty; later additions find
    // it already pending.
    bool wasEmpty = cairo_region_is_empty(w->update);
    cairo_region_union(w->update, clientArea);
    cairo_rectangle_int_t all{0, 0, w->rect.width(), w->rect.height()};
    // The area is in the window's own coordinates and is cut to its size, so nothing outside the
    // window is marked.
    cairo_region_intersect_rectangle(w->update, &all);
    if (erase) w->erase = true;
    if (wasEmpty && !cairo_region_is_empty(w->update)) wakeThread(w->threadId);
}

namespace {

// Walks the tree below `w` (whose top-left lies at `origin` in top-level coordinates);
// a window outside the area's bounds is passed over with everything inside it, since
// children never show outside their parent.
void invalidateArea(WindowData* w, Point origin, const cairo_region_t* area,
                    const cairo_rectangle_int_t& bounds, Hwnd skip, bool erase) {
    // Returning here also skips the window's whole subtree; destroyWindow passes the dying window
    // so none of it is repainted.
    if (w->self == skip || !(w->style & WS_VISIBLE)) return;
    Rect abs{origin.x, origin.y, origin.x + w->rect.width(), origin.y + w->rect.height()};
    if (intersect(abs, Rect{bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height}).isEmpty())
        return;
    cairo_region_t* vis = visibleRegion(w, (w->style & WS_CLIPCHILDREN) != 0);
    cairo_region_intersect(vis, area);
    if (!cairo_region_is_empty(vis)) {
        // Update regions are kept relative to each window's own top-left.
        cairo_region_translate(vis, -origin.x, -origin.y);
        addUpdate(w, vis, erase);
    }
    cairo_region_destroy(vis);
    for (Hwnd c : w->children)
        if (WindowData* cw = get(c))
            invalidateArea(cw, Point{origin.x + cw->rect.left, origin.y + cw->rect.top}, area, bounds, skip,
                           erase);
}

} // namespace

void invalidateTreeArea(WindowData* top, const cairo_region_t* area, Hwnd skip, bool erase) {
    if (!top || cairo_region_is_empty(area)) return;
    cairo_rectangle_int_t bounds;
    // The extents give a cheap rectangle test for pruning before the region work.
    cairo_region_get_extents(area, &bounds);
    invalidateArea(top, Point{0, 0}, area, bounds, skip, erase);
}

void invalidateSubtree(WindowData* w, bool erase) {
    // Handles are gathered first, and each one is looked up again before it is marked.
    std::vector<Hwnd> all;
    collectSubtree(w, all);
    for (Hwnd h : all) {
        WindowData* d = get(h);
        if (!d) continue;
        cairo_rectangle_int_t r{0, 0, d->rect.width(), d->rect.height()};
        cairo_region_t* reg = cairo_region_create_rectangle(&r);
        addUpdate(d, reg, erase);
        cairo_region_destroy(reg);
    }
}

void pushHints(WindowData* w) {
    display::Display* d = displayOf();
    // Hints apply only to top-level windows that have a surface.
    if (!d || !w || w->parent || !w->surface) return;
    display::SurfaceHints h;
    // Both bits of WS_CAPTION must be set for a title bar.
    h.decorated = (w->style & WS_CAPTION) == WS_CAPTION;
    h.resizable = w->style & WS_THICKFRAME;
    h.minimizeBox = w->style & WS_MINIMIZEBOX;
    h.maximizeBox = w->style & WS_MAXIMIZEBOX;
    h.systemMenu = w->style & WS_SYSMENU;
    // Menus and drop-down lists: caption-less top-most tool windows. They bypass the
    // window manager and hold the pointer while open.
    h.popup = (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION &&
              (w->exStyle & WS_EX_TOOLWINDOW) && (w->exStyle & WS_EX_TOPMOST);
    // The list of a drop-down combo box is a drop-down menu to the desktop; every other
    // pop-up is a menu.
    h.dropDown = h.popup && sameName(w->cls->name, u"ComboLBox");
    h.utility = !h.popup && (w->exStyle & WS_EX_TOOLWINDOW);
    h.topmost = w->exStyle & WS_EX_TOPMOST;
    // Unowned windows get a task-bar button unless they are tool windows; the
    // application-window style asks for one in any case.
    h.taskbarButton = (w->exStyle & WS_EX_APPWINDOW) || (!w->owner && !(w->exStyle & WS_EX_TOOLWINDOW));
    h.opacity = (w->exStyle & WS_EX_LAYERED) ? w->alpha : 255;
    if (WindowData* o = get(w->owner)) {
        h.owner = o->surface;
        // An owned window whose owner is disabled holds the owner until it closes.
        h.modal = o->style & WS_DISABLED;
    }
    if (w->windowRgn) {
        int n = cairo_region_num_rectangles(w->windowRgn);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(w->windowRgn, i, &r);
            h.shape.push_back(Rect{r.x, r.y, r.x + r.width, r.y + r.height});
        }
        // An empty window region becomes one empty rectangle, so the display gets a shape that
        // shows nothing rather than no shape at all.
        if (h.shape.empty()) h.shape.push_back(Rect{}); // nothing visible
    }
    d->setHints(w->surface, h);
}

void restackDisplay() {
    display::Display* d = displayOf();
    if (!d) return;
    std::vector<display::SurfaceId> ids;
    // Sent in table order, bottom first; stale handles are left out.
    for (Hwnd h : state().topLevels)
        if (WindowData* w = get(h)) ids.push_back(w->surface);
    d->setStacking(ids.data(), int32_t(ids.size()));
}

Hwnd topLevelAt(Point pt) {
    auto& tops = state().topLevels;
    // Scans from the top of the z-order down, so the first hit is the topmost window under pt,
    // given in display coordinates.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        WindowData* w = get(*it);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized || !w->rect.contains(pt.x, pt.y)) continue;
        if (w->windowRgn &&
            !cairo_region_contains_point(w->windowRgn, pt.x - w->rect.left, pt.y - w->rect.top))
            continue;
        return w->self;
    }
    return nullptr;
}

namespace {

// Puts a top-level window at the top of its band (top-most windows stay above others).
void raiseTop(Hwnd hwnd) {
    auto& tops = state().topLevels;
    // Removed first, so raising a window already in the list moves it instead of duplicating it.
    tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
    WindowData* w = get(hwnd);
    bool topmost = w && (w->exStyle & WS_EX_TOPMOST);
    auto pos = tops.end();
    if (!topmost) {
        pos = std::find_if(tops.begin(), tops.end(), [](Hwnd h) {
            WindowData* d = get(h);
            return d && (d->exStyle & WS_EX_TOPMOST);
        });
    }
    // A top-most window goes to the end; any other goes just below the first top-most one: raising
    // C in [A, B, T1] gives [A, B, C, T1].
    tops.insert(pos, hwnd);
}

void freeSlot(WindowData* w) {
    auto& s = state();
    if (w->windowRgn) cairo_region_destroy(w->windowRgn);
    if (w->update) cairo_region_destroy(w->update);
    if (w->dirty) cairo_region_destroy(w->dirty);
    if (w->backBuffer) cairo_surface_destroy(w->backBuffer);
    if (w->surface)
        if (display::Display* d = displayOf()) d->destroySurface(w->surface);
    // The index comes from the slot's place in the table, so w must point into s.table.
    uint32_t index = uint32_t(w - s.table.data());
    uint16_t gen = uint16_t(w->gen + 1);
    // Skips generation 0 on wraparound, so a freed slot's handles stay rejected by get.
    if (gen == 0) gen = 1;
    *w = WindowData{};
    w->gen = gen;
    s.freeSlots.push_back(index);
}

QueueOwner::~QueueOwner() {
    if (!q) return;
    std::vector<Posted> owned; // messages that own their lParam, freed once the lock is let go
    std::unique_lock<std::mutex> lock(state().mutex);
    auto& s = state();
    q->dead = true;
    for (Posted& p : q->posted)
        if (p.discard) owned.push_back(p);
    q->posted.clear();
    for (SentCall* c : q->sent) {
        // Each waiting sender is released and woken.
        c->done = true;
        wake(c->sender);
    }
    q->sent.clear();
    // Windows of the ending thread go without messages: nobody is left to answer them.
    for (auto& w : s.table) {
        if (!w.alive || w.threadId != q->threadId) continue;
        if (WindowData* p = get(w.parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), w.self), c.end());
        }
    }
    // Pointers are collected first; freeSlot does not move the table, so they stay valid through
    // the loop.
    std::vector<WindowData*> mine;
    for (auto& w : s.table)
        if (w.alive && w.threadId == q->threadId) mine.push_back(&w);
    for (WindowData* w : mine) {
        auto& tops = s.topLevels;
        tops.erase(std::remove(tops.begin(), tops.end(), w->self), tops.end());
        if (s.capture == w->self) s.capture = nullptr;
        if (s.focus == w->self) s.focus = nullptr;
        if (s.active == w->self) s.active = nullptr;
        freeSlot(w);
    }
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [&](const Timer& t) { return t.threadId == q->threadId; }),
                   s.timers.end());
    s.queues.erase(std::remove(s.queues.begin(), s.queues.end(), q), s.queues.end());
    restackDisplay();
    // The queue is removed from the state list before it is deleted, so queueOf never returns it.
    delete q;
    lock.unlock();
    for (const Posted& p : owned)
        p.discard(p.msg.lParam);
}

} // namespace

} // namespace detail

// ---- Classes ------------------------------------------------------------------------

bool registerClass(const WindowClass& cls) {
    // A class needs a non-empty name and a procedure.
    if (!cls.name || !cls.name[0] || !cls.proc) return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    // Names are matched without regard to ASCII case, so "button" and "BUTTON" cannot both be
    // registered.
    if (findClass(cls.name)) return false;
    auto c = std::make_shared<ClassData>();
    c->name = cls.name;
    c->style = cls.style;
    c->proc = cls.proc;
    c->background = cls.background;
    c->hasBackground = cls.hasBackground;
    c->cursor = cls.cursor;
    state().classes.push_back(c);
    return true;
}

bool unregisterClass(const char16_t* name) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto c = findClass(name);
    if (!c) return false;
    // A class still used by a live window stays registered.
    for (auto& w : state().table)
        if (w.alive && w.cls == c) return false;
    auto& v = state().classes;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    return true;
}

bool getClassInfo(const char16_t* name, WindowClass* out) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto c = findClass(name);
    if (!c || !out) return false;
    out->style = c->style;
    out->proc = c->proc;
    // Points into the class's own string, not a copy; it stays valid only while that ClassData
    // lives.
    out->name = c->name.c_str();
    out->background = c->background;
    out->hasBackground = c->hasBackground;
    out->cursor = c->cursor;
    return true;
}

std::u16string getClassName(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    // Returns an empty string for a stale handle.
    return w ? w->cls->name : std::u16string();
}

void setCreateHook(CreateHook hook, void* context) {
    tlsCreateHook = CreateHookSlot{hook, context};
}

// ---- Creation and destruction -------------------------------------------------------

Hwnd createWindowEx(uint32_t exStyle, const char16_t* className, const char16_t* windowName, uint32_t style,
                    int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent, intptr_t id,
                    void* createParams) {
    // Taken and cleared before any check, so the hook is used up even if creation fails.
    CreateHookSlot hook = std::exchange(tlsCreateHook, CreateHookSlot{});
    Hwnd hwnd = nullptr;
    bool child = style & WS_CHILD;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        auto cls = findClass(className);
        if (!cls) return nullptr;
        WindowData* p = parent ? get(parent) : nullptr;
        // A parent handle that no longer resolves fails creation instead of being treated as no
        // parent.
        if (parent && !p) return nullptr;
        if (child && !p) return nullptr;
        display::Display* disp = displayOf();
        // A top-level window needs a display for its surface; a child draws into its top-level's.
        if (!child && !disp) return nullptr;
        // CW_USEDEFAULT in x sets both x and y to 100; in width it sets 640 by 480 and overrides
        // height.
        if (x == CW_USEDEFAULT) x = y = 100;
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        uint32_t index;
        if (!s.freeSlots.empty()) {
            index = s.freeSlots.back();
            s.freeSlots.pop_back();
        } else {
            // At most 0xFFFF slots, so index plus one fits the handle's low 16 bits.
            if (s.table.size() >= 0xFFFF) return nullptr;
            index = uint32_t(s.table.size());
            s.table.emplace_back();
        }
        WindowData& w = s.table[index];
        p = parent ? get(parent) : nullptr; // the table may have moved
        w.alive = true;
        w.self = hwnd = makeHandle(index, w.gen);
        w.cls = cls;
        w.proc = cls->proc;
        w.threadId = thread::currentThreadId();
        // Makes sure the creating thread has a queue for the window's messages.
        myQueue();
        w.rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
        w.style = style & ~WS_VISIBLE; // shown at the end of the creation
        w.exStyle = exStyle;
        w.id = id;
        w.update = cairo_region_create();
        // For a window without WS_CHILD the parent argument becomes its owner.
        if (child) {
            w.parent = parent;
            p->children.push_back(hwnd);
        } else {
            w.owner = parent;
            w.restoreRect = w.rect;
            w.dirty = cairo_region_create();
            w.backBuffer = newBackBuffer(w.rect.width(), w.rect.height());
            w.surface = disp->createSurface(w.rect);
            pushHints(&w);
            raiseTop(hwnd);
            restackDisplay();
        }
    }
    // Runs after the lock is released and before any message, so the hook sees the handle first.
    if (hook.hook) hook.hook(hwnd, hook.context);
    CreateStruct cs;
    cs.createParams = createParams;
    cs.parent = parent;
    cs.id = id;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.exStyle = exStyle;
    cs.name = windowName;
    cs.className = className;
    // WM_NCCREATE returning 0 or WM_CREATE returning -1 destroys the half-made window.
    if (!sendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) ||
        sendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        destroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window while handling creation.
    if (!isWindow(hwnd)) return nullptr;
    sendMessage(hwnd, WM_SIZE, SIZE_RESTORED, makeLParam(width, height));
    sendMessage(hwnd, WM_MOVE, 0, makeLParam(x, y));
    // A child is shown with SW_SHOWNA, a top-level window with SW_SHOW.
    if (style & WS_VISIBLE) showWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    return isWindow(hwnd) ? hwnd : nullptr;
}

bool destroyWindow(Hwnd hwnd) {
    std::vector<Hwnd> subtree;
    std::vector<Hwnd> owned;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        WindowData* w = get(hwnd);
        // Only the owning thread may destroy a window, and the destroying flag stops a second call
        // for the same window.
        if (!w || w->destroying || w->threadId != thread::currentThreadId()) return false;
        collectSubtree(w, subtree);
        for (Hwnd h : subtree)
            get(h)->destroying = true;
        for (auto& o : s.table)
            if (o.alive && o.owner && std::find(subtree.begin(), subtree.end(), o.owner) != subtree.end())
                owned.push_back(o.self);
        // What the window covered shows again.
        if (w->parent && visibleLocked(w)) {
            WindowData* top = get(topOf(hwnd));
            cairo_region_t* area = visibleRegion(w, false);
            invalidateTreeArea(top, area, hwnd, true);
            cairo_region_destroy(area);
        }
        // Hidden at once, so the window drops out of visibility tests while its messages run.
        w->style &= ~WS_VISIBLE;
        if (w->surface)
            if (display::Display* d = displayOf()) d->showSurface(w->surface, false);
    }
    // Owned windows are destroyed outside the lock because destroying them sends messages.
    for (Hwnd o : owned)
        destroyWindow(o);
    Hwnd lostCapture = nullptr;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        auto in = [&](Hwnd h) { return h && std::find(subtree.begin(), subtree.end(), h) != subtree.end(); };
        if (in(s.capture)) {
            lostCapture = s.capture;
            s.capture = nullptr;
        }
        if (in(s.focus)) s.focus = nullptr;
        if (in(s.active)) s.active = nullptr;
        s.timers.erase(
            std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return in(t.hwnd); }),
            s.timers.end());
        s.hotKeys.erase(
            std::remove_if(s.hotKeys.begin(), s.hotKeys.end(), [&](const HotKey& k) { return in(k.hwnd); }),
            s.hotKeys.end());
    }
    endScreenGrab();
    // Sent after the lock is released, since the procedure may call back into this module.
    if (lostCapture) sendMessage(lostCapture, WM_CAPTURECHANGED, 0, 0);
    // WM_DESTROY from the window down, WM_NCDESTROY from the leaves up.
    for (Hwnd h : subtree)
        sendMessage(h, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        sendMessage(*it, WM_NCDESTROY, 0, 0);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        WindowData* w = get(hwnd);
        if (w) {
            // Only the root's link is removed; every descendant's parent is freed with it.
            if (WindowData* p = get(w->parent)) {
                auto& c = p->children;
                c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
            }
        }
        bool wasTop = false;
        // Freed from the leaves up; the loop skips handles a procedure already destroyed.
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            WindowData* d = get(*it);
            if (!d) continue;
            if (!d->parent) {
                wasTop = true;
                auto& tops = s.topLevels;
                tops.erase(std::remove(tops.begin(), tops.end(), *it), tops.end());
            }
            freeSlot(d);
        }
        // The display stacking is sent again only when a top-level window went away.
        if (wasTop) restackDisplay();
    }
    return true;
}

uint32_t surfaceOf(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    // 0 for a stale handle or a child window.
    return w ? w->surface : 0;
}

bool isWindow(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return get(hwnd) != nullptr;
}

uint32_t getWindowThreadId(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    return w ? w->threadId : 0;
}

// ---- Tree ---------------------------------------------------------------------------

Hwnd getParent(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return nullptr;
    // A top-level window reports its owner.
    return w->parent ? w->parent : w->owner;
}

Hwnd setParent(Hwnd child, Hwnd newParent) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(child);
    WindowData* p = get(newParent);
    // Only an existing child can be moved, and never under itself.
    if (!w || !p || !w->parent || child == newParent) return nullptr;
    for (WindowData* a = p; a; a = get(a->parent))
        if (a == w) return nullptr; // would make a cycle
    Hwnd old = w->parent;
    if (WindowData* op = get(old)) {
        // What the child covered in its old tree is marked for repaint before it leaves.
        if (visibleLocked(w)) {
            cairo_region_t* area = visibleRegion(w, false);
            invalidateTreeArea(get(topOf(old)), area, child, true);
            cairo_region_destroy(area);
        }
        auto& c = op->children;
        c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    w->parent = newParent;
    p->children.push_back(child);
    // After the move the whole subtree is repainted in its new place.
    invalidateSubtree(w, true);
    return old;
}

Hwnd getWindow(Hwnd hwnd, uint32_t relation) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return nullptr;
    // Children run bottom first, so GW_CHILD gives the topmost child.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
    if (relation == GW_OWNER) return w->owner;
    // A window without a parent is placed among the top-level windows.
    const std::vector<Hwnd>* sib = &state().topLevels;
    if (WindowData* p = get(w->parent)) sib = &p->children;
    if (sib->empty()) return nullptr;
    auto it = std::find(sib->begin(), sib->end(), hwnd);
    // The list runs bottom first; "next" goes down the z-order.
    switch (relation) {
    case GW_HWNDFIRST:
        return sib->back();
    case GW_HWNDLAST:
        return sib->front();
    case GW_HWNDNEXT:
        // Next means lower in the z-order, which is the previous entry in the list.
        return it == sib->begin() ? nullptr : *(it - 1);
    case GW_HWNDPREV:
        return (it + 1 >= sib->end()) ? nullptr : *(it + 1);
    default:
        return nullptr;
    }
}

Hwnd getTopLevel(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return topOf(hwnd);
}

bool isChild(Hwnd parent, Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    // Starts at hwnd's parent and follows parents only, so a window is not its own child and an
    // owner is never counted.
    for (w = w ? get(w->parent) : nullptr; w; w = get(w->parent))
        if (w->self == parent) return true;
    return false;
}

} // namespace plat::window
