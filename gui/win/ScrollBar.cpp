/*
 * Drives one scroll bar: it turns mouse input into scroll steps and thumb drags, keeps range and
 * position in its ScrollInfo, and hit-tests and paints through a drawer, the skin's when set, else
 * its own Thin drawer. A press on an arrow or the track steps once and starts the one-shot
 * kFirstRepeat timer (500 ms), which gives way to kRepeat every 100 ms; each tick steps the part
 * now under the pointer until button up kills both timers. A press on the thumb records the
 * pointer coordinate and the position, and each move asks the drawer for the position that matches
 * the travel. The partner bar's visibility goes to the drawer on every hit test, drag and paint.
 */
#include "gui/win/ScrollBar.h"

#include "gui/IBox.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/scrollbar/win/Thin.h"
#include "gui/scrollbar/win/ScrollInfo.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;
using drawer::IScrollBar;
using scrollbar::win::ScrollInfo;

// The scroll info and the Thin drawer are taken from the pool once and owned by the bar; reset()
// reinitialises them but keeps them.
ScrollBar::ScrollBar()
    : info_(thread::take<ScrollInfo>()), own_(thread::take<drawer::scrollbar::win::Thin>()) {
    reset();
}

ScrollBar::~ScrollBar() {
    reset();
    delete info_;
    delete own_;
}

void ScrollBar::reset() {
    // Timers can exist only on a live window, so they are killed only when there is a handle.
    if (handle()) {
        w::killTimer(handle(), kFirstRepeat);
        w::killTimer(handle(), kRepeat);
    }
    resetComponent();
    info_->reset();
    // The info is pointed back at this bar after every reset, since its own reset comes first.
    info_->setBar(this);
    own_->reset();
    skinDrawer_ = nullptr;
    component_ = nullptr;
    partner_ = nullptr;
    pressedPart_ = -1;
    hoverPart_ = -1;
    pressed_ = draggingThumb_ = false;
    pressCoordinate_ = pressPosition_ = 0;
}

ScrollBar* ScrollBar::newScrollBar(int32_t orientation) {
    auto* bar = thread::take<ScrollBar>();
    bar->setOrientation(orientation);
    return bar;
}

void ScrollBar::setOrientation(int32_t orientation) {
    info_->setOrientation(orientation);
    // Along its axis the bar takes 100 % of its parent; across it, the drawer's thickness, or 0
    // while hidden.
    int32_t t = visible_ ? getThickness() : 0;
    if (isHorizontal()) {
        setPercentSize(100, -1);
        setFixedSize(-1, t);
    } else {
        setPercentSize(-1, 100);
        setFixedSize(t, -1);
    }
}

bool ScrollBar::isHorizontal() const {
    return info_->isHorizontal();
}

drawer::IScrollBar* ScrollBar::getDrawer() const {
    // The skin's drawer wins; without one the bar's own Thin drawer is used.
    return skinDrawer_ ? skinDrawer_ : static_cast<IScrollBar*>(own_);
}

int32_t ScrollBar::getThickness() const {
    return getDrawer()->getSize();
}

void ScrollBar::setSkinDrawer(drawer::IScrollBar* drawer) {
    skinDrawer_ = drawer;
    // The parent is laid out again so its room follows the new thickness.
    setOrientation(info_->getOrientation()); // the thickness may change
    if (parent_) parent_->relayout();
    repaint();
}

void ScrollBar::setSkin(drawer::ISkin* skin) {
    // A null skin falls back to the bar's own drawer.
    setSkinDrawer(skin ? skin->getScrollBar() : nullptr);
}

void ScrollBar::attachTo(IComponent* component) {
    // Registered once per component: the scroll box attaches again after each new content.
    bool fresh = component != component_;
    component_ = component;
    // Only a component whose class name marks it as a box gets this bar as a layout listener; any
    // other component is measured now but not after later layout passes.
    if (fresh && component && std::u16string_view(component->getClassName()) == u"s_gui_win_Box")
        static_cast<IBox*>(component)->addLayoutListener(this);
    // The axis is made scrollable and measured at once, without waiting for a layout pass.
    info_->setScrollable(component, true);
    info_->update(component);
}

