#pragma once
// The screen the window system draws on.
//
// Only top-level windows exist on a display; child windows, hit testing, clipping and
// painting are the window module's own. A backend therefore implements a short list:
// surfaces (create, destroy, place, show, stack, title, hints), presenting damaged rectangles
// of a surface's back buffer, the pointer shape, an optional system move, and delivering
// input to the sink that the window module installs. The window module keeps every
// piece of state itself and tells the display; it never asks the display back.
//
// Threads. Each operation below says which thread may call it. "Any thread" operations
// take the display's own lock. A surface belongs to the thread that created it (its
// window's thread): the operations bound to that thread say so, and debug builds assert it.
//
// Locks, in the one order they are ever taken (an arrow: held while the next is taken):
//   the window system's state -> the display's lock -> a surface's present lock -> Xlib's
//   lock of a connection.
// The window module calls most operations while it holds its state lock, so a display never
// calls back into the window module (nor takes the window system's lock) under a lock of its
// own: input and service events go to their sinks with no lock of the display held. A
// present is called without the window system's lock and holds only its surface's lock while
// it talks to the server. The backends' other locks (lists of windows, cursors, recorded
// errors, the services) are leaves: nothing else is taken while one is held.
#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Types.h"

namespace plat::display {

using SurfaceId = uint32_t; // 0: none

// Pointer shapes the toolkit uses; the window module maps cursor handles to these.
enum class CursorShape : int32_t {
    Arrow = 0,
    IBeam,
    Wait,
    Cross,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
    AppStarting,
    Hidden,
};

// How the window manager shows a surface.
enum class SurfaceState : int32_t { Normal = 0, Minimized, Maximized };

// What the user or the window manager did. Surface events (Expose and the kinds after it)
// name the surface they concern.
struct InputEvent {
    enum class Kind : int32_t {
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        KeyDown,
        KeyUp,
        Text,
        Expose,       // `rect` of the surface must be shown again
        CloseRequest, // the window manager's close button
        Configured,   // the window manager moved or sized the surface to `rect` (screen)
        Activated,    // the surface became the active one
        Deactivated,  // the surface lost the keyboard to a window of another program
        SessionEnded, // the display went away: the program has to end
        StateChanged, // the window manager minimised, maximised or restored the surface: `state`
        HotKey,       // a grabbed key was pressed anywhere: `virtualKey` with `modifiers`
        Left,         // the pointer left the surface for a window of another program
        ScaleChanged, // the desktop's scale changed (see Display::scale): every surface
    };
    Kind kind = Kind::MouseMove;
    SurfaceId surface = 0;
    Rect rect;
    int32_t x = 0; // screen position of the pointer
    int32_t y = 0;
    int32_t button = 0;      // 0 left, 1 right, 2 middle
    int32_t wheelDelta = 0;  // multiples of 120, positive away from the user (or to the right)
    bool horizontal = false; // Wheel: the sideways wheel
    uint32_t virtualKey = 0;
    uint32_t sideKey = 0; // KeyDown/KeyUp of Shift, Ctrl, Alt: the left or right key's own code
    std::u16string text;  // Text: the characters typed
    SurfaceState state = SurfaceState::Normal;
    // HotKey, and KeyDown/KeyUp when `modifiersKnown`: 1 Alt, 2 Control, 4 Shift, 8 Win held
    // (for a key event: just before it).
    uint32_t modifiers = 0;
    bool modifiersKnown = false;
    bool repeat = false; // HotKey: the key was held down
};

// One picture of a window's icon: straight (not premultiplied) ARGB, top row first.
struct IconImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;
};

// A monitor and the part of it not taken by panels (screen coordinates).
struct Monitor {
    Rect rect;
    Rect work;
};

// Receives every input event of the display. Called on the thread that reads or injects
// the event, never under a lock of the display; the window module turns it into queued
// input of the owning thread.
class IInputSink {
  public:
    virtual ~IInputSink() = default;
    virtual void onInput(const InputEvent& event) = 0;
};

