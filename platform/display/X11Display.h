#pragma once
// The X server as the display: top-level surfaces are X windows that the window manager
// frames, back buffers reach the screen with XPutImage (shared memory when the server
// offers it), and what the user and the window manager do comes back as input.
//
// Every thread that creates surfaces gets a connection of its own; a reader thread per
// connection turns its events into input for the window system, which queues them for the
// owning thread. One more connection, the service connection, watches the root window.
// No client message from another program ever becomes input: only the window manager's
// protocols (delete, ping) are read from them.
//
// The operations follow the threads and the lock order written in Display.h; the display's
// own operations below say the same. Its files are listed in X11Internal.h.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/display/Display.h"

namespace plat::display {

class X11Dnd;
class X11Services;

class X11Display : public Display {
  public:
    // Connects to the server named by DISPLAY; null (with the reason on standard error)
    // when that fails. Once, by the choice of the process's display (under its lock).
    static X11Display* open();
    ~X11Display() override;

    // The operations of Display, each on the threads Display.h gives it.

    const char* name() const override { return "x11"; }
    // Waits until every connection handed to its reader for closing is closed; from then on
    // a released connection stays open until the process ends (the server drops it then),
    // so no close can still be running inside the X libraries while the process unloads them.
    [[nodiscard]] bool finish(uint32_t waitMs) override;
    Rect screenRect() const override;
    Rect workArea() const override;
    std::vector<Monitor> monitors() const override;
    bool queryPointer(int32_t* x, int32_t* y, uint32_t* buttons) const override;
    bool queryKeys(uint8_t* down) const override;
    void activateSurface(SurfaceId id) override;
    void setSurfaceState(SurfaceId id, SurfaceState state) override;
    bool beginSystemResize(SurfaceId id, int32_t hit, int32_t screenX, int32_t screenY) override;
    Rect frameExtents(SurfaceId id) const override;
    // Whether a window manager runs (its check window names itself): it then moves and sizes
    // windows on request. Any thread.
    bool hasWindowManager() const { return wm_.load(); }
    uint64_t nativeId(SurfaceId id) const override;
    void setIcons(SurfaceId id, const std::vector<IconImage>& icons) override;
    [[nodiscard]] bool grabPointer(SurfaceId id, CursorShape shape) override;
    void ungrabPointer(SurfaceId id) override;
    [[nodiscard]] bool windowRectAt(int32_t x, int32_t y, Rect* out) const override;
    [[nodiscard]] bool readScreen(const Rect& r, std::vector<uint32_t>* out, int32_t* width,
                                  int32_t* height) const override;
    [[nodiscard]] bool grabHotKey(uint32_t modifiers, uint32_t virtualKey) override;
    void ungrabHotKey(uint32_t modifiers, uint32_t virtualKey) override;
    [[nodiscard]] SurfaceId createSurface(const Rect& rect) override;
    void destroySurface(SurfaceId id) override;
    void placeSurface(SurfaceId id, const Rect& rect) override;
    void showSurface(SurfaceId id, bool show) override;
    void setStacking(const SurfaceId* bottomToTop, int32_t count) override;
    void setTitle(SurfaceId id, const std::string& utf8Title) override;
    void setHints(SurfaceId id, const SurfaceHints& hints) override;
    void present(SurfaceId id, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                 const Rect* rects, int32_t count) override;
    void setCursor(CursorShape shape) override;
    bool beginSystemMove(SurfaceId id, int32_t screenX, int32_t screenY) override;

    // Desktop services: the clipboard and the tray go to the service thread of X11Services.
    // Any thread.
    [[nodiscard]] bool offerClipboardText(const std::u16string& text) override;
    [[nodiscard]] bool readClipboardText(std::u16string* text) override;
    [[nodiscard]] bool addTrayIcon(uint32_t key, const TrayIcon& icon) override;
    [[nodiscard]] bool modifyTrayIcon(uint32_t key, const TrayIcon& icon) override;
    bool deleteTrayIcon(uint32_t key) override;
    // The services, started on first use (null when they cannot be). Any thread.
    X11Services* services();

    // The X window of a surface (0 when unknown): tests find windows with it. Any thread.
    unsigned long windowOf(SurfaceId id) const;
    // True for the X window of one of our surfaces. Any thread; takes no lock but its own.
    bool isSurfaceWindow(unsigned long window) const;
    // Any thread, as are the two counts below.
    int32_t surfaceCount() const;
    // The open connections: the service connection and one per thread with surfaces.
    int32_t connectionCount() const;
    // The connections handed to their readers and not closed yet.
    int32_t closingCount() const;
    // Whether the server went away (the program is ending). Any thread.
    bool lost() const override { return lost_.load(); }
    // Whether back buffers go through shared memory. Any thread.
    bool sharedMemory() const { return shm_; }

    // Called by Xlib's handler when a connection broke, on the thread whose call found it:
    // the program's windows get the end of the session, from a thread of its own.
    void lostFromHandler();
    // A thread that created surfaces ended: its connection closes with its last surface.
    // On that thread, as it ends.
    struct Connection;
    void threadEnded(Connection* c);

