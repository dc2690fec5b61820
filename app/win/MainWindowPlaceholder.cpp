#include "app/win/MainWindowPlaceholder.h"

#include "app/win/AppWindow.h"
#include "core/thread/Pool.h"
#include "gui/win/Window.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"

#include <cstdlib>

namespace s::app::win {

namespace {

// Benchmarks ask the program to end once the window has been painted completely.
bool quitAfterPaint() {
    const char* v = std::getenv("KINOPTIC_QUIT_AFTER_PAINT");
    return v && *v == '1';
}

// Waits (10 s at most) until the window's thread has nothing left to paint.
void waitForFirstPaint(plat::window::Hwnd hwnd) {
    uint64_t end = plat::thread::tickMs64() + 10000;
    plat::Rect dirty;
    do {
        plat::window::sendMessage(hwnd, plat::WM_NULL, 0, 0);
        if (!plat::window::getUpdateRect(hwnd, &dirty, false)) return;
        plat::thread::sleepMs(1);
    } while (plat::thread::tickMs64() < end);
}

} // namespace

int MainWindowPlaceholder::run(AppWindow& settings, std::atomic<gui::win::Window*>& window,
                               const std::function<void()>& closed) {
    gui::win::Window* main = thread::take<gui::win::Window>();
    if (!main || !main->handle()) {
        if (main) main->release();
        return 1;
    }
    main->attachSettings(&settings, true);
    main->show(true, true);
    if (settings.getMaximized()) main->maximize();
    window.store(main);
    if (quitAfterPaint()) {
        waitForFirstPaint(main->handle());
        main->close();
    }
    main->waitUntilClosed(0);
    window.store(nullptr);
    if (closed) closed();
    main->release();
    return 0;
}

} // namespace s::app::win
