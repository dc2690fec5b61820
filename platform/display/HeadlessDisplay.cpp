/*
 * Keeps an in-memory screen of top-level surfaces, each with its own pixel buffer, rectangle,
 * title, hints and icon sizes, held bottom-first in surfaces_. Every public method takes mutex_
 * for its work, and compose() paints the shown surfaces over the desktop colour for readScreen,
 * pixel and writePng. The inject methods set pointer state under the lock, then hand an event to
 * deliver() after the lock is released. Clipboard, drag-and-drop and tray calls keep their own
 * state and report to the service sink, which is also called only after the lock is released.
 */
#include "platform/display/HeadlessDisplay.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <memory>

namespace plat::display {

namespace {
constexpr uint32_t kDesktop = 0xFF3A6EA5; // the desktop behind every surface
}

HeadlessDisplay::HeadlessDisplay(int32_t width, int32_t height) : width_(width), height_(height) {}
HeadlessDisplay::~HeadlessDisplay() = default;

Rect HeadlessDisplay::screenRect() const {
    return Rect{0, 0, width_, height_};
}
Rect HeadlessDisplay::workArea() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // With monitors set, the work area is the first monitor's; otherwise it is the whole screen.
    return monitors_.empty() ? Rect{0, 0, width_, height_} : monitors_.front().work;
}

std::vector<Monitor> HeadlessDisplay::monitors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!monitors_.empty()) return monitors_;
    // With no monitors set, one monitor is reported whose bounds and work area are both the full
    // screen.
    return {Monitor{Rect{0, 0, width_, height_}, Rect{0, 0, width_, height_}}};
}

void HeadlessDisplay::setMonitors(const std::vector<Monitor>& monitors) {
    std::lock_guard<std::mutex> lock(mutex_);
    monitors_ = monitors;
}

void HeadlessDisplay::setIcons(SurfaceId id, const std::vector<IconImage>& icons) {
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    // Only each picture's width and height are kept, replacing any earlier list.
    s->icons.clear();
    for (auto& i : icons)
        s->icons.push_back(Size{i.width, i.height});
}

std::vector<Size> HeadlessDisplay::iconSizes(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? s->icons : std::vector<Size>{};
}

// A linear search by id that does not lock, so the caller must already hold mutex_. The pointer is
// only good until surfaces_ is next changed by create, destroy or setStacking.
HeadlessDisplay::Surface* HeadlessDisplay::find(SurfaceId id) {
    for (auto& s : surfaces_)
        if (s.id == id) return &s;
    return nullptr;
}

const HeadlessDisplay::Surface* HeadlessDisplay::find(SurfaceId id) const {
    for (auto& s : surfaces_)
        if (s.id == id) return &s;
    return nullptr;
}

SurfaceId HeadlessDisplay::createSurface(const Rect& rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    Surface s;
    // Ids start at 1 and only count up, so 0 is never a surface id, and pointerGrab_ uses 0 to
    // mean none.
    s.id = nextId_++;
    // destroySurface checks this thread through assertThread.
    s.thread = std::this_thread::get_id();
    s.rect = rect;
    // Negative sizes clamp to 0, giving an empty buffer. New pixels have every bit set until the
    // first present.
    s.pixels.assign(size_t(std::max(0, rect.width())) * size_t(std::max(0, rect.height())), 0xFFFFFFFF);
    surfaces_.push_back(std::move(s));
    return surfaces_.back().id;
}

void HeadlessDisplay::destroySurface(SurfaceId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown id skips the thread check, and the erase below then removes nothing.
    if (const Surface* s = find(id)) assertThread(s->thread);
    surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(), [id](auto& s) { return s.id == id; }),
                    surfaces_.end());
}

void HeadlessDisplay::placeSurface(SurfaceId id, const Rect& rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    // A pure move keeps the buffer as it is; only a size change rebuilds it.
    if (rect.width() != s->rect.width() || rect.height() != s->rect.height()) {
        // Keep what overlaps, as a window manager would until the next present.
        std::vector<uint32_t> px(size_t(std::max(0, rect.width())) * size_t(std::max(0, rect.height())),
                                 0xFFFFFFFF);
        // Copies the top-left overlap row by row. For example, going from 100x50 to 80x60 copies
        // 50 rows of 80 pixels, and the last 10 rows keep every bit set.
        int32_t w = std::min(rect.width(), s->rect.width()), h = std::min(rect.height(), s->rect.height());
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&px[size_t(y) * rect.width()], &s->pixels[size_t(y) * s->rect.width()],
                        size_t(w) * 4);
        s->pixels.swap(px);
    }
    s->rect = rect;
}

