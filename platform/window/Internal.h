#pragma once
// The state of the window system (private to the window module).
//
// One lock guards the whole state: the handle table, the tree, the queues and the
// timers. Window procedures are never called while it is held.
#include <cairo.h>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/window/Window.h"

namespace plat::window::detail {

struct ClassData {
    std::u16string name;
    uint32_t style = 0;
    WndProc proc = nullptr;
    ColorRef background = 0;
    bool hasBackground = false;
    Hcursor cursor = nullptr;
};

struct Queue;

struct WindowData {
    uint16_t gen = 1;
    bool alive = false;
    bool destroying = false;
    Hwnd self = nullptr;
    std::shared_ptr<ClassData> cls;
    WndProc proc = nullptr;
    Hwnd parent = nullptr;      // children only
    Hwnd owner = nullptr;       // top-level windows only
    std::vector<Hwnd> children; // bottom of the z-order first
    uint32_t threadId = 0;
    Rect rect; // relative to the parent's client area; screen for top-level windows
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::u16string text;
    intptr_t id = 0;
    intptr_t userData = 0;
    cairo_region_t* windowRgn = nullptr; // window coordinates, or null
    cairo_region_t* update = nullptr;    // client coordinates
    bool erase = false;
    bool internalPaint = false;
    // Top-level windows only.
    display::SurfaceId surface = 0;
    cairo_surface_t* backBuffer = nullptr;
    cairo_region_t* dirty = nullptr; // back-buffer pixels not yet presented
    bool minimized = false;
    bool maximized = false;
    Rect restoreRect;
    uint8_t alpha = 255;
    Hicon smallIcon = nullptr;
    Hicon bigIcon = nullptr;
};

struct SentCall {
    Hwnd hwnd = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    LResult result = 0;
    bool done = false;
    // The window's thread has taken the call (and answers it); a call not yet taken may be
    // withdrawn by a sender whose wait has a bound.
    bool taken = false;
    // A window procedure (or `run`) gave the result; false when the window or its thread
    // went first.
    bool answered = false;
    Queue* sender = nullptr;
    // When set, the window's thread runs this instead of the window procedure.
    const std::function<LResult()>* run = nullptr;
};

// A posted message, or raw input that is routed when it is retrieved.
struct Posted {
    Msg msg;
    bool raw = false;
    display::InputEvent input;
    // Frees msg.lParam when the message is never delivered (postOwnedMessage).
    PostedDiscard discard = nullptr;
};

struct Timer {
    Hwnd hwnd = nullptr;
    uintptr_t id = 0;
    uint32_t period = 0;
    uint64_t due = 0;
    TimerProc proc = nullptr;
    uint32_t threadId = 0;
};

struct HotKey {
    Hwnd hwnd = nullptr;
    int32_t id = 0;
    uint32_t modifiers = 0;
    uint32_t vk = 0;
};

struct Queue {
    uint32_t threadId = 0;
    std::condition_variable cv;
    std::deque<Posted> posted;
    std::deque<SentCall*> sent;
    bool quit = false;
    int32_t quitCode = 0;
    uint64_t wakes = 0; // changes whenever something may have become retrievable
    bool dead = false;
};

struct State {
    std::mutex mutex;
    std::vector<WindowData> table; // slot i holds handle index i + 1
    std::vector<uint32_t> freeSlots;
    std::vector<std::shared_ptr<ClassData>> classes;
    std::vector<Queue*> queues;
    std::vector<Timer> timers;
    std::vector<HotKey> hotKeys;
    std::vector<Hwnd> topLevels; // bottom first
    uintptr_t nextThreadTimer = 0x7FFF;
    Hwnd capture = nullptr;
    // The window whose capture holds the pointer of the whole screen (captureScreenPointer),
    // and its display surface.
    Hwnd screenGrab = nullptr;
    uint32_t screenGrabSurface = 0;
    Hwnd focus = nullptr;
    Hwnd active = nullptr;
    Point cursorPos;
    uint8_t keys[256] = {};     // as of now
    uint8_t syncKeys[256] = {}; // as of the input message being handled
    Hcursor cursor = nullptr;
    int32_t cursorShown = 0;
    // Double clicks.
    uint32_t lastClickTime = 0;
    Hwnd lastClickWindow = nullptr;
    Hwnd leaveTracked = nullptr; // gets WM_MOUSELEAVE when the pointer leaves it
    uint32_t lastClickMessage = 0;
    Point lastClickPos;
};

State& state();
display::Display* displayOf();

// All of the following expect the lock to be held.
WindowData* get(Hwnd hwnd); // null for a stale handle
Queue* queueOf(uint32_t threadId);
Queue* myQueue(); // creates the calling thread's queue
void wake(Queue* q);
void wakeThread(uint32_t threadId);
Hwnd topOf(Hwnd hwnd);
bool visibleLocked(WindowData* w); // it and all its ancestors
// Top-left of the window in its top-level window's client coordinates.
Point originInTop(WindowData* w);
// The part of the window that drawing may touch, in top-level coordinates (new region).
cairo_region_t* visibleRegion(WindowData* w, bool clipChildren);
// Adds `area` (top-level coordinates) to the update region of every visible window of
// the tree that shows there, except the subtree of `skip`.
void invalidateTreeArea(WindowData* top, const cairo_region_t* area, Hwnd skip, bool erase);
// Invalidates the whole of a window and of its visible descendants.
void invalidateSubtree(WindowData* w, bool erase);
void addUpdate(WindowData* w, const cairo_region_t* clientArea, bool erase);
// Tells the display how to treat a top-level window, from its styles (lock held).
void pushHints(WindowData* w);
// A top-level window's back buffer for a client area of `width` x `height` (the toolkit's
// pixels): the screen's pixels at the display's scale (lock held).
cairo_surface_t* newBackBuffer(int32_t width, int32_t height);
// Follows a new scale of the display with a top-level window, on its own thread: it keeps
// its place on the screen (a maximised one its whole rectangle there) and its size in the
// toolkit's pixels, gets a back buffer and a shape at the new scale, and is painted again.
// Takes the lock.
void rescaleTopLevel(Hwnd hwnd);
// Tells the display the stacking order of the top-level windows.
void restackDisplay();
// Posts raw input to the thread that owns the window.
void postRaw(Hwnd target, const display::InputEvent& ev);
Hwnd topLevelAt(Point screenPt);
// The handles of the subtree in pre-order.
void collectSubtree(WindowData* w, std::vector<Hwnd>& out);

// Not under the lock.
LResult callProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// The same; `answered` tells whether the window was there with a procedure to call.
LResult callProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, bool* answered);
// Runs `work` on the thread that owns `hwnd` and returns its result, as a sent message does
// (the caller serves what is sent to it meanwhile). Runs it at once on the owner's thread;
// 0 when the window or its thread is gone.
LResult runOnWindowThread(Hwnd hwnd, const std::function<LResult()>& work);
// True when `hwnd` exists and belongs to another thread than the caller's.
bool ownedElsewhere(Hwnd hwnd);
// Turns raw input into a message for `out`; false when it went elsewhere or nowhere.
bool routeInput(const Posted& p, Msg* out);
// Presents what the calling thread's top-level windows drew.
void presentMine();
// The top-level window of a display surface (lock held).
WindowData* bySurface(display::SurfaceId id);
// Set while a change the display reported is applied, so it is not told back.
extern thread_local bool applyingDisplayChange;
// Makes the window system the receiver of the display's input.
void installSink(display::Display* d);
// Adds the built-in "user32.dll" to the loader.
void registerUser32Module();
// Keeps a window's small or big icon and tells the display; returns the previous one.
Hicon setIcon(Hwnd hwnd, uint32_t which, Hicon icon);
// Runs the nested loop of a caption drag (hit HTCAPTION) or an edge drag (the edge's
// hit-test code). `start` is the screen point where the drag began.
void runMoveLoop(Hwnd hwnd, Point start, int32_t hit);
// Lets go of the pointer of the whole screen when the window holding it (or, with null, any
// window) no longer has the capture. Not under the lock.
void endScreenGrab();

} // namespace plat::window::detail
