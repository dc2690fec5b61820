#include "platform/shell/Clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell/Internal.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"

namespace plat::shell {

namespace {

struct State {
    std::mutex mutex;
    uint32_t openThread = 0; // 0: closed
    Hwnd openWindow = nullptr;
    bool changed = false; // something was emptied or set while open
    Hwnd owner = nullptr;
    std::map<uint32_t, Hglobal> formats;
    bool elsewhere = false; // another program owns the clipboard
    Hwnd viewer = nullptr;  // first of the viewer chain
    std::vector<std::u16string> registered;
};

State& state() {
    static State* s = new State; // window threads may still copy while statics go away
    return *s;
}

bool openHere(const State& s) {
    return s.openThread != 0 && s.openThread == thread::currentThreadId();
}

void freeFormats(State& s) {
    for (auto& [format, mem] : s.formats)
        globalFree(mem);
    s.formats.clear();
}

// The text of a Unicode-text block: up to its first zero unit or its end, whichever comes
// first, so a block without a terminating zero is never read past its size.
std::u16string textOfBlock(Hglobal mem) {
    size_t units = globalSize(mem) / sizeof(char16_t);
    const auto* p = static_cast<const char16_t*>(globalLock(mem));
    std::u16string text;
    if (p) {
        size_t n = 0;
        while (n < units && p[n] != 0)
            ++n;
        text.assign(p, n);
        globalUnlock(mem);
    }
    return text;
}

// "\r\n" becomes "\n" for other programs; lone "\r" stays as it is.
std::u16string toForeignLineEnds(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

// A lone "\n" of another program's text becomes "\r\n", the line end of the program's texts.
std::u16string toOwnLineEnds(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(u'\r');
        out.push_back(text[i]);
    }
    return out;
}

void tellViewer(Hwnd viewer) {
    if (viewer && window::isWindow(viewer)) (void)window::postMessage(viewer, WM_DRAWCLIPBOARD, 0, 0);
}

} // namespace

bool openClipboard(Hwnd owner) {
    detail::services();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.openThread != 0 && !openHere(s)) return false;
    if (s.openThread == 0) s.changed = false;
    s.openThread = thread::currentThreadId();
    s.openWindow = owner;
    return true;
}

bool closeClipboard() {
    State& s = state();
    bool publish = false;
    bool hasText = false;
    std::u16string text;
    Hwnd viewer = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!openHere(s)) return false;
        s.openThread = 0;
        s.openWindow = nullptr;
        publish = s.changed;
        s.changed = false;
        if (publish) {
            auto it = s.formats.find(CF_UNICODETEXT);
            if (it != s.formats.end()) {
                hasText = true;
                text = textOfBlock(it->second);
            }
            viewer = s.viewer;
        }
    }
    if (!publish) return true;
    if (hasText)
        if (display::Display* d = detail::services()) d->offerClipboardText(toForeignLineEnds(text));
    tellViewer(viewer);
    return true;
}

bool emptyClipboard() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!openHere(s)) return false;
    freeFormats(s);
    s.owner = s.openWindow;
    s.elsewhere = false;
    s.changed = true;
    return true;
}

Hglobal setClipboardData(uint32_t format, Hglobal mem) {
    // Data rendered on request (a null block) is not offered: nothing here would render it.
    if (format == 0 || !mem || globalLock(mem) == nullptr) return nullptr;
    globalUnlock(mem);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!openHere(s)) return nullptr;
    if (s.elsewhere) {
        // Adding to another program's clipboard without emptying it first replaces it.
        freeFormats(s);
        s.elsewhere = false;
        s.owner = nullptr;
    }
    auto it = s.formats.find(format);
    if (it != s.formats.end() && it->second != mem) globalFree(it->second);
    s.formats[format] = mem;
    s.changed = true;
    return mem;
}

Hglobal getClipboardData(uint32_t format) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!openHere(s)) return nullptr;
        auto it = s.formats.find(format);
        if (it != s.formats.end()) return it->second;
        if (!s.elsewhere || format != CF_UNICODETEXT) return nullptr;
    }
    // Another program's text, read once and kept until the clipboard changes again.
    std::u16string text;
    display::Display* d = detail::services();
    if (!d || !d->readClipboardText(&text)) return nullptr;
    text = toOwnLineEnds(text);
    Hglobal mem = globalFromBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    if (!mem) return nullptr;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!openHere(s) || !s.elsewhere || s.formats.count(CF_UNICODETEXT)) {
        globalFree(mem);
        auto it = s.formats.find(format);
        return it == s.formats.end() ? nullptr : it->second;
    }
    s.formats[CF_UNICODETEXT] = mem;
    return mem;
}

bool isClipboardFormatAvailable(uint32_t format) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.formats.count(format)) return true;
        if (!s.elsewhere || format != CF_UNICODETEXT) return false;
    }
    display::Display* d = detail::services();
    return d && d->readClipboardText(nullptr);
}

Hwnd getClipboardOwner() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.owner;
}

uint32_t registerClipboardFormat(const char16_t* name) {
    if (!name || !name[0]) return 0;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (size_t i = 0; i < s.registered.size(); ++i)
        if (text::compareNoCase(s.registered[i].c_str(), name) == 0) return uint32_t(0xC000 + i);
    if (s.registered.size() >= 0x4000) return 0;
    s.registered.emplace_back(name);
    return uint32_t(0xC000 + s.registered.size() - 1);
}

Hwnd setClipboardViewer(Hwnd viewer) {
    detail::services();
    State& s = state();
    Hwnd previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        previous = s.viewer;
        s.viewer = viewer;
    }
    tellViewer(viewer);
    return previous;
}

bool changeClipboardChain(Hwnd remove, Hwnd next) {
    State& s = state();
    Hwnd first = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!remove) return false;
        if (s.viewer == remove) {
            // Nobody points at the first viewer: the chain simply starts at its successor.
            s.viewer = next;
            return true;
        }
        first = s.viewer;
    }
    if (first && window::isWindow(first))
        window::sendMessage(first, WM_CHANGECBCHAIN, reinterpret_cast<WParam>(remove),
                            reinterpret_cast<LParam>(next));
    return true;
}

Hwnd getClipboardViewer() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.viewer;
}

namespace detail {

void clipboardChangedElsewhere() {
    State& s = state();
    Hwnd viewer = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        freeFormats(s);
        s.elsewhere = true;
        s.owner = nullptr;
        viewer = s.viewer;
    }
    tellViewer(viewer);
}

} // namespace detail

} // namespace plat::shell
