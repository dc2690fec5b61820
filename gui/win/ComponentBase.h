#pragma once
// The state and behaviour every toolkit component shares, over any of the component
// interfaces: position and size with their deferral during layout passes, the size rules,
// visibility, background, parent and the native window of the toolkit's window class.
//
// Native window operations are only made when a native window exists; without one the
// component still records everything, so layouts run the same with or without windows.
#include <algorithm>
#include <cstdint>

#include "core/base/Shared.h"
#include "gui/IComponent.h"
#include "gui/win/Toolkit.h"
#include "image/win/BufferedImage.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::win {

// The native window of a component, or null.
inline plat::window::Hwnd nativeOf(const IComponent* c) {
    return plat::framework::Wnd::handleOf(c);
}

template <class Interface> class ComponentBase : public Interface, public plat::framework::Wnd {
  public:
    ComponentBase() { resetComponent(); }
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    void handleEvent(base::IObject*, int32_t) override {}

    int32_t getX() const override { return x_; }
    void setX(int32_t x) override { this->setLocation(x, y_); }
    int32_t getY() const override { return y_; }
    void setY(int32_t y) override { this->setLocation(x_, y); }
    int32_t getScreenX() const override { return screenOrigin().x; }
    int32_t getScreenY() const override { return screenOrigin().y; }
    bool containsScreenPoint(int32_t x, int32_t y) const override {
        if (!this->isShown()) return false;
        plat::Point o = screenOrigin();
        return x >= o.x && x <= o.x + width_ && y >= o.y && y <= o.y + height_;
    }
    int32_t getWidth() const override { return width_; }
    void setWidth(int32_t w) override { this->setSize(w, height_); }
    int32_t getHeight() const override { return height_; }
    void setHeight(int32_t h) override { this->setSize(width_, h); }
    int32_t getInnerWidth() const override { return width_; }
    void setInnerWidth(int32_t w) override { this->setWidth(w); }
    int32_t getInnerHeight() const override { return height_; }
    void setInnerHeight(int32_t h) override { this->setHeight(h); }

    void setLocation(int32_t x, int32_t y) override {
        x_ = x;
        y_ = y;
        if (deferred_) {
            pending_ = true;
            return;
        }
        placeNative(true, false);
    }
    void setSize(int32_t w, int32_t h) override {
        width_ = w;
        height_ = h;
        if (deferred_) {
            pending_ = true;
            return;
        }
        placeNative(false, true);
    }
    void setBounds(int32_t x, int32_t y, int32_t w, int32_t h) override {
        x_ = x;
        y_ = y;
        width_ = w;
        height_ = h;
        if (deferred_) {
            pending_ = true;
            return;
        }
        placeNative(true, true);
    }
    void setOrigin(int32_t ox, int32_t oy) override {
        originX_ = ox;
        originY_ = oy;
        if (deferred_) {
            pending_ = true;
            return;
        }
        placeNative(true, false);
    }
    void moveOrigin(int32_t dx, int32_t dy) override { setOrigin(originX_ + dx, originY_ + dy); }

    // Size rules of a control: a fixed size wins, then a percentage of the parent's inner
    // size, then the content's own sizes.
    int32_t getMinimumWidth() const override { return fixedWidth_ >= 0 ? fixedWidth_ : minWidth_; }
    int32_t getMinimumHeight() const override { return fixedHeight_ >= 0 ? fixedHeight_ : minHeight_; }
    int32_t getMinimumInnerWidth() const override { return this->getMinimumWidth(); }
    int32_t getMinimumInnerHeight() const override { return this->getMinimumHeight(); }
    int32_t getPreferredWidth() const override {
        if (fixedWidth_ >= 0) return fixedWidth_;
        if (percentWidth_ >= 0 && parent_) return parent_->getInnerWidth() * percentWidth_ / 100;
        return std::max(minWidth_, prefWidth_);
    }
    int32_t getPreferredHeight() const override {
        if (fixedHeight_ >= 0) return fixedHeight_;
        if (percentHeight_ >= 0 && parent_) return parent_->getInnerHeight() * percentHeight_ / 100;
        return std::max(minHeight_, prefHeight_);
    }
    int32_t getPreferredInnerWidth() const override { return this->getPreferredWidth(); }
    int32_t getPreferredInnerHeight() const override { return this->getPreferredHeight(); }

    bool isShown() const override { return visible_ && this->handle(); }
    void setVisible(bool show, bool) override {
        plat::window::Hwnd h = this->handle();
        if (show) {
            if (visible_ && (!h || nativeVisible())) return;
            if (h) plat::window::showWindow(h, plat::SW_SHOWNA);
            visible_ = true;
            if (h && parent_) parent_->relayout();
        } else {
            if (!visible_) return;
            if (h) plat::window::showWindow(h, plat::SW_HIDE);
            visible_ = false;
            if (this->handle()) this->setLocation(-10000, 10000);
        }
    }
    bool isEnabled() const override {
        plat::window::Hwnd h = this->handle();
        return h ? plat::window::isWindowEnabled(h) : enabled_;
    }
    void setEnabled(bool enable) override {
        enabled_ = enable;
        if (plat::window::Hwnd h = this->handle()) plat::window::enableWindow(h, enable);
    }
    bool isEditable() const override { return false; }
    void setEditable(bool) override {}

    void centerInParent() override { this->setLocation(centred(true), centred(false)); }
    void centerHorizontally() override { this->setX(centred(true)); }
    void centerVertically() override { this->setY(centred(false)); }

    uint32_t getBackgroundColor() const override { return backgroundColor_; }
    bool isTransparent() const override { return transparent_; }
    void setTransparent(bool repaint) override {
        transparent_ = true;
        repaintIf(repaint);
    }
    void setBackgroundWhite(bool repaint) override { this->setBackgroundColor(255, 255, 255, repaint); }
    void setBackgroundDefault(bool repaint) override {
        transparent_ = false;
        backgroundColor_ = plat::gdi::getSysColor(plat::gdi::COLOR_BTNFACE);
        repaintIf(repaint);
    }
    void setBackgroundBlack(bool repaint) override { this->setBackgroundColor(0, 0, 0, repaint); }
    void setBackgroundPale(bool repaint) override {
        uint32_t c = plat::gdi::getSysColor(plat::gdi::COLOR_INACTIVECAPTIONTEXT);
        this->setBackgroundColor(uint8_t(128 + plat::redOf(c) / 2), uint8_t(128 + plat::greenOf(c) / 2),
                                 uint8_t(128 + plat::blueOf(c) / 2), repaint);
    }
    void setBackgroundColor(uint8_t r, uint8_t g, uint8_t b, bool repaint) override {
        transparent_ = false;
        backgroundColor_ = plat::rgb(r, g, b);
        repaintIf(repaint);
    }

    IWindow* getWindow() const override { return window_; }
    IComponent* getParent() const override { return parent_; }

    // A control's native window: the toolkit's class, a child of the parent's native window.
    [[nodiscard]] bool setParent(IComponent* parent) override {
        if (!parent) {
            detachNative();
            return true;
        }
        parent_ = parent;
        window_ = parent->getWindow();
        if (!createNative(parent)) return false;
        if (parent_) parent_->relayout();
        if (visible_) this->setVisible(true, true);
        return true;
    }
    void add(IComponent*) override {}
    void remove(IComponent*, bool) override {}
    void removeAll(bool) override {}
    bool isContainer() const override { return false; }
    void repaintRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        plat::window::Hwnd hw = this->handle();
        if (!this->isShown() || !hw) return;
        plat::Rect r{x, y, x + w, y + h};
        plat::window::redrawWindow(hw, &r, nullptr, repaintFlags());
    }
    void repaint() override {
        plat::window::Hwnd hw = this->handle();
        if (!this->isShown() || !hw) return;
        plat::window::redrawWindow(hw, nullptr, nullptr, repaintFlags());
    }
    void setSizeClamped(int32_t w, int32_t h) override {
        int32_t cw = std::max(this->getMinimumWidth(), std::min(w, this->getPreferredWidth()));
        int32_t ch = std::max(this->getMinimumHeight(), std::min(h, this->getPreferredHeight()));
        this->setSize(cw, ch);
    }
    void relayout() override {}
    int32_t getChildCount() const override { return 0; }
    IComponent* getChild(int32_t) const override { return nullptr; }
    col::_array::ArrayP* getChildren() const override { return nullptr; }
    image::win::BufferedImage* getBackgroundImage(int32_t* offsetX, int32_t* offsetY) override {
        if (offsetX) *offsetX = 0;
        if (offsetY) *offsetY = 0;
        return backgroundImage_;
    }
    bool isDeferred() const override { return deferred_; }
    void beginDefer() override { deferred_ = true; }
    void endDefer() override {
        deferred_ = false;
        if (pending_) {
            this->setBounds(x_, y_, width_, height_);
            pending_ = false;
        }
    }

    // The content's own sizes (set by the class, for example from a text's extent).
    void setContentSizes(int32_t minW, int32_t minH, int32_t prefW, int32_t prefH) {
        minWidth_ = minW;
        minHeight_ = minH;
        prefWidth_ = prefW;
        prefHeight_ = prefH;
    }
    void setPercentSize(int32_t w, int32_t h) {
        percentWidth_ = w;
        percentHeight_ = h;
    }
    void setFixedSize(int32_t w, int32_t h) {
        fixedWidth_ = w;
        fixedHeight_ = h;
    }
    int32_t getOriginX() const { return originX_; }
    int32_t getOriginY() const { return originY_; }
    bool isPending() const { return pending_; }
    bool isVisibleFlag() const { return visible_; }

    // Messages every component handles.
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        switch (message) {
        case plat::WM_PAINT:
            paintControl();
            result = 0;
            return true;
        case plat::WM_ERASEBKGND:
            result = 1;
            return true;
        case TKM_DESTROY:
            this->destroyWindow();
            result = 0;
            return true;
        case TKM_ATTACH_CHILD:
            if (lParam) reinterpret_cast<IComponent*>(lParam)->setParent(this);
            result = 0;
            return true;
        default:
            (void)wParam;
            return false;
        }
    }

  protected:
    // Back to the state right after construction (the native window goes first).
    void resetComponent() {
        if (this->handle()) detachNative();
        window_ = nullptr;
        parent_ = nullptr;
        visible_ = true;
        enabled_ = true;
        if (backgroundImage_) backgroundImage_->release();
        backgroundImage_ = nullptr;
        deferred_ = pending_ = false;
        x_ = y_ = originX_ = originY_ = width_ = height_ = 0;
        minWidth_ = minHeight_ = prefWidth_ = prefHeight_ = 0;
        percentWidth_ = percentHeight_ = fixedWidth_ = fixedHeight_ = -1;
        backgroundColor_ = plat::gdi::getSysColor(plat::gdi::COLOR_BTNFACE);
        transparent_ = false;
    }

    // Creates the native window under the parent's; reports a failure to the user.
    bool createNative(IComponent* parent) {
        plat::window::Hwnd parentHandle = nativeOf(parent);
        if (!this->handle() && parentHandle && Toolkit::ensureWindowClass())
            (void)this->createEx(0, kWindowClassName, u"", plat::WS_CHILD | plat::WS_CLIPSIBLINGS,
                                 plat::Rect{}, parentHandle, 0);
        if (!this->handle()) { // covers a createEx that failed
            Toolkit::reportFailure(parentHandle, u"Window Creation Failed!");
            return false;
        }
        placeNative(true, true);
        return true;
    }
    void detachNative() {
        if (plat::window::Hwnd h = this->handle()) {
            plat::window::sendMessage(h, TKM_DESTROY, 0, 0);
            if (this->handle()) this->detach();
        }
        parent_ = nullptr;
        window_ = nullptr;
    }
    // Moves and sizes the native window from the recorded bounds.
    void placeNative(bool move, bool size) {
        plat::window::Hwnd h = this->handle();
        if (!h) return;
        const int32_t left = originX_ + x_, top = originY_ + y_;
        const int32_t width = std::max<int32_t>(width_, 0), height = std::max<int32_t>(height_, 0);
        // A layout passes over every control, and most keep their place: one that already
        // stands there is left alone. Its window belongs to the window's thread, so each
        // placement from the building thread is a round trip to it.
        if (alreadyPlaced(h, move, size, left, top, width, height)) return;
        uint32_t flags = plat::SWP_NOZORDER | plat::SWP_NOACTIVATE;
        if (!move) flags |= plat::SWP_NOMOVE;
        if (!size) flags |= plat::SWP_NOSIZE;
        plat::window::setWindowPos(h, nullptr, left, top, width, height, flags);
    }
    static bool alreadyPlaced(plat::window::Hwnd h, bool move, bool size, int32_t left, int32_t top,
                              int32_t width, int32_t height) {
        // Only a child is left alone: a top-level window hears of every placement, and its
        // place is counted on the screen, not in its owner.
        if (!(plat::window::getWindowLong(h, plat::GWL_STYLE) & plat::WS_CHILD)) return false;
        plat::Rect now;
        if (!plat::window::getWindowRect(h, &now)) return false;
        if (size && (now.width() != width || now.height() != height)) return false;
        if (!move) return true;
        plat::window::Hwnd parent = plat::window::getParent(h);
        plat::Point origin{0, 0};
        if (!parent || !plat::window::clientToScreen(parent, &origin)) return false;
        return now.left - origin.x == left && now.top - origin.y == top;
    }
    bool nativeVisible() const {
        return (plat::window::getWindowLong(this->handle(), plat::GWL_STYLE) & plat::WS_VISIBLE) != 0;
    }
    // A component's native window does not clip its children: what it paints covers theirs,
    // so a container that repaints has its children paint again after it (a group box that
    // draws a new title would otherwise leave its rows painted over until the next resize).
    uint32_t repaintFlags() const {
        uint32_t flags = plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_UPDATENOW;
        if (this->isContainer()) flags |= plat::RDW_ALLCHILDREN;
        return flags;
    }
    void repaintIf(bool repaint) {
        if (repaint && this->isShown()) this->repaint();
    }
    int32_t centred(bool horizontal) const {
        if (!parent_) return 0;
        int32_t inner = horizontal ? parent_->getInnerWidth() : parent_->getInnerHeight();
        int32_t size = horizontal ? width_ : height_;
        return size >= inner ? 0 : (inner - size) / 2;
    }
    plat::Point screenOrigin() const {
        plat::Point p{0, 0};
        if (plat::window::Hwnd h = this->handle()) {
            plat::window::clientToScreen(h, &p);
            return p;
        }
        return plat::Point{originX_ + x_, originY_ + y_};
    }

    // Copies the part of the parent's background image that lies under this component.
    bool paintFromParent(plat::gdi::Hdc dc) {
        if (!parent_) return false;
        int32_t ox = 0, oy = 0;
        image::win::BufferedImage* img = parent_->getBackgroundImage(&ox, &oy);
        if (!img || !img->bitmap()) return false;
        plat::gdi::Hdc mem = plat::gdi::createCompatibleDc(dc);
        plat::gdi::Hbitmap previous = plat::gdi::selectBitmap(mem, img->bitmap());
        plat::gdi::bitBlt(dc, 0, 0, width_, height_, mem, originX_ + x_ + ox, originY_ + y_ + oy,
                          plat::gdi::SRCCOPY);
        plat::gdi::selectBitmap(mem, previous);
        plat::gdi::deleteDc(mem);
        return true;
    }

    // A control's paint: its colour, or the parent's background under it.
    void paintControl() {
        plat::window::PaintStruct ps;
        plat::gdi::Hdc dc = plat::window::beginPaint(this->handle(), &ps);
        if (!transparent_ || !paintFromParent(dc))
            plat::gdi::fillSolidRect(dc, plat::Rect{0, 0, width_, height_}, backgroundColor_);
        plat::window::endPaint(this->handle(), &ps);
    }

    IWindow* window_ = nullptr;
    IComponent* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    image::win::BufferedImage* backgroundImage_ = nullptr;
    bool deferred_ = false;
    bool pending_ = false;
    // The bounds change on the window's thread as the window system moves the native window
    // and on a building thread; any thread reads them.
    base::Shared<int32_t> x_ = 0, y_ = 0, originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;
    int32_t minWidth_ = 0, minHeight_ = 0, prefWidth_ = 0, prefHeight_ = 0;
    int32_t percentWidth_ = -1, percentHeight_ = -1, fixedWidth_ = -1, fixedHeight_ = -1;
    uint32_t backgroundColor_ = 0;
    bool transparent_ = false;
};

} // namespace s::gui::win