// How the window manager should treat a surface; the window module derives it from the
// window's styles and tells it again whenever they change.
struct SurfaceHints {
    bool decorated = true;     // the window manager draws a frame and caption
    bool topmost = false;      // stays above ordinary windows
    bool taskbarButton = true; // shown in task bars and switchers
    uint8_t opacity = 255;
    bool resizable = true;   // the user may drag its edges
    bool minimizeBox = true; // the frame offers minimise
    bool maximizeBox = true; // the frame offers maximise
    bool systemMenu = true;  // the frame offers its menu and close (and the boxes above)
    bool utility = false;    // a tool window: a small palette beside the program's main window
    bool modal = false;      // it blocks its owner until it closes
    // A pop-up (menu, drop-down list): no window manager, and it holds the pointer and the
    // keyboard while it is shown.
    bool popup = false;
    bool dropDown = false;   // a pop-up that is the list of a drop-down field, not a menu
    SurfaceId owner = 0;     // the surface this one belongs to (dialogs, pop-ups)
    std::vector<Rect> shape; // the visible part, surface coordinates; empty: all of it
};

class Display {
  public:
    virtual ~Display() = default;

    // Any thread.
    virtual const char* name() const = 0;
    // Called when the program ends: waits, at most `waitMs`, until work the display still
    // does on threads of its own (closing connections) has finished, so that the process
    // never unloads the libraries that work runs in under it. True when nothing is left.
    // Any thread.
    [[nodiscard]] virtual bool finish(uint32_t waitMs) {
        (void)waitMs;
        return true;
    }
    // Whether the display went away under the program (its server ended): the program
    // then ends as a program whose display broke does, with a status that says so. Any thread.
    virtual bool lost() const { return false; }
    // The whole screen and the part of it not taken by panels. Any thread.
    virtual Rect screenRect() const = 0;
    virtual Rect workArea() const = 0;
    // The monitors, the primary one first. Any thread.
    virtual std::vector<Monitor> monitors() const { return {Monitor{screenRect(), workArea()}}; }
    // Where keys and the pointer are anywhere on the display, not only over our windows.
    // False: the display does not know (the caller keeps its own record). Any thread.
    virtual bool queryPointer(int32_t*, int32_t*,
                              uint32_t* /*buttons: bit 0 left, 1 right, 2 middle*/) const {
        return false;
    }
    virtual bool queryKeys(uint8_t* /*256 virtual keys, 0x80: down*/) const { return false; }
    // Gives a surface the keyboard and raises it. Any thread.
    virtual void activateSurface(SurfaceId) {}
    // Minimises, maximises or restores a surface through the window manager. Any thread.
    virtual void setSurfaceState(SurfaceId, SurfaceState) {}
    // Hands an edge drag (hit-test code of the edge) to the window manager. False: the
    // caller runs its own loop. Any thread.
    virtual bool beginSystemResize(SurfaceId, int32_t /*hit*/, int32_t, int32_t) { return false; }
    // The frame the window manager draws around a surface: the thickness of each side.
    // Any thread.
    virtual Rect frameExtents(SurfaceId) const { return Rect{}; }
    // The number other programs know the surface by (an X window's id), to name it as the
    // parent of their dialogs; 0 when there is none. Any thread.
    virtual uint64_t nativeId(SurfaceId) const { return 0; }
    // The pictures of a surface's icon, in every size it has (empty: none). Any thread.
    virtual void setIcons(SurfaceId, const std::vector<IconImage>&) {}
    // Takes a key with modifiers (1 Alt, 2 Control, 4 Shift, 8 Win) on the whole display:
    // its presses come as HotKey input wherever the keyboard is. False when another
    // program holds it. A display without grabs answers true and its key input is matched.
    // Any thread.
    [[nodiscard]] virtual bool grabHotKey(uint32_t /*modifiers*/, uint32_t /*virtualKey*/) { return true; }
    virtual void ungrabHotKey(uint32_t /*modifiers*/, uint32_t /*virtualKey*/) {}
    // Holds the pointer of the whole screen for a surface, showing `shape` wherever it is:
    // presses and moves over any program's windows come to this program until
    // ungrabPointer. False when another program holds the pointer. A display whose input is
    // all the program's answers true. Any thread.
    [[nodiscard]] virtual bool grabPointer(SurfaceId, CursorShape) { return true; }
    virtual void ungrabPointer(SurfaceId) {}
    // The rectangle (screen coordinates, the window manager's frame included) of the
    // top-level window of any program that shows at a screen point; false when only the
    // desktop is there. Any thread.
    [[nodiscard]] virtual bool windowRectAt(int32_t /*x*/, int32_t /*y*/, Rect* /*out*/) const {
        return false;
    }
    // The screen's own pixels that cover `r` (which lies on the screen), as 0x00RRGGBB, top
    // row first: at the desktop's scale more than one for each pixel of the toolkit, so a
    // picture of the screen keeps its resolution. `width` and `height` give their count;
    // false when the display cannot read them. Any thread.
    [[nodiscard]] virtual bool readScreen(const Rect& /*r*/, std::vector<uint32_t>* /*out*/,
                                          int32_t* /*width*/, int32_t* /*height*/) const {
        return false;
    }

