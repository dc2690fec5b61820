#pragma once
// The window system: window classes, the handle table and the window tree, per-thread
// message queues, timers, capture, focus, mouse routing, and the painting model.
//
// Handles are small integers with a generation count: a handle of a destroyed window
// is recognised as stale and never reaches freed memory. Every thread that creates a
// window or sends across threads gets a message queue. Sending to a window of the same
// thread calls its procedure directly; sending to another thread queues the call and
// blocks until the owner has run it, serving meanwhile the calls sent to the sender
// (two threads sending to each other do not deadlock). Posted messages keep their
// order; quit comes after them, then paint (parents before children), then timers.
//
// Only top-level windows reach the display. Children are drawn into their top-level
// window's back buffer; a window's device context is clipped to its visible part (inside
// its ancestors, minus the siblings above it and above its ancestors); children are not
// cut out unless the window has WS_CLIPCHILDREN. Windows have no frame of their own: the
// window rectangle and the client area are the same (the display's window manager draws
// the frames of top-level windows).
#include <cstdint>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Types.h"
#include "platform/window/Messages.h"

namespace plat::window {

// Hwnd, the handle of a window, is declared with the plain types (gdi/Types.h).
struct CursorTag;
using Hcursor = CursorTag*;

using WndProc = LResult (*)(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
using TimerProc = void (*)(Hwnd hwnd, uint32_t message, uintptr_t id, uint32_t time);

struct Msg {
    Hwnd hwnd = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
    Point pt;
};

// A window class. Without `hasBackground` the default erase leaves the pixels alone.
struct WindowClass {
    uint32_t style = 0;
    WndProc proc = nullptr;
    const char16_t* name = nullptr;
    ColorRef background = 0;
    bool hasBackground = false;
    Hcursor cursor = nullptr;
};

// The parameter of WM_NCCREATE and WM_CREATE.
struct CreateStruct {
    void* createParams = nullptr;
    Hwnd parent = nullptr;
    intptr_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    const char16_t* name = nullptr;
    const char16_t* className = nullptr;
};

// The parameter of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct WindowPos {
    Hwnd hwnd = nullptr;
    Hwnd insertAfter = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    uint32_t flags = 0;
};

struct PaintStruct {
    gdi::Hdc hdc = nullptr;
    bool erase = false; // the background still needs erasing
    Rect paint;         // bounds of the area to paint, client coordinates
};

// Special "insert after" values of setWindowPos.
inline Hwnd const HWND_TOP = nullptr;
inline Hwnd const HWND_BOTTOM = reinterpret_cast<Hwnd>(uintptr_t(1));
inline Hwnd const HWND_TOPMOST = reinterpret_cast<Hwnd>(~uintptr_t(0));
inline Hwnd const HWND_NOTOPMOST = reinterpret_cast<Hwnd>(~uintptr_t(1));

// ---- Classes and windows ------------------------------------------------------------

// Names compare without regard to case. False when the name is taken or incomplete.
[[nodiscard]] bool registerClass(const WindowClass& cls);
bool unregisterClass(const char16_t* name);
[[nodiscard]] bool getClassInfo(const char16_t* name, WindowClass* out);
// The class name of a window (empty for a stale handle).
std::u16string getClassName(Hwnd hwnd);

// Creates a window of a registered class. With WS_CHILD, `parent` is the parent window
// and the position is relative to its client area; otherwise the window is top-level
// (screen position) and `parent` is its owner. Null when the class is unknown, the
// parent is stale, or WM_NCCREATE / WM_CREATE refuse.
[[nodiscard]] Hwnd createWindowEx(uint32_t exStyle, const char16_t* className, const char16_t* windowName,
                                  uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                  Hwnd parent, intptr_t id, void* createParams);
// Destroys the window, its owned windows and its children: WM_DESTROY goes to the
// window and then to its children, WM_NCDESTROY to the children and then the window.
// Only the owning thread may destroy a window.
bool destroyWindow(Hwnd hwnd);
bool isWindow(Hwnd hwnd);
uint32_t getWindowThreadId(Hwnd hwnd);

// Runs once, on the calling thread, for the next window this thread creates: right
// after its handle exists and before WM_NCCREATE (the framework attaches its wrapper).
using CreateHook = void (*)(Hwnd hwnd, void* context);
void setCreateHook(CreateHook hook, void* context);

// ---- Tree ---------------------------------------------------------------------------

Hwnd getParent(Hwnd hwnd); // the parent of a child, the owner of a top-level window
Hwnd setParent(Hwnd child, Hwnd newParent);
Hwnd getWindow(Hwnd hwnd, uint32_t relation); // GW_*; children run from the top of the z-order
Hwnd getTopLevel(Hwnd hwnd);
bool isChild(Hwnd parent, Hwnd hwnd); // any depth

// ---- Geometry -----------------------------------------------------------------------

// Moves, sizes and restacks as the SWP_* flags say. A call never changes the z-order
// without SWP_NOZORDER cleared, and activates a top-level window only without
// SWP_NOACTIVATE. Sends WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED (whose default
// processing sends WM_MOVE and WM_SIZE).
bool setWindowPos(Hwnd hwnd, Hwnd insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
bool moveWindow(Hwnd hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool getWindowRect(Hwnd hwnd, Rect* out); // screen coordinates
bool getClientRect(Hwnd hwnd, Rect* out); // (0, 0, width, height)
bool clientToScreen(Hwnd hwnd, Point* pt);
bool screenToClient(Hwnd hwnd, Point* pt);
// The deepest visible, enabled window under a screen point (a disabled child leaves the
// point to what lies beneath it, as mouse input does).
Hwnd windowFromPoint(Point screenPt);
// The child (one level down) of `parent` under a client point, `parent` itself, or null.
Hwnd childWindowFromPoint(Hwnd parent, Point clientPt);

// ---- State --------------------------------------------------------------------------

bool showWindow(Hwnd hwnd, int32_t command); // returns whether it was visible before
bool isWindowVisible(Hwnd hwnd);             // it and all its ancestors
bool enableWindow(Hwnd hwnd, bool enable);   // returns whether it was disabled before
bool isWindowEnabled(Hwnd hwnd);
bool isIconic(Hwnd hwnd);
bool isZoomed(Hwnd hwnd);
bool setForegroundWindow(Hwnd hwnd);
Hwnd getForegroundWindow();
Hwnd setActiveWindow(Hwnd hwnd);
Hwnd getActiveWindow();

// GWL_STYLE, GWL_EXSTYLE, GWLP_ID, GWLP_USERDATA, GWLP_WNDPROC, GWLP_HWNDPARENT.
// Setting returns the previous value; style changes send WM_STYLECHANGING/CHANGED.
intptr_t getWindowLong(Hwnd hwnd, int32_t index);
intptr_t setWindowLong(Hwnd hwnd, int32_t index, intptr_t value);
WndProc getWindowProc(Hwnd hwnd);
WndProc setWindowProc(Hwnd hwnd, WndProc proc); // returns the previous procedure

// Text goes through WM_SETTEXT / WM_GETTEXT, whose default processing keeps it.
bool setWindowText(Hwnd hwnd, const char16_t* text);
int32_t getWindowText(Hwnd hwnd, char16_t* buffer, int32_t capacity); // characters copied
int32_t getWindowTextLength(Hwnd hwnd);
std::u16string windowText(Hwnd hwnd);

// The window takes over the region (window coordinates); null removes it. Returns
// false for a stale handle (the region is then still the caller's).
bool setWindowRgn(Hwnd hwnd, gdi::Hrgn rgn, bool redraw);
// Copies the window's region into `dest`; the region kind, or RGN_ERROR without one.
int32_t getWindowRgn(Hwnd hwnd, gdi::Hrgn dest);
// Opacity and colour key of a layered top-level window; remembered for the display.
bool setLayeredWindowAttributes(Hwnd hwnd, ColorRef key, uint8_t alpha, uint32_t flags);

// ---- Messages -----------------------------------------------------------------------

// Sends and waits for the answer; 0 as well when no window took the message.
LResult sendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// The same, telling whether a window procedure answered: false when `hwnd` names no window
// or the window or its thread went before it answered (`*result`, when given, is then 0).
[[nodiscard]] bool sendMessageAnswered(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam,
                                       LResult* result);

// Notes, while it lives, whether the calling thread's own sends were answered: for a caller
// behind a layer that gives only the answer, where 0 also stands for "no window took it".
// Only sends made in the watch's own scope count, not those the window procedures they run
// make, nor those of calls the thread serves for other threads while it waits. Watches
// nest; the innermost one is told.
class SendWatch {
  public:
    SendWatch();
    ~SendWatch();
    SendWatch(const SendWatch&) = delete;
    SendWatch& operator=(const SendWatch&) = delete;

    // Whether the last send the thread made in this watch's life was answered; false when
    // it made none.
    bool answered() const { return answered_; }

  private:
    friend bool sendMessageAnswered(Hwnd, uint32_t, WParam, LParam, LResult*);
    friend bool sendMessageTimeout(Hwnd, uint32_t, WParam, LParam, uint32_t, LResult*);

    SendWatch* outer_;
    int32_t depth_;
    bool answered_ = false;
};
// Like sendMessageAnswered, but waits at most `timeoutMs` for the window's thread to take the message;
// one it has taken is waited for to the end (its arguments belong to the caller), so a handler
// that shows a dialog holds the caller as long as the dialog is open. False, with a result of
// 0, when the window is gone, its thread ended, or it did not take the message in time.
[[nodiscard]] bool sendMessageTimeout(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam,
                                      uint32_t timeoutMs, LResult* result);
[[nodiscard]] bool postMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Frees what a posted message's lParam points to when the message is never delivered.
using PostedDiscard = void (*)(LParam lParam);
// Posts a message whose lParam the receiver owns once its window procedure has it. Until then
// the queue owns it: when the window is gone by the time the message comes up, or the
// window's thread ends with the message still waiting, `discard` frees it. False (nothing
// posted, nothing freed: the caller still owns lParam) when there is no such window.
[[nodiscard]] bool postOwnedMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam,
                                    PostedDiscard discard);
[[nodiscard]] bool postThreadMessage(uint32_t threadId, uint32_t message, WParam wParam, LParam lParam);
void postQuitMessage(int32_t exitCode);
// Waits for the next message; false when it is WM_QUIT. `filter` limits it to a window
// and its children, `first`..`last` to a range of numbers (0, 0: all).
bool getMessage(Msg* msg, Hwnd filter, uint32_t first, uint32_t last);
bool peekMessage(Msg* msg, Hwnd filter, uint32_t first, uint32_t last, uint32_t removeFlags);
// Waits until the queue has something to retrieve.
bool waitMessage();
// Posts WM_CHAR for keys that type a character.
bool translateMessage(const Msg* msg);
LResult dispatchMessage(const Msg* msg);
LResult defWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult callWindowProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Runs the calling thread's messages until none is waiting (tests and benchmarks).
// Returns false when WM_QUIT was retrieved (it is posted again).
bool pumpPending();

// ---- Timers -------------------------------------------------------------------------

// Starts or restarts a timer; its ticks arrive as WM_TIMER on the window's thread when
// nothing else is waiting. Without a window the timer belongs to the calling thread and
// gets a fresh id. Returns the id, 0 on failure.
[[nodiscard]] uintptr_t setTimer(Hwnd hwnd, uintptr_t id, uint32_t elapseMs, TimerProc proc);
bool killTimer(Hwnd hwnd, uintptr_t id);
// The period in milliseconds of the window's timer `id`, 0 when it is not running.
uint32_t getTimerPeriod(Hwnd hwnd, uintptr_t id);

// ---- Input --------------------------------------------------------------------------

Hwnd setCapture(Hwnd hwnd); // returns the previous capture window
bool releaseCapture();
Hwnd getCapture();
// The capture, and with it the pointer of the whole screen: presses and moves over any
// program's windows come to `hwnd` (screen points outside it as client coordinates), and the
// pointer shows `cursor` everywhere, until the capture ends (releaseCapture, or another window
// takes it; WM_CAPTURECHANGED tells). False when the display would not give the pointer (the
// window then has the capture of the program's own input only).
[[nodiscard]] bool captureScreenPointer(Hwnd hwnd, Hcursor cursor);
Hwnd setFocus(Hwnd hwnd); // returns the window that had the focus
Hwnd getFocus();
int16_t getAsyncKeyState(int32_t virtualKey); // 0x8000 while down
int16_t getKeyState(int32_t virtualKey);
bool getCursorPos(Point* out);
bool setCursorPos(int32_t x, int32_t y);
Hcursor loadCursor(uint32_t id); // IDC_*; null for an unknown id
Hcursor setCursor(Hcursor cursor);
Hcursor getCursor();
int32_t showCursor(bool show); // the display counter
uint32_t getDoubleClickTime();
// TME_LEAVE: WM_MOUSELEAVE once the pointer leaves the window's client area (to another
// window, the frame, or off our windows altogether); TME_LEAVE | TME_CANCEL stops it.
bool trackMouseEvent(Hwnd hwnd, uint32_t flags);
// A key with modifiers (MOD_*) anywhere on the display posts WM_HOTKEY to the window.
[[nodiscard]] bool registerHotKey(Hwnd hwnd, int32_t id, uint32_t modifiers, uint32_t virtualKey);
bool unregisterHotKey(Hwnd hwnd, int32_t id);

// ---- Painting -----------------------------------------------------------------------

gdi::Hdc beginPaint(Hwnd hwnd, PaintStruct* ps);
bool endPaint(Hwnd hwnd, const PaintStruct* ps);
bool invalidateRect(Hwnd hwnd, const Rect* rect, bool erase); // null rect: the client area
bool invalidateRgn(Hwnd hwnd, gdi::Hrgn rgn, bool erase);
bool validateRect(Hwnd hwnd, const Rect* rect);
bool redrawWindow(Hwnd hwnd, const Rect* rect, gdi::Hrgn rgn, uint32_t flags);
bool updateWindow(Hwnd hwnd);
bool getUpdateRect(Hwnd hwnd, Rect* out, bool erase);
[[nodiscard]] gdi::Hdc getDC(Hwnd hwnd);       // client area, clipped to the visible part
[[nodiscard]] gdi::Hdc getWindowDC(Hwnd hwnd); // the same: windows have no frame of their own
int32_t releaseDC(Hwnd hwnd, gdi::Hdc dc);
// Pushes what was drawn into the window's top-level back buffer to the display.
// Threads do this by themselves whenever their queue runs empty.
void present(Hwnd hwnd);

// The display surface of a top-level window (0 for children and stale handles).
uint32_t surfaceOf(Hwnd hwnd);

// ---- Icons --------------------------------------------------------------------------

struct IconTag;
using Hicon = IconTag*; // null: no icon

// An icon from straight (not premultiplied) ARGB pixels, top row first; null for an
// empty size or no pixels.
[[nodiscard]] Hicon createIcon(int32_t width, int32_t height, const uint32_t* argb);
// An icon from a PNG file's bytes (the program's icon resources); null when they are no PNG.
[[nodiscard]] Hicon createIconFromPng(const uint8_t* data, size_t size);
// Adds a further size of the same picture from PNG bytes: a window with the icon hands every
// size to the window manager, which picks what it shows. False for bytes that are no picture.
[[nodiscard]] bool addIconPicture(Hicon icon, const uint8_t* data, size_t size);
[[nodiscard]] bool getIconSize(Hicon icon, Size* out);
// Copies the icon's straight ARGB pixels, top row first, into `argb` when it holds at least
// width x height of them (getIconSize); false for a stale handle or too small a buffer.
[[nodiscard]] bool getIconPixels(Hicon icon, uint32_t* argb, size_t capacity);
// False for a stale or unknown handle. A window still showing the icon keeps its picture.
bool destroyIcon(Hicon icon);
// WM_SETICON (ICON_SMALL / ICON_BIG) keeps the icon of a window and gives the pictures to
// the display for a top-level one; WM_GETICON returns it.

// ---- Atoms --------------------------------------------------------------------------

// A table of names shared by the process, compared without regard to case. A string atom
// is 0xC000 or above and counts its additions; "#n" is the integer atom n (1..0xBFFF).
// Adding and finding give 0 for an empty, too long (over 255) or unknown name.
[[nodiscard]] uint16_t globalAddAtom(const char16_t* name);
uint16_t globalFindAtom(const char16_t* name);
// Takes one addition back; 0 on success, the atom itself when it is unknown.
uint16_t globalDeleteAtom(uint16_t atom);
// Copies the name (cut to size - 1 characters, terminated); its length, 0 when unknown.
uint32_t globalGetAtomName(uint16_t atom, char16_t* buffer, int32_t size);

// ---- Monitors -----------------------------------------------------------------------

struct MonitorTag;
using Hmonitor = MonitorTag*; // stays valid until the monitors change

struct MonitorInfo {
    Rect monitor;       // screen coordinates
    Rect work;          // the part not taken by panels
    uint32_t flags = 0; // MONITORINFOF_PRIMARY
};

// The monitor holding a point, most of a rectangle or most of a window; otherwise what
// the MONITOR_DEFAULTTO* flag says (null, the primary or the nearest monitor).
Hmonitor monitorFromPoint(Point screenPt, uint32_t flags);
Hmonitor monitorFromRect(const Rect& screenRect, uint32_t flags);
Hmonitor monitorFromWindow(Hwnd hwnd, uint32_t flags);
[[nodiscard]] bool getMonitorInfo(Hmonitor monitor, MonitorInfo* out);
// The desktop's scale: how many of the screen's own pixels one pixel of the windows takes
// (1 without a display). Every position and size the windows use is in their pixels; what
// other programs and stored settings see in the screen's are these times the scale.
double screenScale();
// The number other programs know a window's top-level window by on the screen (its X
// window's id), to name it as the parent of their dialogs; 0 when there is none.
uint64_t nativeIdOf(Hwnd hwnd);
// The rectangle of the top-level window of any program that shows at a screen point, with
// the frame its window manager gave it; false when only the desktop is there.
[[nodiscard]] bool screenWindowRectAt(Point screenPt, Rect* out);
// Writes the part `r` of the screen as it is shown now to a PNG file, in the screen's own
// pixels (at the desktop's scale the picture is that much larger than `r`); false when the
// screen cannot be read there (nothing of `r` on it) or the file cannot be written.
[[nodiscard]] bool writeScreenPng(const Rect& r, const std::string& utf8Path);
// The thickness of the frame the window manager draws around a top-level window (left,
// top, right, bottom); all 0 without one.
Rect getFrameExtents(Hwnd hwnd);

// ---- System -------------------------------------------------------------------------

int32_t getSystemMetrics(int32_t index);
bool systemParametersInfo(uint32_t action, uint32_t param, void* out, uint32_t winIni);

} // namespace plat::window
