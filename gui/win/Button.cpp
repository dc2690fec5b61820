#include "gui/win/Button.h"

#include <algorithm>

#include "core/base/Held.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/win/Box.h"
#include "gui/win/MemDC.h"
#include "image/win/BufferedImage.h"

namespace s::gui::win {

namespace w = plat::window;

namespace {

// A button latched down that a click cannot release keeps a hit-transparent box around it
// from letting the press through to the window below: the press must stop there.
bool latchedForGood(IComponent* c) {
    auto* b = dynamic_cast<IButton*>(c);
    return b && b->isLatched() && !b->isReleasable();
}

[[maybe_unused]] const bool latchedQueryWired = (Box::setLatchedQuery(&latchedForGood), true);

// The keys a focused button acts on itself: Space and Enter press it, Tab and the arrows move
// the focus on.
bool ownKey(plat::WParam vk) {
    switch (uint32_t(vk)) {
    case plat::VK_SPACE:
    case plat::VK_RETURN:
    case plat::VK_TAB:
    case plat::VK_LEFT:
    case plat::VK_UP:
    case plat::VK_RIGHT:
    case plat::VK_DOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

void Button::reset() {
    stopTimers();
    setDrawer(nullptr, false);
    resetControl();
    clickListeners_.clear();
    toggleListeners_.clear();
    pressListeners_.clear();
    clickable_ = true;
    latching_ = releasable_ = latched_ = false;
    defaultButton_ = autoRepeat_ = pressed_ = dragging_ = false;
    visualState_ = 0;
}

void Button::setLatched(bool latched) {
    if (latched_ == latched) return;
    latched_ = latched;
    // The native button keeps a latched button looking pushed.
    if (handle()) sendMessage(plat::BM_SETSTATE, latched_ ? 1 : 0, 0);
    repaintIf(true);
}

void Button::setDrawer(drawer::IButton* drawer, bool owned) {
    if (drawer_ && ownsDrawer_ && drawer_ != drawer) drawer_->release();
    drawer_ = drawer;
    ownsDrawer_ = drawer && owned;
    repaintIf(true);
}

void Button::setColorSwatch(uint8_t r, uint8_t g, uint8_t b) {
    setText(drawer::button::win::Glyphs::swatchName(r, g, b).c_str());
}

bool Button::isColorSwatch() const {
    return drawer::button::win::Glyphs::swatchColor(text_.c_str(), nullptr);
}

void Button::paintSwatch(plat::gdi::Hdc dc) {
    bool down = latched_ || (plat::LResult(sendMessage(plat::BM_GETSTATE, 0, 0)) & plat::BST_PUSHED);
    plat::ColorRef light = plat::gdi::getSysColor(plat::gdi::COLOR_BTNHIGHLIGHT);
    plat::ColorRef dark = plat::gdi::getSysColor(plat::gdi::COLOR_BTNSHADOW);
    plat::gdi::fillSolidRect(dc, plat::Rect{0, 0, width_, height_},
                             plat::gdi::getSysColor(plat::gdi::COLOR_BTNFACE));
    plat::gdi::fillSolidRect(dc, plat::Rect{0, 0, width_, 1}, down ? dark : light);
    plat::gdi::fillSolidRect(dc, plat::Rect{0, 0, 1, height_}, down ? dark : light);
    plat::gdi::fillSolidRect(dc, plat::Rect{0, height_ - 1, width_, height_}, down ? light : dark);
    plat::gdi::fillSolidRect(dc, plat::Rect{width_ - 1, 0, width_, height_}, down ? light : dark);
    uint32_t frame = isEnabled() ? plat::gdi::getSysColor(plat::gdi::COLOR_BTNTEXT) : dark;
    drawer::button::win::Glyphs::paint(dc, 3, 3, width_ - 3, height_ - 3, text_.c_str(), frame);
}

// Paints through the drawer into an image of the client area, then onto the screen, so the
// button never shows half drawn.
void Button::paintWithDrawer() {
    w::PaintStruct ps;
    plat::gdi::Hdc dc = w::beginPaint(handle(), &ps);
    base::Held<image::win::BufferedImage> image(thread::take<image::win::BufferedImage>());
    if (width_ > 0 && height_ > 0 && image->createFor(dc, width_, height_)) {
        // Released before the image it draws into.
        base::Held<MemDC> mem(MemDC::newMemDC(handle(), image.get(), false));
        // Under the drawing: what the parent's background shows there, else the button's colour.
        if (!paintFromParent(mem->dc()))
            plat::gdi::fillSolidRect(mem->dc(), plat::Rect{0, 0, width_, height_}, backgroundColor_);
        bool down = latched_ || (plat::LResult(sendMessage(plat::BM_GETSTATE, 0, 0)) & plat::BST_PUSHED);
        // Flat at rest, raised under the pointer, sunken while pressed (the drawer turns a
        // pressed raised look into the sunken one).
        int32_t look = down || visualState_ == 1 ? 1 : 0;
        if (isResizer())
            paintGrip(mem->dc());
        else if (!drawer_)
            paintSwatch(mem->dc());
        else
            drawer_->paint(mem->dc(), 0, 0, width_, height_, look, true, text_.c_str(), fontSetting(),
                           isEnabled(), down, true);
        plat::gdi::bitBlt(dc, 0, 0, width_, height_, mem->dc(), 0, 0, plat::gdi::SRCCOPY);
    }
    w::endPaint(handle(), &ps);
}

void Button::paintGrip(plat::gdi::Hdc dc) {
    plat::ColorRef light = plat::gdi::getSysColor(plat::gdi::COLOR_BTNHIGHLIGHT);
    plat::ColorRef dark = plat::gdi::getSysColor(plat::gdi::COLOR_BTNSHADOW);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t i = 0; i <= row; ++i) {
            int32_t x = width_ - 4 - 4 * (row - i) - 1, y = height_ - 4 - 4 * i - 1;
            plat::gdi::fillSolidRect(dc, plat::Rect{x, y, x + 2, y + 2}, light);
            plat::gdi::fillSolidRect(dc, plat::Rect{x - 1, y - 1, x + 1, y + 1}, dark);
        }
}

void Button::dragResize() {
    w::Hwnd top = handle();
    while (top && (w::getWindowLong(top, plat::GWL_STYLE) & plat::WS_CHILD))
        top = w::getParent(top);
    plat::Point now{0, 0};
    plat::Rect before;
    if (!top || !w::getCursorPos(&now) || !w::getWindowRect(top, &before)) return;
    int32_t dx = now.x - dragAnchor_.x, dy = now.y - dragAnchor_.y;
    if (dx == 0 && dy == 0) return;
    w::setWindowPos(top, nullptr, 0, 0, std::max(before.width() + dx, 1), std::max(before.height() + dy, 1),
                    plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    // The anchor moves by what the window really gained (it may keep a minimum size).
    plat::Rect after;
    if (!w::getWindowRect(top, &after)) return;
    dragAnchor_.x += after.width() - before.width();
    dragAnchor_.y += after.height() - before.height();
}

void Button::setVisualState(int32_t state) {
    if (state == visualState_) return;
    visualState_ = state;
    if (!handle()) return;
    // Told when the pointer leaves, to show the look at rest again.
    if (state == 1) w::trackMouseEvent(handle(), plat::TME_LEAVE);
    if (drawer_) w::invalidateRect(handle(), nullptr, false);
}

void Button::press() {
    pressed_ = true;
    visualState_ = 2;
    pressListeners_.notify(this, kPressed);
    if (autoRepeat_ && handle()) (void)w::setTimer(handle(), kRepeatDelayTimer, 500, nullptr);
}

void Button::click() {
    clickListeners_.notify(this, kClicked);
    if (latching_ && clickable_ && !(latched_ && !releasable_)) setLatched(!latched_);
    // The native button comes up after a click; a latched one stays down.
    else if (latched_ && handle())
        sendMessage(plat::BM_SETSTATE, 1, 0);
    toggleListeners_.notify(this, kToggled);
}

void Button::stopTimers() {
    if (!handle()) return;
    w::killTimer(handle(), kRepeatDelayTimer);
    w::killTimer(handle(), kRepeatTimer);
}

namespace {

// Whether the cursor is over the window's rectangle.
bool cursorOver(w::Hwnd h) {
    plat::Point p{0, 0};
    plat::Rect r;
    if (!w::getCursorPos(&p) || !w::getWindowRect(h, &r)) return false;
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

bool Button::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
    switch (message) {
    case plat::WM_PAINT:
        if (!drawer_ && !isResizer() && !isColorSwatch()) return false;
        paintWithDrawer();
        result = 0;
        return true;
    case plat::WM_NCHITTEST:
        if (!clickable_ || (latched_ && !releasable_)) {
            result = plat::LResult(plat::HTTRANSPARENT);
            return true;
        }
        return false;
    case plat::WM_LBUTTONDOWN: {
        int32_t x = int16_t(plat::loWord(uint32_t(lParam))), y = int16_t(plat::hiWord(uint32_t(lParam)));
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            w::getCursorPos(&dragAnchor_);
            dragging_ = isResizer();
            press();
        }
        return false;
    }
    case plat::WM_LBUTTONUP:
        if (pressed_) {
            stopTimers();
            visualState_ = 0;
            pressed_ = dragging_ = false;
            // Still under the pointer after the click: raised again.
            if (handle() && cursorOver(handle())) setVisualState(1);
        }
        return false;
    case plat::WM_SETCURSOR:
        if (!isResizer()) return false;
        w::setCursor(w::loadCursor(plat::IDC_SIZENWSE));
        result = 1;
        return true;
    case plat::WM_MOUSEMOVE:
        if (dragging_) dragResize();
        if (!pressed_) {
            int32_t x = int16_t(plat::loWord(uint32_t(lParam))), y = int16_t(plat::hiWord(uint32_t(lParam)));
            setVisualState(x >= 0 && y >= 0 && x < width_ && y < height_ ? 1 : 0);
        }
        return false;
    case plat::WM_MOUSELEAVE:
        if (!pressed_) setVisualState(0);
        return false;
    case plat::WM_TIMER:
        if (wParam != kRepeatDelayTimer && wParam != kRepeatTimer) return false;
        if (!pressed_ || !autoRepeat_) {
            stopTimers();
        } else if (cursorOver(handle())) {
            // The delay's tick is the first repeat and hands over to the faster repeat.
            if (wParam == kRepeatDelayTimer) {
                w::killTimer(handle(), kRepeatDelayTimer);
                (void)w::setTimer(handle(), kRepeatTimer, 100, nullptr); // on its own live window
            }
            pressListeners_.notify(this, kPressed);
        }
        // Off the button the repeats pause; the button stays pressed.
        result = 0;
        return true;
    case plat::WM_MOUSEWHEEL:
        // The wheel reaches the focused button wherever the pointer is: off the button the
        // turn belongs to the window, which hands it to the container under the pointer.
        if (!containsScreenPoint(plat::xOfLParam(lParam), plat::yOfLParam(lParam))) {
            w::Hwnd top = w::getTopLevel(handle());
            if (top && top != handle()) {
                result = w::sendMessage(top, message, wParam, lParam);
                return true;
            }
        }
        return false;
    case plat::WM_KEYDOWN: {
        // The box and the window hear every key first (the window reports it to its key
        // listeners); the keys the button acts on itself still reach it afterwards.
        w::Hwnd parentHandle = nativeOf(parent_);
        if (parentHandle && w::sendMessage(parentHandle, message, wParam, lParam) == 0 && !ownKey(wParam)) {
            result = 0;
            return true;
        }
        return false;
    }
    case plat::WM_GETDLGCODE:
        result = defaultProc(message, wParam, lParam) | plat::DLGC_WANTALLKEYS;
        return true;
    case plat::WM_APP + 4:
        click();
        result = 0;
        return true;
    case plat::WM_APP + 5:
        press();
        click();
        result = 0;
        return true;
    case kMakeDefault:
    case kUnmakeDefault:
        defaultButton_ = message == kMakeDefault;
        sendMessage(plat::BM_SETSTYLE, defaultButton_ ? plat::BS_DEFPUSHBUTTON : plat::BS_PUSHBUTTON, 1);
        result = 0;
        return true;
    default:
        return Control::handleMessage(result, message, wParam, lParam);
    }
}

} // namespace s::gui::win
