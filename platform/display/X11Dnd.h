#pragma once
// Drops from other programs on the X server: every top-level window is an XDND (version 5)
// target. What is dragged is read as soon as the drag reaches a window (the program's own
// windows decide where a drop is welcome, and that depends on what it is); the decision
// goes back as XdndStatus, and a drop ends with XdndFinished, carrying the success bit only
// when the program took it.
//
// The events of a window arrive on its connection's reader thread; each window's drag is
// handled there from start to end.
//
// A source is trusted with nothing: its data is read only as the answer to our own request
// (same window, selection, type, property and time), only in the type asked for and as 8-bit
// data, and no more than kMaxBytes of it; a list of names gives at most kMaxFiles files.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/display/Display.h"

namespace plat::display {

class X11Dnd {
  public:
    explicit X11Dnd(Display& display, std::string hostName);

    // Makes a new top-level window a drop target.
    static void markAware(void* dpy, unsigned long window);
    // Takes the XDND messages and the dragged data of a top-level window; false for
    // every other event.
    bool handle(void* dpy, void* xevent);
    // The window is going away: its drag is forgotten.
    void forget(unsigned long window);

    // The most a drag's data may take, in one piece or in many; more is refused.
    static constexpr size_t kMaxBytes = size_t(64) << 20;
    // The most files a drop gives; a longer list is cut to its first kMaxFiles, and marked cut.
    static constexpr size_t kMaxFiles = 100000;

    // ---- The formats of dragged data ----
    // A text/uri-list: file:// URIs (empty or local host only, escapes decoded) and plain
    // absolute paths become files, the first kMaxFiles of them; without files, the first
    // http(s) address becomes the address. False when it holds neither.
    static bool fromUriList(std::string_view bytes, const std::string& hostName, Display::DropData* out);
    // text/x-moz-url (UTF-16: address, newline, title) or plain text holding one http(s)
    // address.
    static bool fromMozUrl(std::string_view bytes, Display::DropData* out);
    static bool fromText(std::string_view utf8, Display::DropData* out);
    // The bytes of a file name as UTF-16: UTF-8 sequences as their characters, every byte
    // that is not part of one as the lone surrogate U+DC00 + byte (U+DC80..U+DCFF), so a
    // name that is not UTF-8 survives and converts back to the same bytes.
    static std::u16string nameFromBytes(std::string_view bytes);

    struct Target;

  private:
    // Shared: a window destroyed by its thread may forget its drag while the reader is
    // still handling an event of it.
    std::shared_ptr<Target> target(unsigned long window, bool create);
    void status(void* dpy, Target& t, unsigned long window);
    void finish(void* dpy, Target& t, unsigned long window, bool taken);
    // The data is in (`bytes`, empty when there is none to be had): decoded once, then the
    // waiting position or drop is answered.
    void dataArrived(void* dpy, Target& t, unsigned long window, std::string_view bytes);
    // The source's answer to our request names our property: the data, or the start of
    // its pieces (INCR).
    void selectionArrived(void* dpy, Target& t, unsigned long window);
    // A new value of the property while the data comes in pieces.
    void pieceArrived(void* dpy, Target& t, unsigned long window);
    void request(void* dpy, Target& t, unsigned long window, unsigned long time);

    Display& display_;
    std::string host_;
    std::mutex mutex_;
    std::map<unsigned long, std::shared_ptr<Target>> targets_;
};

} // namespace plat::display
