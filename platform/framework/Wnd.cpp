/*
 * Binds a wrapper object to a window: its pointer goes into the window's user data, and procThunk
 * replaces the window procedure and routes each message to the virtual windowProc. createEx
 * attaches through a creation hook, so the binding happens inside window creation. detach reverses
 * only those changes that still point at this wrapper.
 */
#include "platform/framework/Wnd.h"

#include "platform/thread/Thread.h"

namespace plat::framework {

Wnd::~Wnd() {
    if (!hwnd_) return;
    if (window::getWindowThreadId(hwnd_) == thread::currentThreadId()) {
        // The destruction messages must not reach this half-destroyed object.
        window::Hwnd h = detach();
        window::destroyWindow(h);
    } else {
        detach();
    }
}

bool Wnd::createEx(uint32_t exStyle, const char16_t* className, const char16_t* text, uint32_t style,
                   const Rect& rect, window::Hwnd parent, intptr_t id, void* params) {
    if (hwnd_) return false;
    // The hook attaches the wrapper from inside createWindowEx; createEx then compares hwnd_ with
    // the returned handle to learn whether the attach worked.
    window::setCreateHook(&Wnd::creationHook, this);
    window::Hwnd h = window::createWindowEx(exStyle, className, text, style, rect.left, rect.top,
                                            rect.width(), rect.height(), parent, id, params);
    window::setCreateHook(nullptr, nullptr); // unused when the class was unknown
    return h != nullptr && hwnd_ == h;
}

void Wnd::creationHook(window::Hwnd hwnd, void* self) {
    (void)static_cast<Wnd*>(self)->attach(hwnd); // createEx checks that it took
}

bool Wnd::attach(window::Hwnd hwnd) {
    // Non-null user data means another wrapper or other data is already stored, so attach refuses
    // rather than overwrite it.
    if (hwnd_ || !window::isWindow(hwnd) || fromHandle(hwnd)) return false;
    hwnd_ = hwnd;
    window::setWindowLong(hwnd, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    superProc_ = window::setWindowProc(hwnd, &Wnd::procThunk);
    return true;
}

window::Hwnd Wnd::detach() {
    window::Hwnd h = hwnd_;
    if (!h) return nullptr;
    // If a later procedure has replaced procThunk, restoring superProc_ would cut that procedure
    // out, so the old procedure comes back only while procThunk is still installed.
    if (window::getWindowProc(h) == &Wnd::procThunk && superProc_) window::setWindowProc(h, superProc_);
    if (fromHandle(h) == this) window::setWindowLong(h, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    superProc_ = nullptr;
    return h;
}

bool Wnd::destroyWindow() {
    return hwnd_ && window::destroyWindow(hwnd_);
}

Wnd* Wnd::fromHandle(window::Hwnd hwnd) {
    return reinterpret_cast<Wnd*>(window::getWindowLong(hwnd, GWLP_USERDATA));
}

LResult Wnd::windowProc(uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (handleMessage(result, message, wParam, lParam)) return result;
    result = defaultProc(message, wParam, lParam);
    afterMessage(result, message, wParam, lParam);
    return result;
}

bool Wnd::handleMessage(LResult&, uint32_t, WParam, LParam) {
    return false;
}

void Wnd::afterMessage(LResult&, uint32_t, WParam, LParam) {}

LResult Wnd::defaultProc(uint32_t message, WParam wParam, LParam lParam) {
    // If the previous procedure is procThunk itself, calling it would recurse, so default
    // processing falls back to defWindowProc.
    if (superProc_ && superProc_ != &Wnd::procThunk)
        return window::callWindowProc(superProc_, hwnd_, message, wParam, lParam);
    return window::defWindowProc(hwnd_, message, wParam, lParam);
}

LResult Wnd::procThunk(window::Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    Wnd* self = fromHandle(hwnd);
    if (!self || self->hwnd_ != hwnd) return window::defWindowProc(hwnd, message, wParam, lParam);
    LResult r = self->windowProc(message, wParam, lParam);
    // windowProc may have detached already; the check prevents a second detach and a second
    // postNcDestroy.
    if (message == WM_NCDESTROY && self->hwnd_ == hwnd) {
        self->detach();
        self->postNcDestroy();
    }
    return r;
}

} // namespace plat::framework