// Rows and columns keep room for hidden children of a fixed size: a hidden bar is 0 thick.
void ScrollBar::setVisible(bool show, bool recursive) {
    bool was = visible_;
    int32_t t = show ? getThickness() : 0;
    if (isHorizontal())
        setFixedSize(-1, t);
    else
        setFixedSize(t, -1);
    ComponentBase::setVisible(show, recursive);
    // The parent is laid out again only when a bar that was visible is hidden and both the parent
    // and the window exist.
    if (!show && was && parent_ && handle()) parent_->relayout();
}

void ScrollBar::handleEvent(base::IObject* source, int32_t code) {
    // Only laid-out events from the attached component re-measure; any other source or code is
    // ignored.
    if (code == IBox::kLaidOut && source == component_) info_->update(component_);
}

void ScrollBar::scrollBy(int32_t delta) {
    // With no attached component there is nothing to scroll and no repaint.
    if (!component_) return;
    info_->scrollBy(component_, delta);
    repaint();
}

bool ScrollBar::partnerShown() const {
    // Without a partner this is false, so the bar uses its whole length.
    return partner_ && partner_->getInfo()->isShown();
}

int32_t ScrollBar::hitTest(int32_t x, int32_t y) const {
    plat::Rect bar{0, 0, width_, height_};
    return getDrawer()->hitTest(plat::Point{x, y}, bar, isHorizontal(), info_->getTotal(), info_->getPage(),
                                info_->getPosition(), partnerShown());
}

// Arrows step by one line and the track by one page; the thumb and any other part do nothing.
void ScrollBar::step(int32_t part) {
    switch (part) {
    case IScrollBar::kFirstArrow:
        scrollBy(-ScrollInfo::kLine);
        break;
    case IScrollBar::kSecondArrow:
        scrollBy(ScrollInfo::kLine);
        break;
    case IScrollBar::kTrackBefore:
        scrollBy(-info_->getPage());
        break;
    case IScrollBar::kTrackAfter:
        scrollBy(info_->getPage());
        break;
    default:
        break;
    }
}

void ScrollBar::press(int32_t x, int32_t y) {
    int32_t part = hitTest(x, y);
    // A press on no part is ignored, with no capture taken.
    if (part == IScrollBar::kNone) return;
    pressed_ = true;
    pressedPart_ = part;
    // The hover look is cleared while a part is held.
    hoverPart_ = IScrollBar::kNone;
    // The capture makes the release reach the bar even when the pointer has left it.
    w::setCapture(handle());
    if (part == IScrollBar::kThumb) {
        draggingThumb_ = true;
        // The thumb gets no step and no timer: only the coordinate along the axis and the position
        // at the press are kept for move().
        pressCoordinate_ = isHorizontal() ? x : y;
        pressPosition_ = info_->getPosition();
        repaint();
        return;
    }
    // The first step happens at once; the timer only repeats it.
    step(part);
    repaint();
    (void)w::setTimer(handle(), kFirstRepeat, kFirstRepeatMs, nullptr); // on its own live window
}

// While held, the part now under the pointer repeats its step (the thumb does nothing).
void ScrollBar::repeat(uintptr_t timer) {
    // Ticks after the release or during a thumb drag do nothing.
    if (!pressed_ || draggingThumb_) return;
    plat::Point p{0, 0};
    // The pointer is read afresh each tick: pressing the track before the thumb pages until the
    // thumb arrives under the pointer, and then the steps stop.
    w::getCursorPos(&p);
    w::screenToClient(handle(), &p);
    int32_t part = hitTest(p.x, p.y);
    if (part != IScrollBar::kThumb) step(part);
    repaint();
    // The first timer fires once and is swapped for the faster repeating one.
    if (timer == kFirstRepeat) {
        w::killTimer(handle(), kFirstRepeat);
        (void)w::setTimer(handle(), kRepeat, kRepeatMs, nullptr);
    }
}