void HeadlessDisplay::showSurface(SurfaceId id, bool show) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Surface* s = find(id)) s->shown = show;
}

void HeadlessDisplay::setStacking(const SurfaceId* bottomToTop, int32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Surface> ordered;
    ordered.reserve(surfaces_.size());
    // Each named surface is taken out of surfaces_ and gathered in list order. An id that is
    // unknown, or named a second time, is not found and is skipped.
    for (int32_t i = 0; i < count; ++i) {
        auto it =
            std::find_if(surfaces_.begin(), surfaces_.end(), [&](auto& s) { return s.id == bottomToTop[i]; });
        if (it != surfaces_.end()) {
            ordered.push_back(std::move(*it));
            surfaces_.erase(it);
        }
    }
    // Surfaces the list did not name stay below, in their old order.
    for (auto& s : ordered)
        surfaces_.push_back(std::move(s));
}

void HeadlessDisplay::setTitle(SurfaceId id, const std::string& utf8Title) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Surface* s = find(id)) s->title = utf8Title;
}

void HeadlessDisplay::present(SurfaceId id, const uint8_t* pixels, int32_t stride, int32_t width,
                              int32_t height, const Rect* rects, int32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    // The copy is clipped to the smaller of the given buffer and the surface, in surface
    // coordinates. For example, a 10x10 rect sent with a buffer 8 wide onto a 20x20 surface copies
    // 8x10, so 80 is added to presentedArea.
    Rect bounds{0, 0, std::min(width, s->rect.width()), std::min(height, s->rect.height())};
    // The rectangles do not overlap (they are a region's): their areas add up to what they cover.
    int64_t covered = 0;
    for (int32_t i = 0; i < count; ++i) {
        Rect r = intersect(rects[i], bounds);
        if (r.isEmpty()) continue;
        covered += int64_t(r.width()) * r.height();
        // The buffer's rows are stride bytes apart and its pixels 4 bytes each, while the
        // surface's rows are packed at its width.
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(&s->pixels[size_t(y) * s->rect.width() + r.left],
                        pixels + size_t(y) * stride + r.left * 4, size_t(r.width()) * 4);
    }
    // The sum grows by the covered area of every call, so a repeated rect counts again.
    s->presentedArea += uint64_t(covered);
}

uint64_t HeadlessDisplay::presentedArea(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? s->presentedArea : 0;
}

void HeadlessDisplay::setCursor(CursorShape shape) {
    std::lock_guard<std::mutex> lock(mutex_);
    cursor_ = shape;
}

void HeadlessDisplay::setHints(SurfaceId id, const SurfaceHints& hints) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Surface* s = find(id)) s->hints = hints;
}

SurfaceHints HeadlessDisplay::hints(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    // An unknown id gives default-constructed hints.
    return s ? s->hints : SurfaceHints{};
}

CursorShape HeadlessDisplay::cursor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
}

std::string HeadlessDisplay::title(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? s->title : std::string();
}

int32_t HeadlessDisplay::visibleSurfaceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t n = 0;
    for (auto& s : surfaces_)
        n += s.shown ? 1 : 0;
    return n;
}

std::vector<uint32_t> HeadlessDisplay::compose() const {
    // Does not lock. All its callers hold mutex_ while it runs, and must, since it reads
    // surfaces_.
    std::vector<uint32_t> screen(size_t(width_) * size_t(height_), kDesktop);
    for (auto& s : surfaces_) {
        if (!s.shown) continue;
        // Shape rects are in surface coordinates. An empty shape means the whole surface.
        std::vector<Rect> parts = s.hints.shape;
        if (parts.empty()) parts.push_back(Rect{0, 0, s.rect.width(), s.rect.height()});
        for (Rect part : parts) {
            part.offset(s.rect.left, s.rect.top);
            // Each part is clipped to the surface and then to the screen, so parts off the surface
            // or off screen draw nothing.
            Rect r = intersect(intersect(part, s.rect), screenRect());
            for (int32_t y = r.top; y < r.bottom; ++y) {
                const uint32_t* src =
                    &s.pixels[size_t(y - s.rect.top) * s.rect.width() + (r.left - s.rect.left)];
                uint32_t* dst = &screen[size_t(y) * width_ + r.left];
                for (int32_t x = 0; x < r.width(); ++x)
                    dst[x] = src[x] | 0xFF000000u;
            }
        }
    }
    return screen;
}

