#pragma once
// The frame of a top-level window: the window manager's frame or a skinned one of its own
// (drawn by the skin's window drawer, shaped by its region, resized by the edges the hit test
// answers), its parts (boxes, system menu, caption, tool-window and application-window kinds)
// and the rules of a resize by the user (the work area's height at most, the window's minimum
// at least). The window holds one and offers it every message; everything runs on the
// window's thread.
#include <cstdint>

#include "platform/window/Window.h"

namespace s::gui::drawer {
class IWindow;
}

namespace s::gui::win {

class WindowFrame {
  public:
    // What the frame needs of its window.
    class Host {
      public:
        virtual ~Host() = default;
        virtual plat::window::Hwnd frameWindow() const = 0;
        // The platform's own answer to the hit test.
        virtual plat::LResult frameDefaultHitTest(plat::WParam wParam, plat::LParam lParam) = 0;
        // Dragging by any part of the surface moves the window.
        virtual bool frameEasyDrag() const = 0;
        // Shown and not minimised.
        virtual bool frameShown() const = 0;
        virtual bool frameMaximized() const = 0;
        virtual int32_t frameWidth() const = 0;
        virtual int32_t frameHeight() const = 0;
        virtual int32_t frameMinimumWidth() const = 0;
        virtual int32_t frameMinimumHeight() const = 0;
        // The height of the work area the window is on.
        virtual int32_t frameWorkAreaHeight() const = 0;
        // kSizing: listeners may change sizingRect().
        virtual void frameRaiseSizing() = 0;
    };

    explicit WindowFrame(Host& host) : host_(host) {}

    void reset() { state_ = State{}; }

    void setResizable(bool on);
    bool isResizable() const { return state_.resizable; }
    void setMaximizeBox(bool on);
    void setMinimizeBox(bool on);
    void setSystemMenu(bool on);
    void setCaption(bool on);
    void setToolWindow(bool on);
    void setClientEdge(bool on);
    void setAppWindowStyle(bool on);
    bool isAppWindowStyle() const { return state_.appWindowStyle; }
    // True: the window manager's frame; false: none (the window draws its own).
    void setNative(bool on);

    // The skin's window drawer that draws the frame, null for the window manager's frame.
    // setDrawer only keeps it; applyDrawer() then gives the window its frame and shape.
    void setDrawer(drawer::IWindow* drawer) { state_.drawer = drawer; }
    drawer::IWindow* getDrawer() const { return state_.drawer; }
    void applyDrawer();
    // The drawer's region for the window's current size (none with the native frame).
    void applyShape();

    // Whether a resize by the user keeps the window's minimum width and height.
    void setKeepMinSize(bool width, bool height) {
        state_.keepMinWidth = width;
        state_.keepMinHeight = height;
    }
    // The sizing rectangle and edge (the window's numbering, 1 left … 8 bottom-right), valid
    // while kSizing is raised.
    plat::Rect& sizingRect() { return state_.sizingRect; }
    int32_t sizingEdge() const { return state_.sizingEdge; }

    // Answer of the hit test at (x, y) relative to the window's top-left corner of a w × h
    // window: an edge or corner code in the 5-pixel bands (30-pixel corner zones), otherwise
    // HTCLIENT.
    static int32_t hitCode(int32_t x, int32_t y, int32_t w, int32_t h);

    // WM_NCHITTEST (with a skinned frame or easy drag) and WM_SIZING; false for the others.
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);

  private:
    struct State {
        bool resizable = true, maximizeBox = true, minimizeBox = true;
        bool appWindowStyle = true;
        drawer::IWindow* drawer = nullptr;
        bool keepMinWidth = true, keepMinHeight = true;
        int32_t sizingEdge = 0;
        plat::Rect sizingRect{};
    };

    void setStyleBits(uint32_t add, uint32_t remove, bool ex);
    // Adds `bit` to the style (the extended style with `ex`) when `on`, else removes it.
    void setStyleBit(uint32_t bit, bool on, bool ex);
    plat::LResult hitTest(plat::WParam wParam, plat::LParam lParam);
    void sizingRules(plat::WParam edge, plat::Rect* rect);

    Host& host_;
    State state_;
};

} // namespace s::gui::win