void ScrollBar::move(plat::WParam keys, int32_t x, int32_t y) {
    if (draggingThumb_) {
        plat::Rect bar{0, 0, width_, height_};
        // Travel is measured from the press, not from the last move, so each target is mapped from
        // pressPosition_ anew and errors do not build up.
        int32_t travel = (isHorizontal() ? x : y) - pressCoordinate_;
        int32_t target = getDrawer()->dragPosition(travel, pressPosition_, bar, isHorizontal(),
                                                   info_->getTotal(), info_->getPage(), partnerShown());
        // scrollBy() takes a delta, so the target becomes its difference from the current
        // position.
        if (target != info_->getPosition()) scrollBy(target - info_->getPosition());
        return;
    }
    // Hover does not change while a part is held or while the left button is down from a press
    // made elsewhere.
    if (pressed_ || (keys & plat::MK_LBUTTON)) return;
    // The hover look over the arrows and the thumb; the capture notices the pointer leaving.
    int32_t part = hitTest(x, y);
    bool over =
        x >= 0 && y >= 0 && x < width_ && y < height_ &&
        (part == IScrollBar::kFirstArrow || part == IScrollBar::kSecondArrow || part == IScrollBar::kThumb);
    // The bar repaints when the pointer enters, leaves or goes from one part to another.
    int32_t hover = over ? part : IScrollBar::kNone;
    if (hover != hoverPart_) {
        hoverPart_ = hover;
        repaint();
    }
    if (over) {
        if (w::getCapture() != handle()) w::setCapture(handle());
    } else if (w::getCapture() == handle()) {
        w::releaseCapture();
    }
}

void ScrollBar::buttonUp() {
    // Both timers are killed, whichever one is running.
    w::killTimer(handle(), kFirstRepeat);
    w::killTimer(handle(), kRepeat);
    draggingThumb_ = false;
    pressed_ = false;
    pressedPart_ = -1;
    if (w::getCapture() == handle()) w::releaseCapture();
    repaint();
}

bool ScrollBar::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
    // Coordinates are decoded for every message, though only press and move use them.
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_LBUTTONDOWN:
        press(x, y);
        result = 0;
        return true;
    case plat::WM_TIMER:
        // The timer's id arrives in wParam and tells repeat() which timer fired.
        repeat(uintptr_t(wParam));
        result = 0;
        return true;
    case plat::WM_MOUSEMOVE:
        move(wParam, x, y);
        result = 0;
        return true;
    case plat::WM_LBUTTONUP:
        buttonUp();
        result = 0;
        return true;
    case plat::WM_GETDLGCODE:
        // Adding DLGC_WANTALLKEYS to the default answer asks dialog navigation to pass every key
        // to the bar.
        result = defaultProc(message, wParam, lParam) | plat::DLGC_WANTALLKEYS;
        return true;
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
}

void ScrollBar::paint() {
    w::PaintStruct ps;
    gdi::Hdc dc = w::beginPaint(handle(), &ps);
    // The bitmap is at least 1 x 1 even when the bar has no size.
    int32_t wd = std::max<int32_t>(width_, 1), ht = std::max<int32_t>(height_, 1);
    gdi::Hdc mem = gdi::createCompatibleDc(dc);
    gdi::Hbitmap bmp = gdi::createCompatibleBitmap(dc, wd, ht);
    gdi::Hbitmap previous = gdi::selectBitmap(mem, bmp);
    gdi::fillSolidRect(mem, plat::Rect{0, 0, wd, ht}, backgroundColor_);
    getDrawer()->paint(mem, plat::Rect{0, 0, wd, ht}, isHorizontal(), info_->getTotal(), info_->getPage(),
                       info_->getPosition(), partnerShown(), pressedPart_, plat::rgb(190, 190, 190),
                       hoverPart_);
    gdi::bitBlt(dc, 0, 0, wd, ht, mem, 0, 0, gdi::SRCCOPY);
    // The old bitmap is selected back before the new one is deleted.
    gdi::selectBitmap(mem, previous);
    gdi::deleteBitmap(bmp);
    gdi::deleteDc(mem);
    w::endPaint(handle(), &ps);
}

} // namespace s::gui::win