bool HeadlessDisplay::grabPointer(SurfaceId id, CursorShape shape) {
    {
        // The lock is scoped and released before setCursor, which takes mutex_ itself. std::mutex
        // is not recursive, so locking it twice would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!find(id)) return false;
        pointerGrab_ = id;
    }
    setCursor(shape);
    return true;
}

void HeadlessDisplay::ungrabPointer(SurfaceId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the surface holding the grab can release it. Any other id leaves it in place.
    if (pointerGrab_ == id) pointerGrab_ = 0;
}

SurfaceId HeadlessDisplay::pointerGrab() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pointerGrab_;
}

bool HeadlessDisplay::windowRectAt(int32_t x, int32_t y, Rect* out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Walks from the top of the stack down, so the topmost shown surface containing the point
    // wins.
    for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it) {
        if (!it->shown || !it->rect.contains(x, y)) continue;
        if (out) *out = it->rect;
        return true;
    }
    return false;
}

bool HeadlessDisplay::readScreen(const Rect& r, std::vector<uint32_t>* out, int32_t* width, int32_t* height) const {
    // The rect must lie wholly on screen and be non-empty; a rect partly off screen is refused,
    // not clipped.
    if (!out || !width || !height || r.isEmpty() || intersect(r, screenRect()) != r) return false;
    *width = r.width();
    *height = r.height();
    std::vector<uint32_t> screen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        screen = compose();
    }
    out->resize(size_t(r.width()) * size_t(r.height()));
    for (int32_t y = 0; y < r.height(); ++y)
        for (int32_t x = 0; x < r.width(); ++x)
            (*out)[size_t(y) * r.width() + x] = screen[size_t(y + r.top) * width_ + r.left + x] & 0xFFFFFFu;
    return true;
}

ColorRef HeadlessDisplay::pixel(int32_t x, int32_t y) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every call composes the whole screen to read one pixel, under the lock.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    uint32_t v = compose()[size_t(y) * width_ + x];
    // The composed value keeps red in bits 16 to 23; rgb() repacks it as the header's ColorRef.
    return rgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

bool HeadlessDisplay::writePng(const std::string& path) const {
    return writePng(path, screenRect());
}

bool HeadlessDisplay::writePng(const std::string& path, const Rect& part) const {
    std::vector<uint32_t> screen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        screen = compose();
    }
    // Unlike readScreen, a part partly off screen is clipped to the screen, and only an empty
    // result fails.
    Rect r = intersect(part, screenRect());
    if (r.isEmpty()) return false;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width(), r.height());
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int32_t y = 0; y < r.height(); ++y)
        std::memcpy(data + size_t(y) * stride, &screen[size_t(y + r.top) * width_ + r.left],
                    size_t(r.width()) * 4);
    // Cairo must be told the data changed outside it before it writes the image.
    cairo_surface_mark_dirty(img);
    bool ok = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(img);
    return ok;
}

void HeadlessDisplay::injectMouseMove(int32_t x, int32_t y) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Button and wheel events read this stored position, so a move must come first for them to
        // land at a point.
        pointerX_ = x;
        pointerY_ = y;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.x = x;
    e.y = y;
    // deliver() runs after the lock is released, so the event is never handed on while mutex_ is
    // held.
    deliver(e);
}

void HeadlessDisplay::injectButton(int32_t button, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        e.x = pointerX_;
        e.y = pointerY_;
    }
    e.button = button;
    deliver(e);
}

void HeadlessDisplay::injectClick(int32_t x, int32_t y, int32_t button) {
    // A move, then a press, then a release, all at the same point.
    injectMouseMove(x, y);
    injectButton(button, true);
    injectButton(button, false);
}

void HeadlessDisplay::injectWheel(int32_t delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        e.x = pointerX_;
        e.y = pointerY_;
    }
    e.wheelDelta = delta;
    deliver(e);
}

void HeadlessDisplay::injectKey(uint32_t virtualKey, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.virtualKey = virtualKey;
    deliver(e);
}

void HeadlessDisplay::injectSurfaceEvent(InputEvent::Kind kind, SurfaceId id, const Rect& rect) {
    InputEvent e;
    e.kind = kind;
    e.surface = id;
    e.rect = rect;
    // The surface takes its new rect before the event goes out, so a handler reading it sees the
    // configured size. Other kinds leave the surface as it is.
    if (kind == InputEvent::Kind::Configured) placeSurface(id, rect);
    deliver(e);
}

void HeadlessDisplay::injectText(const std::u16string& text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = text;
    deliver(e);
}

} // namespace plat::display

