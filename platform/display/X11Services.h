#pragma once
// The process-wide desktop services on the X server: a connection and a thread of their
// own that own the CLIPBOARD selection (and PRIMARY, answered the same way) on a hidden
// window, watch other programs take it (XFixes), hand the contents to a clipboard manager
// at exit, and host the notification-area icons.
//
// Every Xlib call on the service connection happens on the service thread: other threads
// hand it work with call() and wait a bounded time. Pasting another program's text uses a
// connection of its own, so a paste never waits on the service thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Display.h"

namespace plat::display {

class X11Tray;

class X11Services {
  public:
    // Connects and starts the thread; null when the server cannot be reached.
    static X11Services* start(Display& display);
    ~X11Services();

    // Offers UTF-16 text ("\n" line ends) as CLIPBOARD and PRIMARY with a real timestamp.
    bool offer(const std::u16string& text);
    // Another program's clipboard text (UTF8_STRING, STRING when that is all it offers,
    // INCR included). With a null `text` only says whether text can be read. False, with
    // nothing pasted, for a text over 64 MiB or one that takes more than 10 s in all.
    bool read(std::u16string* text);
    // Hands the contents to a running clipboard manager, serving its requests, for up to
    // `ms` milliseconds. True when the manager said it saved them.
    bool handOver(int ms);

    bool addTrayIcon(uint32_t key, const Display::TrayIcon& icon);
    bool modifyTrayIcon(uint32_t key, const Display::TrayIcon& icon);
    bool deleteTrayIcon(uint32_t key);
    // The icon window of a key (0: none); tests find the icon with it.
    unsigned long trayWindow(uint32_t key);

    // The operations above: any thread (they run on the service thread through call(), and
    // a paste on a connection of its own).
    // Runs `fn` on the service thread and waits up to `ms` for its result. False when it
    // did not finish in time (it still runs later, on its own copies) or the thread stopped.
    // Any thread.
    bool call(std::function<unsigned long()> fn, unsigned long* result, int ms = 5000);

    // ---- On the service thread (the tray is made before it starts); debug builds assert
    // it for the server's time ----
    void* connection() const { return dpy_; }
    unsigned long window() const { return window_; }
    Display& display() { return display_; }
    // The server's time now, by a zero-length property append on the hidden window.
    unsigned long serverTime();

    struct Transfer;

  private:
    explicit X11Services(Display& display);
    bool connect();
    void loop();
    void dispatch(void* xevent);
    void serveRequest(void* xevent);
    // False when the text is refused to this requestor (too many transfers under way, or a
    // window that is no requestor's own).
    bool sendData(unsigned long requestor, unsigned long property, unsigned long type,
                  const std::shared_ptr<const std::string>& data);
    void continueTransfers(void* xevent);
    void endTransfer(size_t index);

    Display& display_;
    void* dpy_ = nullptr;
    unsigned long window_ = 0;
    int wakeFd_ = -1;
    int fixesEvent_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;

    // Owned by the service thread. The offered text is shared by every transfer of it: one
    // copy however many requestors read it; its Latin-1 form is made at the first request.
    std::shared_ptr<const std::string> utf8_;
    std::shared_ptr<const std::string> latin1_;
    bool owned_ = false;
    unsigned long ownTime_ = 0;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::unique_ptr<X11Tray> tray_;

    // The paste connection and its window, used under their own lock.
    std::mutex pasteMutex_;
    void* pasteDpy_ = nullptr;
    unsigned long pasteWindow_ = 0;
};

} // namespace plat::display
