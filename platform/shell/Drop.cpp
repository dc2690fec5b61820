/*
 * Tracks file drops and drags over this process's windows. Drop targets are registered per window.
 * The display calls detail::dragOver repeatedly, then detail::dragLeave or detail::drop. Each call
 * uses decide() to pick a window, and the last window asked and its target are kept in Targets so
 * each target sees dragEnter once, then dragOver, then dragLeave or drop. A window that only
 * accepts files by style gets a WM_DROPFILES whose handle it reads with dragQueryFile and
 * dragQueryPoint and releases with dragFinish. Target callbacks always run after the Targets lock
 * is released.
 */
#include "platform/shell/Drop.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/shell/Clipboard.h"
#include "platform/shell/Internal.h"
#include "platform/text/Text.h"

namespace plat::shell {

namespace {

using Names = std::vector<std::u16string>;

// What a WM_DROPFILES handle refers to; the point is in the receiving window's client coordinates.
struct DropBlock {
    // Shared with the drag the names came from, which may still be looked at.
    std::shared_ptr<const Names> names;
    Point point;
    bool cut = false;
};

// Drop handles count up and are never reused, so a finished handle finds nothing.
struct Drops {
    std::mutex mutex;
    std::map<uintptr_t, DropBlock> blocks;
    uintptr_t next = 1;
};

// Allocated once and never deleted, so the object outlives static destruction.
Drops& drops() {
    static Drops* d = new Drops;
    return *d;
}

struct Targets {
    std::mutex mutex;
    std::map<Hwnd, IDropTarget*> byWindow;
    // The drag in progress: the window that was asked last and its target, if any.
    Hwnd current = nullptr;
    IDropTarget* currentTarget = nullptr;
};

Targets& targets() {
    static Targets* t = new Targets;
    return *t;
}

// Forgets the targets of windows that are gone (a window destroyed without revoking).
void pruneTargets(Targets& t) {
    for (auto it = t.byWindow.begin(); it != t.byWindow.end();)
        it = window::isWindow(it->first) ? std::next(it) : t.byWindow.erase(it);
}

// A null hwnd means no window takes the drop; an hwnd with a null target means a window that
// accepts files only through WS_EX_ACCEPTFILES.
struct Decision {
    Hwnd hwnd = nullptr;
    IDropTarget* target = nullptr;
};

// The window that decides about a drop at a screen point: the deepest window under it, or
// the nearest ancestor that accepts files or has a target.
Decision decide(Point screenPt) {
    // The lock is held only for the map lookup, not during the window queries. A registered target
    // wins over the style on the same window.
    Targets& t = targets();
    for (Hwnd h = window::windowFromPoint(screenPt); h; h = window::getParent(h)) {
        {
            std::lock_guard<std::mutex> lock(t.mutex);
            auto it = t.byWindow.find(h);
            if (it != t.byWindow.end()) return Decision{h, it->second};
        }
        if (window::getWindowLong(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return Decision{h, nullptr};
        // The parent of a top-level window is its owner, a different window on the screen.
        if (!(window::getWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return Decision{};
}

// Windows without a target take only files: a drag carrying just a URL gets DROPEFFECT_NONE.
uint32_t styleEffect(const DataObject& data) {
    return data.files().empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

Hdrop newDrop(std::shared_ptr<const Names> names, Point clientPt, bool cut) {
    Drops& d = drops();
    std::lock_guard<std::mutex> lock(d.mutex);
    uintptr_t id = d.next++;
    d.blocks.emplace(id, DropBlock{std::move(names), clientPt, cut});
    return reinterpret_cast<Hdrop>(id);
}

bool postDrop(Hwnd target, std::shared_ptr<const Names> names, Point clientPt, bool cut) {
    Hdrop h = newDrop(std::move(names), clientPt, cut);
    // When the post fails no window will ever call dragFinish, so the handle is released here.
    if (window::postMessage(target, WM_DROPFILES, reinterpret_cast<WParam>(h), 0)) return true;
    dragFinish(h);
    return false;
}

} // namespace

void dragAcceptFiles(Hwnd hwnd, bool accept) {
    detail::services();
    if (!window::isWindow(hwnd)) return;
    auto ex = uint32_t(window::getWindowLong(hwnd, GWL_EXSTYLE));
    uint32_t want = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
    if (want != ex) window::setWindowLong(hwnd, GWL_EXSTYLE, intptr_t(want));
}

// DRAGQUERY_COUNT gives the number of names, and a null buffer gives a name's length without the
// terminator. Otherwise the name is cut to capacity - 1 units and terminated: a 10-unit name with
// capacity 4 copies 3 units and returns 3.
uint32_t dragQueryFile(Hdrop drop, uint32_t index, char16_t* buffer, uint32_t capacity) {
    Drops& d = drops();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.blocks.find(reinterpret_cast<uintptr_t>(drop));
    if (it == d.blocks.end()) return 0;
    const Names& names = *it->second.names;
    if (index == DRAGQUERY_COUNT) return uint32_t(names.size());
    if (index >= names.size()) return 0;
    const std::u16string& name = names[index];
    if (!buffer) return uint32_t(name.size());
    // Nothing is written when there is no room even for the terminator.
    if (capacity == 0) return 0;
    size_t n = std::min<size_t>(name.size(), capacity - 1);
    name.copy(buffer, n);
    buffer[n] = 0;
    return uint32_t(n);
}

bool dragQueryPoint(Hdrop drop, Point* clientPt) {
    Drops& d = drops();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.blocks.find(reinterpret_cast<uintptr_t>(drop));
    if (it == d.blocks.end()) return false;
    if (clientPt) *clientPt = it->second.point;
    return true;
}

bool dragQueryCut(Hdrop drop) {
    Drops& d = drops();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.blocks.find(reinterpret_cast<uintptr_t>(drop));
    return it != d.blocks.end() && it->second.cut;
}

void dragFinish(Hdrop drop) {
    Drops& d = drops();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Erasing an unknown or already finished handle does nothing.
    d.blocks.erase(reinterpret_cast<uintptr_t>(drop));
}

bool postDroppedFiles(Hwnd target, const std::vector<std::u16string>& names, Point clientPt) {
    // The names are copied into a new shared list, and such drops are never cuts.
    return postDrop(target, std::make_shared<const Names>(names), clientPt, false);
}

DataObject::DataObject(const display::Display::DropData& data)
    : data_(std::make_shared<const display::Display::DropData>(data)) {}

DataObject::DataObject(display::Display::SharedDropData data) : data_(std::move(data)) {}

// Files exclude everything else: with files present only CF_HDROP is reported. Otherwise a URL is
// offered as Unicode text and under both registered URL formats, whose numbers
// registerClipboardFormat returns unchanged on each call.
bool DataObject::hasFormat(uint32_t format) const {
    if (format == 0) return false;
    if (!data_->files.empty()) return format == CF_HDROP;
    if (data_->url.empty()) return false;
    return format == CF_UNICODETEXT || format == registerClipboardFormat(u"UniformResourceLocatorW") ||
           format == registerClipboardFormat(u"UniformResourceLocator");
}

Hglobal DataObject::getData(uint32_t format) const {
    // CF_HDROP is reported but never delivered as a block. Each call builds a new block: UTF-8
    // with a terminating zero for the 8-bit URL format, UTF-16 with a terminating zero for the
    // others.
    if (!hasFormat(format) || format == CF_HDROP) return nullptr;
    if (format == registerClipboardFormat(u"UniformResourceLocator")) {
        std::string utf8 = text::toUtf8(data_->url.c_str(), data_->url.size());
        return globalFromBytes(utf8.c_str(), utf8.size() + 1);
    }
    return globalFromBytes(data_->url.c_str(), (data_->url.size() + 1) * sizeof(char16_t));
}

bool registerDragDrop(Hwnd hwnd, IDropTarget* target) {
    detail::services();
    if (!target || !window::isWindow(hwnd)) return false;
    Targets& t = targets();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Pruning first keeps entries of destroyed windows from piling up. emplace fails, returning
    // false, when the window already has a target.
    pruneTargets(t);
    return t.byWindow.emplace(hwnd, target).second;
}

bool revokeDragDrop(Hwnd hwnd) {
    IDropTarget* leaving = nullptr;
    {
        Targets& t = targets();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.byWindow.find(hwnd);
        if (it == t.byWindow.end()) return false;
        // A target revoked in the middle of a drag is told the drag left it.
        if (t.current == hwnd && t.currentTarget == it->second) {
            leaving = it->second;
            t.current = nullptr;
            t.currentTarget = nullptr;
        }
        t.byWindow.erase(it);
    }
    // Called outside the lock, so the target may call registerDragDrop or revokeDragDrop without
    // deadlocking on the non-recursive mutex.
    if (leaving) leaving->dragLeave();
    return true;
}

namespace detail {

uint32_t dragOver(const display::Display::SharedDropData& data, int32_t x, int32_t y) {
    Point pt{x, y};
    DataObject object(data);
    Decision now = decide(pt);
    IDropTarget* left = nullptr;
    bool entering = false;
    {
        Targets& t = targets();
        std::lock_guard<std::mutex> lock(t.mutex);
        // A change of window or of target ends the drag at the old target and enters the new one.
        // The same pair seen again only gets dragOver.
        if (t.current != now.hwnd || t.currentTarget != now.target) {
            left = t.currentTarget;
            t.current = now.hwnd;
            t.currentTarget = now.target;
            entering = true;
        }
    }
    if (left) left->dragLeave();
    // With no registered target the drag gets the style-based effect, or none when no window wants
    // it.
    if (!now.target) return now.hwnd ? styleEffect(object) : DROPEFFECT_NONE;
    return entering ? now.target->dragEnter(object, pt) : now.target->dragOver(object, pt);
}

void dragLeave() {
    IDropTarget* left = nullptr;
    {
        Targets& t = targets();
        std::lock_guard<std::mutex> lock(t.mutex);
        left = t.currentTarget;
        t.current = nullptr;
        t.currentTarget = nullptr;
    }
    if (left) left->dragLeave();
}

bool drop(const display::Display::SharedDropData& data, int32_t x, int32_t y) {
    Point pt{x, y};
    DataObject object(data);
    Decision now = decide(pt);
    IDropTarget* left = nullptr;
    bool entered = false;
    {
        Targets& t = targets();
        std::lock_guard<std::mutex> lock(t.mutex);
        // The current drag is cleared whatever happens next. A target already entered by the last
        // dragOver is not entered again.
        entered = t.current == now.hwnd && t.currentTarget == now.target;
        if (!entered) left = t.currentTarget;
        t.current = nullptr;
        t.currentTarget = nullptr;
    }
    if (left) left->dragLeave();
    if (!now.hwnd) return false;
    if (now.target) {
        // A drop with no drag before it (or at another window) still enters first.
        if (!entered && now.target->dragEnter(object, pt) == DROPEFFECT_NONE) {
            now.target->dragLeave();
            return false;
        }
        return now.target->drop(object, pt) != DROPEFFECT_NONE;
    }
    // A style-only window needs files; the screen point is turned into its client coordinates for
    // dragQueryPoint.
    if (object.files().empty()) return false;
    Point client = pt;
    window::screenToClient(now.hwnd, &client);
    // The handle shares the names with the drag instead of copying them.
    return postDrop(now.hwnd, std::shared_ptr<const Names>(data, &data->files), client, data->cut);
}

} // namespace detail

} // namespace plat::shell