namespace plat::display {

bool HeadlessDisplay::offerClipboardText(const std::u16string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    systemClipboard_ = text;
    systemClipboardFull_ = true;
    // Marking the text as offered makes readClipboardText refuse it. systemClipboard() still
    // returns it, as another program would see it.
    clipboardOffered_ = true;
    return true;
}

bool HeadlessDisplay::readClipboardText(std::u16string* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only another program's text is read through the display; the program's own copies
    // never leave it.
    if (!systemClipboardFull_ || clipboardOffered_) return false;
    if (text) *text = systemClipboard_;
    return true;
}

void HeadlessDisplay::setSystemClipboard(const std::u16string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        systemClipboard_ = text;
        systemClipboardFull_ = true;
        // Another program's text replaces any offered text, so readClipboardText returns it again.
        clipboardOffered_ = false;
    }
    // The sink is told after the lock is released, so the handler may call back into the clipboard
    // methods.
    if (IServiceSink* sink = serviceSink()) sink->onClipboardChanged();
}

bool HeadlessDisplay::systemClipboard(std::u16string* text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!systemClipboardFull_) return false;
    if (text) *text = systemClipboard_;
    return true;
}

bool HeadlessDisplay::systemClipboardIsOffered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboardOffered_;
}

uint32_t HeadlessDisplay::injectDragOver(const DropData& data, int32_t x, int32_t y) {
    // Copies the data once into shared form for the overload below.
    return injectDragOver(std::make_shared<const DropData>(data), x, y);
}

uint32_t HeadlessDisplay::injectDragOver(const SharedDropData& data, int32_t x, int32_t y) {
    IServiceSink* sink = serviceSink();
    // Without a sink or data the effect is 0, as a refusal.
    return sink && data ? sink->onDragOver(data, x, y) : 0;
}

void HeadlessDisplay::injectDragLeave() {
    if (IServiceSink* sink = serviceSink()) sink->onDragLeave();
}

bool HeadlessDisplay::injectDrop(const DropData& data, int32_t x, int32_t y) {
    return injectDrop(std::make_shared<const DropData>(data), x, y);
}

bool HeadlessDisplay::injectDrop(const SharedDropData& data, int32_t x, int32_t y) {
    IServiceSink* sink = serviceSink();
    if (!sink || !data) return false;
    // A drop is tried only where the program accepts a drag over the point. A zero effect ends the
    // drag with a leave, and onDrop is not called.
    if (sink->onDragOver(data, x, y) == 0) {
        sink->onDragLeave();
        return false;
    }
    return sink->onDrop(data, x, y);
}

bool HeadlessDisplay::injectFileDrop(int32_t x, int32_t y, const std::vector<std::u16string>& files) {
    DropData d;
    d.files = files;
    return injectDrop(d, x, y);
}

bool HeadlessDisplay::injectUrlDrop(int32_t x, int32_t y, const std::u16string& url) {
    DropData d;
    d.url = url;
    return injectDrop(d, x, y);
}

bool HeadlessDisplay::addTrayIcon(uint32_t key, const TrayIcon& icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Fails while the tray is switched off, and also for a key already shown, so a key is never
    // added twice.
    if (!trayAvailable_) return false;
    for (auto& t : trayIcons_)
        if (t.key == key) return false;
    trayIcons_.push_back(ShownTrayIcon{key, icon});
    return true;
}

bool HeadlessDisplay::modifyTrayIcon(uint32_t key, const TrayIcon& icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Needs no availability check: switching the tray off clears every icon, so no key is found.
    for (auto& t : trayIcons_)
        if (t.key == key) {
            t.icon = icon;
            return true;
        }
    return false;
}

bool HeadlessDisplay::deleteTrayIcon(uint32_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(trayIcons_.begin(), trayIcons_.end(), [key](auto& t) { return t.key == key; });
    if (it == trayIcons_.end()) return false;
    trayIcons_.erase(it);
    return true;
}

void HeadlessDisplay::setTrayAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    trayAvailable_ = available;
    // A tray that goes away takes its icons with it.
    if (!available) trayIcons_.clear();
}

std::vector<HeadlessDisplay::ShownTrayIcon> HeadlessDisplay::trayIcons() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return trayIcons_;
}

bool HeadlessDisplay::injectTrayInput(uint32_t key, uint32_t mouseMessage) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The key is checked under the lock, but the sink is called after it is released. The icon
        // may therefore be deleted before the sink runs.
        if (std::none_of(trayIcons_.begin(), trayIcons_.end(), [key](auto& t) { return t.key == key; }))
            return false;
    }
    if (IServiceSink* sink = serviceSink()) sink->onTrayInput(key, mouseMessage);
    return true;
}

} // namespace plat::display
