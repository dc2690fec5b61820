// A program that shows a window from a thread of its own, lets the thread end (its
// connection to the X server then closes on the connection's reader thread) and returns
// from main at once. As the process ends it prints whether any such close was still
// running: the X11 test runs it many times and expects "closed" every time. With
// --finish-first it finishes the display (as the window program does before it returns)
// after the first window and shows one more.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/display/Display.h"
#include "platform/display/X11Display.h"

namespace {

plat::display::X11Display* x11 = nullptr;

// Registered before the display exists, so it runs after every exit handler the display
// registers.
void report() {
    std::printf("%s\n", x11 && x11->closingCount() == 0 ? "closed" : "still closing");
    std::fflush(stdout);
}

bool showOnThread() {
    bool shown = false;
    std::thread window([&] {
        plat::display::SurfaceId id = x11->createSurface(plat::Rect{10, 10, 110, 110});
        if (!id) return;
        x11->showSurface(id, true);
        x11->destroySurface(id);
        shown = true;
    });
    window.join();
    std::printf("%s\n", shown ? "shown" : "not shown");
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    std::atexit(&report);
    x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
    if (!x11) return 1;
    if (!showOnThread()) return 2;
    if (argc > 1 && std::strcmp(argv[1], "--finish-first") == 0) {
        if (!plat::display::finish()) return 3;
        std::printf("finished\n");
        if (!showOnThread()) return 2;
    }
    std::fflush(stdout);
    return 0;
}