    // A hidden surface at a screen position. The calling thread becomes the surface's
    // thread: the window's thread, which creates it.
    [[nodiscard]] virtual SurfaceId createSurface(const Rect& rect) = 0;
    // The surface's thread (the window's thread, which alone destroys a window).
    virtual void destroySurface(SurfaceId id) = 0;
    // Any thread.
    virtual void placeSurface(SurfaceId id, const Rect& rect) = 0;
    virtual void showSurface(SurfaceId id, bool show) = 0;
    // The complete stacking order of the surfaces, bottom first. Any thread.
    virtual void setStacking(const SurfaceId* bottomToTop, int32_t count) = 0;
    // Any thread.
    virtual void setTitle(SurfaceId id, const std::string& utf8Title) = 0;
    virtual void setHints(SurfaceId id, const SurfaceHints& hints) = 0;
    // Copies the rectangles (surface coordinates) of a 32-bit back buffer to the screen.
    // Any thread: a thread that drew into another thread's window pushes its change out.
    virtual void present(SurfaceId id, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                         const Rect* rects, int32_t count) = 0;
    // The pointer's shape over every surface. Any thread.
    virtual void setCursor(CursorShape shape) = 0;
    // Hands a caption drag to the window manager. False: the caller runs its own move loop.
    // Any thread.
    virtual bool beginSystemMove(SurfaceId id, int32_t screenX, int32_t screenY) = 0;

    // Any thread: readers deliver to the sink set last.
    void setInputSink(IInputSink* sink) { sink_ = sink; }

    // The desktop's scale: the screen pixels one pixel of the toolkit takes (Scale.h). Every
    // position, size and rectangle of the operations above and of the input delivered is in
    // the toolkit's pixels, except the pixels of a back buffer given to present (and its
    // rectangles), which are the screen's, and the pictures of icons. Any thread.
    double scale() const { return scale_.load(); }

  protected:
    // Takes a new scale; the backend then delivers ScaleChanged.
    void setScale(double scale) { scale_ = scale; }
    // Hands an event to the sink, its screen positions turned into the toolkit's pixels.
    void deliver(const InputEvent& event);
    // Hands an event whose positions are in the toolkit's pixels already to the sink.
    void deliverAsIs(const InputEvent& event) {
        if (IInputSink* sink = sink_.load()) sink->onInput(event);
    }
    // Debug builds stop when an operation bound to a surface's thread (`owner`) is called on
    // another thread.
    static void assertThread(std::thread::id owner) {
        assert(owner == std::this_thread::get_id() && "called off the surface's thread");
        (void)owner;
    }

  private:
    std::atomic<IInputSink*> sink_{nullptr};
    std::atomic<double> scale_{1.0};

