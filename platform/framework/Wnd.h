#pragma once
// The window wrapper the toolkit's window classes derive from.
//
// A wrapper is attached to one window: it replaces the window's procedure with its own
// and keeps the previous one (the class procedure) for default processing. Every message
// goes to the virtual windowProc, which first asks handleMessage; when that declines,
// default processing runs and afterMessage sees its result. The wrapper is found from
// the handle through the window's user data. After WM_NCDESTROY the wrapper is detached
// and postNcDestroy runs.
#include <cstdint>

#include "platform/window/Window.h"

namespace plat::framework {

class Wnd {
  public:
    Wnd() = default;
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;
    // Destroys a window still attached (when this thread owns it), otherwise detaches.
    virtual ~Wnd();

    window::Hwnd handle() const { return hwnd_; }

    // Creates a window of a registered class with this wrapper attached before
    // WM_NCCREATE, so the wrapper sees every message of the window. `rect` is in the
    // parent's client coordinates (screen coordinates for a top-level window).
    [[nodiscard]] bool createEx(uint32_t exStyle, const char16_t* className, const char16_t* text,
                                uint32_t style, const Rect& rect, window::Hwnd parent, intptr_t id,
                                void* params = nullptr);
    [[nodiscard]] bool create(const char16_t* className, const char16_t* text, uint32_t style,
                              const Rect& rect, window::Hwnd parent, intptr_t id) {
        return createEx(0, className, text, style, rect, parent, id);
    }
    // Attaches to an existing window (false if this wrapper or the window has one).
    [[nodiscard]] bool attach(window::Hwnd hwnd);
    // Gives the window back its previous procedure and forgets it; returns the handle.
    window::Hwnd detach();
    bool destroyWindow();

    // The wrapper attached to a window, or null.
    static Wnd* fromHandle(window::Hwnd hwnd);
    // The window of `object` when it is a wrapper too (a component of the toolkit), or null.
    template <class T> static window::Hwnd handleOf(const T* object) {
        auto* wnd = dynamic_cast<const Wnd*>(object);
        return wnd ? wnd->handle() : nullptr;
    }

    // The procedure of every message of the attached window.
    virtual LResult windowProc(uint32_t message, WParam wParam, LParam lParam);
    // Answers a message before default processing: true means handled with `result`.
    virtual bool handleMessage(LResult& result, uint32_t message, WParam wParam, LParam lParam);
    // Sees every message that default processing handled, with its result.
    virtual void afterMessage(LResult& result, uint32_t message, WParam wParam, LParam lParam);
    // The previous procedure of the window, or the platform's default processing.
    LResult defaultProc(uint32_t message, WParam wParam, LParam lParam);
    // Runs after the window is gone and the wrapper detached.
    virtual void postNcDestroy() {}

    LResult sendMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0) {
        return window::sendMessage(hwnd_, message, wParam, lParam);
    }
    [[nodiscard]] bool postMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0) {
        return window::postMessage(hwnd_, message, wParam, lParam);
    }

  private:
    static LResult procThunk(window::Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
    static void creationHook(window::Hwnd hwnd, void* self);

    window::Hwnd hwnd_ = nullptr;
    window::WndProc superProc_ = nullptr;
};

} // namespace plat::framework
