#include "platform/display/Display.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/Scale.h"
#include "platform/display/X11Display.h"

namespace plat::display {

namespace {

std::mutex& choiceMutex() {
    static std::mutex m;
    return m;
}

// The display lives as long as the process: windows of other threads may still
// present while static destructors run.
Display*& chosen() {
    static Display* d = nullptr;
    return d;
}

bool chosenYet = false;

} // namespace

void Display::deliver(const InputEvent& event) {
    IInputSink* sink = sink_.load();
    if (!sink) return;
    double s = scale();
    if (s == 1) {
        sink->onInput(event);
        return;
    }
    InputEvent e = event;
    e.x = pointFromScreen(e.x, s);
    e.y = pointFromScreen(e.y, s);
    // What must be shown again: every toolkit pixel it touches; where the window manager put
    // a surface: the nearest toolkit pixels.
    if (e.kind == InputEvent::Kind::Expose) e.rect = coverFromScreen(e.rect, s);
    else e.rect = placeFromScreen(e.rect, s);
    sink->onInput(e);
}

Display* current() {
    std::lock_guard<std::mutex> lock(choiceMutex());
    if (!chosenYet) {
        chosenYet = true;
        const char* want = std::getenv("KINOPTIC_DISPLAY");
        const char* x = std::getenv("DISPLAY");
        if (want && std::strcmp(want, "headless") == 0)
            chosen() = new HeadlessDisplay(1280, 1024);
        else if ((want && std::strcmp(want, "x11") == 0) || (!want && x && *x))
            chosen() = X11Display::open();
        // Without one there is no display: the caller says so and stops.
    }
    return chosen();
}

bool finish(uint32_t waitMs) {
    Display* d = nullptr;
    {
        std::lock_guard<std::mutex> lock(choiceMutex());
        d = chosen();
    }
    return !d || d->finish(waitMs);
}

bool lost() {
    Display* d = nullptr;
    {
        std::lock_guard<std::mutex> lock(choiceMutex());
        d = chosen();
    }
    return d && d->lost();
}

HeadlessDisplay* useHeadless(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(choiceMutex());
    if (chosenYet && chosen()) {
        if (auto* h = dynamic_cast<HeadlessDisplay*>(chosen())) return h;
        // A display that shows nothing yet gives way; it stays allocated, as displays do.
        auto* x = dynamic_cast<X11Display*>(chosen());
        if (!x || x->surfaceCount() > 0) return nullptr;
    }
    chosenYet = true;
    auto* d = new HeadlessDisplay(width, height);
    chosen() = d;
    return d;
}

} // namespace plat::display