    struct Surface;

  private:
    X11Display() = default;

    // ---- Connections and their readers (X11Display.cpp) ----
    bool connectService();
    Connection* myConnection();
    Connection* connect();
    // Makes every event another thread's call queues wake the connection's reader.
    void hookEventQueue(Connection* c);
    void startReader(Connection* c);
    // Reads until the connection is released (true) or lost (false).
    bool readEvents(Connection* c);
    void closeConnection(Connection* c);
    static void pokeIfQueued(Connection* c);
    void releaseConnection(Connection* c);

    // ---- The screen, on the service connection (X11Screen.cpp) ----
    // Starts following the root window's properties and the monitors, and reads them.
    void watchScreen();
    // Whether an event is one of RandR's (monitors changed); and takes it.
    bool isScreenChange(int type) const;
    void screenChanged(void* xevent);
    void readWorkArea();
    // Takes the desktop's scale (the variables, else the X resources' Xft.dpi); true when it
    // changed. The service connection's reader.
    bool readScale();
    // A pointer event's position in the toolkit's pixels, from its place on the root and in
    // the window it came to.
    void pointerAt(InputEvent* e, int rootX, int rootY, int windowX, int windowY) const;
    void readMonitors();
    void readWindowManager();

    // ---- Surfaces (X11Surfaces.cpp), under mutex_ ----
    Surface* find(SurfaceId id);
    const Surface* find(SurfaceId id) const;
    Surface* findWindow(unsigned long window);
    // Maps a shown surface with its state and hints written for the window manager.
    void mapSurface(Surface* s);
    // The window manager has let go of a hidden surface (or was waited for long enough):
    // one shown meanwhile is mapped, and activated when that was asked.
    void endWithdrawal(Surface* s);
    // Ends the waits of the connection's surfaces that are over; the milliseconds until the
    // next one is, -1 when none waits. Takes mutex_ itself.
    int mapOverdue(Connection* c);
    void requestActivation(Surface* s);

    // ---- What the window manager is told (X11Hints.cpp) ----
    void writeHints(Surface* s); // under mutex_, as are the two below
    void writeState(Surface* s);
    void changeState(Surface* s, unsigned long atom, bool on);
    bool sendMoveResize(SurfaceId id, long direction, int32_t x, int32_t y);
    void cancelMoveResize(Connection* c, unsigned long window);

    // ---- Presenting (X11Present.cpp), under the surface's present lock ----
    bool putShared(Surface* s, const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                   const Rect* rects, int32_t count);

    // ---- Input translation, on a connection's reader (X11Input.cpp) ----
    void handleEvent(Connection* c, void* xevent);
    // Which surface an event is about (0: the screen's); false for an event of no concern.
    // May turn the end of the window manager's check window into a change of the root's
    // property.
    bool routeEvent(Connection* c, void* xevent, SurfaceId* surface);
    void handleHotKey(Connection* c, void* xevent);
    void handleKey(Connection* c, void* xevent);
    void handleButton(Connection* c, void* xevent, SurfaceId surface);
    void handleExpose(void* xevent, SurfaceId surface);
    void handleConfigure(Connection* c, void* xevent, SurfaceId surface);
    // Reads the window manager's view of a surface: its state and its frame.
    void readSurfaceState(Connection* c, SurfaceId id);

    // The display's lock (see Display.h for the order): the surfaces and their state, the
    // connections, the screen's rectangles and the pointer shape. Presents and hot-key grabs
    // talk to the server without it.
    mutable std::mutex mutex_;
    std::map<SurfaceId, std::unique_ptr<Surface>> surfaces_;
    // The surfaces' X windows, under a lock of their own: the service thread asks while a
    // caller may hold mutex_ and wait for that thread.
    mutable std::mutex windowsMutex_;
    std::set<unsigned long> surfaceWindows_;
    std::vector<std::unique_ptr<Surface>> lostSurfaces_; // destroyed after the server went away
    std::vector<Connection*> connections_;
    // Connections handed to their readers to close: kept here until the reader has deleted
    // them, so none is lost track of when the process ends first (or the server went away).
    std::vector<Connection*> closing_;
    std::condition_variable closed_; // a connection of closing_ was closed
    bool finished_ = false;          // the program ends: no more closes begin
    Connection* service_ = nullptr;
    SurfaceId nextId_ = 1;
    Rect screen_;
    Rect workArea_;
    std::vector<Monitor> monitors_;
    int randrEvents_ = -1; // the first event number of RandR; -1: no RandR 1.5
    std::atomic<bool> wm_{false};
    std::vector<unsigned int> hotKeysDown_;   // key codes of grabbed keys held now (service reader)
    bool shm_ = false;                        // set before any surface exists
    CursorShape cursor_ = CursorShape::Arrow; // under mutex_
    std::atomic<bool> lost_{false};
    std::string host_;
    std::mutex servicesMutex_;
    X11Services* services_ = nullptr; // lives as long as the process
    X11Dnd* dnd_ = nullptr;           // drops on the surfaces, read on their connections
};

} // namespace plat::display