    // ---- Desktop services: clipboard, drops, notification-area icons -------------------
    // The shell module keeps the state of these services (clipboard formats, drop targets,
    // icons) and tells the display what other programs must see; the display reports what
    // other programs and the user did through the service sink. A backend that lacks a
    // service keeps the defaults below, which answer "not available".
  public:
    // What another program drags over or drops on the screen: either files (absolute paths,
    // UTF-16, names that are not UTF-8 converted losslessly) or one web address.
    struct DropData {
        std::vector<std::u16string> files;
        std::u16string url;
        // More files were dragged than a drop takes: `files` holds the first of them.
        bool cut = false;
    };
    // A drag's data is read once and shared by everything that looks at it while the drag
    // goes on: a long list of names is not copied at every move of the pointer.
    using SharedDropData = std::shared_ptr<const DropData>;

    // What the notification area shows for one icon.
    struct TrayIcon {
        IconImage image;
        std::u16string tip;
    };

    // Receives the service events of the display. Called on the thread that reads or injects
    // the event, never under a lock of the display.
    class IServiceSink {
      public:
        virtual ~IServiceSink() = default;
        // Another program took the clipboard.
        virtual void onClipboardChanged() = 0;
        // Something is dragged over a screen point: the drop effect it would get there
        // (0: refused). Called again whenever the point moves.
        virtual uint32_t onDragOver(const SharedDropData& data, int32_t x, int32_t y) = 0;
        // The drag left the program's windows or was cancelled.
        virtual void onDragLeave() = 0;
        // Dropped at a screen point; true when the program took the drop.
        virtual bool onDrop(const SharedDropData& data, int32_t x, int32_t y) = 0;
        // A mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) on the icon named `key`.
        virtual void onTrayInput(uint32_t key, uint32_t mouseMessage) = 0;
    };

    // Any thread: the services report to the sink set last.
    void setServiceSink(IServiceSink* sink) { serviceSink_ = sink; }
    IServiceSink* serviceSink() const { return serviceSink_; }

    // Offers text to other programs as the desktop's clipboard ("\n" line ends); the display
    // keeps it until another program takes the clipboard. False: no clipboard to offer it on.
    // Any thread, as are the other services below.
    [[nodiscard]] virtual bool offerClipboardText(const std::u16string& text) {
        (void)text;
        return false;
    }
    // The text another program put on the desktop's clipboard. False when no other program
    // holds one or it cannot be read.
    [[nodiscard]] virtual bool readClipboardText(std::u16string* text) {
        (void)text;
        return false;
    }
    // Notification-area icons, named by a key the shell chooses. Adding fails when no
    // notification area exists.
    [[nodiscard]] virtual bool addTrayIcon(uint32_t key, const TrayIcon& icon) {
        (void)key;
        (void)icon;
        return false;
    }
    [[nodiscard]] virtual bool modifyTrayIcon(uint32_t key, const TrayIcon& icon) {
        (void)key;
        (void)icon;
        return false;
    }
    virtual bool deleteTrayIcon(uint32_t key) {
        (void)key;
        return false;
    }

  private:
    std::atomic<IServiceSink*> serviceSink_{nullptr};
};

// The display of the process, chosen once: "headless" when KINOPTIC_DISPLAY says so, the
// X server when it says "x11" or DISPLAY is set. Null when no display can be used (the
// caller reports it and stops).
Display* current();

// Makes the headless display current (tests do this before creating any window). Calling
// it again keeps the existing headless display. A display chosen earlier that shows no
// surface yet gives way to it, so tests stay headless when run under an X server.
class HeadlessDisplay;
HeadlessDisplay* useHeadless(int32_t width = 1280, int32_t height = 1024);

// How long the end of the program waits for the display's own threads (see finish).
constexpr uint32_t kFinishWaitMs = 500;

// Finishes the current display (see Display::finish); nothing when none was chosen. The
// program calls it as it ends; the X server's display also does at exit.
[[nodiscard]] bool finish(uint32_t waitMs = kFinishWaitMs);

// Whether the current display went away (see Display::lost); false when none was chosen.
bool lost();

} // namespace plat::display
