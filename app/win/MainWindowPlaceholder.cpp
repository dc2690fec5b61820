#include "app/win/MainWindowPlaceholder.h"

#include "app/win/AppWindow.h"
#include "app/win/Startup.h"
#include "platform/gdi/Gdi.h"

#include <cstdlib>

namespace s::app::win {

namespace {

constexpr const char16_t* kClass = u"KinopticMainWindow";

// Benchmarks ask the program to end once the window has been painted completely.
bool quitAfterPaint() {
    const char* v = std::getenv("KINOPTIC_QUIT_AFTER_PAINT");
    return v && *v == '1';
}

plat::LResult proc(plat::window::Hwnd hwnd, uint32_t message, plat::WParam w, plat::LParam l) {
    namespace pw = plat::window;
    switch (message) {
    case Startup::kActivateMessage:
        if (pw::isIconic(hwnd) || !pw::isWindowVisible(hwnd)) pw::showWindow(hwnd, plat::SW_RESTORE);
        pw::setForegroundWindow(hwnd);
        return 0;
    case plat::WM_PAINT: {
        pw::PaintStruct ps;
        pw::beginPaint(hwnd, &ps);
        pw::endPaint(hwnd, &ps);
        if (quitAfterPaint()) pw::postMessage(hwnd, plat::WM_CLOSE, 0, 0);
        return 0;
    }
    case plat::WM_DESTROY:
        pw::postQuitMessage(0);
        return 0;
    default:
        return pw::defWindowProc(hwnd, message, w, l);
    }
}

} // namespace

int MainWindowPlaceholder::run(const std::u16string& caption, const AppWindow& settings,
                               std::atomic<plat::window::Hwnd>& window) {
    namespace pw = plat::window;
    pw::WindowClass c;
    c.name = kClass;
    c.proc = &proc;
    c.hasBackground = true;
    c.background = plat::gdi::getSysColor(plat::gdi::COLOR_BTNFACE);
    c.cursor = pw::loadCursor(plat::IDC_ARROW);
    pw::registerClass(c);

    int32_t width = settings.isStoredWidthUsable() ? settings.getWidth() : settings.defaultWidth();
    int32_t height = settings.isStoredHeightUsable() ? settings.getHeight() : settings.defaultHeight();
    int32_t x = settings.hasStoredBounds() ? settings.getX() : plat::CW_USEDEFAULT;
    int32_t y = settings.hasStoredBounds() ? settings.getY() : plat::CW_USEDEFAULT;
    pw::Hwnd hwnd = pw::createWindowEx(0, kClass, caption.c_str(), plat::WS_OVERLAPPEDWINDOW, x, y, width,
                                       height, nullptr, 0, nullptr);
    if (!hwnd) return 1;
    window.store(hwnd);
    pw::showWindow(hwnd, settings.getMaximized() ? plat::SW_SHOWMAXIMIZED : plat::SW_SHOWNORMAL);
    pw::Msg msg;
    while (pw::getMessage(&msg, nullptr, 0, 0)) {
        pw::translateMessage(&msg);
        pw::dispatchMessage(&msg);
    }
    window.store(nullptr);
    return 0;
}

} // namespace s::app::win
