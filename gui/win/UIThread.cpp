#include "gui/win/UIThread.h"

#include "gui/win/Window.h"
#include "platform/thread/Thread.h"

namespace s::gui::win {

UIThread::~UIThread() {
    // The overrides below are gone once the base destructor runs: stop here.
    if (isRunning()) stop(5000);
}

bool UIThread::initInstance() {
    started_ = true;
    // The window hands itself over right after seeing the thread run; a window that never
    // does (it gave up) lets the thread end through the quit message it posts.
    Window* window = nullptr;
    while (!(window = window_.load())) {
        plat::window::Msg m;
        if (plat::window::peekMessage(&m, nullptr, plat::WM_QUIT, plat::WM_QUIT, plat::PM_NOREMOVE)) {
            failed_ = true;
            ready_ = true;
            return false;
        }
        plat::thread::sleepMs(1);
    }
    if (!window->createOnThread()) {
        failed_ = true;
        ready_ = true;
        return false;
    }
    ready_ = true;
    return true;
}

int32_t UIThread::exitInstance() {
    if (Window* window = window_.load()) window->destroyOnThread();
    ready_ = false;
    return exitCode_;
}

} // namespace s::gui::win
