#include "gui/win/UIThread.h"

#include "gui/win/Window.h"

namespace s::gui::win {

UIThread::~UIThread() {
    // The overrides below are gone once the base destructor runs: stop here.
    if (isRunning()) {
        // A thread that does not end in time keeps running; nothing here can stop it.
        (void)stop(5000);
    }
}

bool UIThread::initInstance() {
    Window* window = window_.load();
    bool created = window && window->createOnThread();
    ready_.open(created);
    return created;
}

bool UIThread::preTranslateMessage(plat::window::Msg& msg) {
    Window* window = window_.load();
    return window && window->takeShortcut(msg);
}

int32_t UIThread::exitInstance() {
    if (Window* window = window_.load()) window->destroyOnThread();
    return InterfaceThread::exitInstance();
}

} // namespace s::gui::win
