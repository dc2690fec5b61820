/*
 * Builds and drives the scroll box. newScrollBox nests an outer column box holding a row (the
 * viewport beside the vertical bar) above the horizontal bar, and both bars scroll the viewport.
 * Added content goes into the viewport; once a window exists, the box lays out and attaches both
 * bars to the viewport, and it does the same after the box itself is attached. Layout repeats
 * until the bars' visibility settles, and the scrollable, anchored, disabled and skin settings are
 * passed on to both bars or their scroll infos. Input drags the content with the captured mouse,
 * centres on a click without travel, and turns the wheel into bar scrolling or into events for
 * wheel listeners.
 */
#include "gui/win/ScrollBox.h"

#include <vector>

#include "gui/IBox.h"
#include "gui/scrollbar/win/ScrollInfo.h"
#include "gui/win/Box.h"
#include "gui/win/ScrollBar.h"

namespace s::gui::win {

namespace w = plat::window;
using scrollbar::win::ScrollInfo;

// The wheel listener array is taken once and owned; reset() only clears it.
ScrollBox::ScrollBox() : wheelListeners_(thread::take<col::_array::ArrayP>()) {
    reset();
}

ScrollBox::~ScrollBox() {
    reset();
    delete wheelListeners_;
}

void ScrollBox::reset() {
    // The capture is given back only when a drag holds it.
    if (dragging_ && handle() && w::getCapture() == handle()) w::releaseCapture();
    resetContainer();
    outer_ = viewport_ = nullptr;
    verticalBar_ = horizontalBar_ = nullptr;
    scrollable_ = anchored_ = disabled_ = dragScroll_ = dragging_ = false;
    pressPoint_ = lastPoint_ = plat::Point{0, 0};
    wheelLines_ = 0;
    wheelListeners_->clear();
}

ScrollBox* ScrollBox::newScrollBox(int32_t percentWidth, int32_t percentHeight) {
    auto* box = thread::take<ScrollBox>();
    ScrollBar* horizontal = ScrollBar::newScrollBar(ScrollInfo::kHorizontal);
    ScrollBar* vertical = ScrollBar::newScrollBar(ScrollInfo::kVertical);
    // Only the horizontal bar gets a partner, so only it leaves the corner free while the vertical
    // bar is shown.
    horizontal->setPartner(vertical);
    auto* viewport = thread::take<Box>();
    viewport->setLayoutColumn();
    viewport->setFullSize();
    // With no minimum of its own, the viewport never makes the scroll box larger than its content
    // allows.
    viewport->setZeroMinWidth(true);
    viewport->setZeroMinHeight(true);
    auto* row = thread::take<Box>();
    row->setLayoutRow();
    row->setFullSize();
    row->add(viewport);
    row->add(vertical);
    auto* outer = thread::take<Box>();
    outer->setLayoutColumn();
    outer->setFullSize();
    outer->add(row);
    outer->add(horizontal);
    // The base add is called directly because this class's add() puts children into the viewport,
    // which is still null at this point.
    box->ContainerBase::add(outer);
    box->outer_ = outer;
    box->viewport_ = viewport;
    box->verticalBar_ = vertical;
    box->horizontalBar_ = horizontal;
    // scrollable_ is false after reset(), so this call is not skipped and takes the path that sets
    // up both axes.
    box->setScrollable(true);
    // Any negative percentage becomes -1.
    box->setPercentSize(percentWidth >= 0 ? percentWidth : -1, percentHeight >= 0 ? percentHeight : -1);
    return box;
}

void ScrollBox::add(IComponent* child) {
    // A null child, or a box not built by newScrollBox, is ignored.
    if (!child || !viewport_) return;
    viewport_->add(child);
    // Without a window, layout and attaching wait for afterAttach().
    if (handle()) {
        doLayout();
        attachBars();
    }
}

void ScrollBox::attachBars() {
    // The bars attach only once the viewport has content, since they scroll its first child.
    if (!viewport_ || viewport_->getChildCount() == 0) return;
    horizontalBar_->attachTo(viewport_);
    verticalBar_->attachTo(viewport_);
}

void ScrollBox::afterAttach() {
    attachBars();
}

void ScrollBox::doLayout() {
    // A bar that appears or goes away during a pass changes the viewport's room; the pass that
    // was running when that happened placed the viewport for the old bars, so the pile runs
    // again (a bar shown makes the page smaller, which can only show the other bar too, so two
    // more passes settle it).
    for (int32_t pass = 0; pass < 3; ++pass) {
        // Both bars' visibility is noted before the pass, so a change made during it can be
        // detected.
        bool before[2] = {verticalBar_ && verticalBar_->isVisibleFlag(),
                          horizontalBar_ && horizontalBar_->isVisibleFlag()};
        ContainerBase::doLayout();
        // When not scrollable, or without a viewport or a window, a single pass is run.
        if (!scrollable_ || !viewport_ || !handle()) return;
        horizontalBar_->getInfo()->update(viewport_);
        verticalBar_->getInfo()->update(viewport_);
        if (before[0] == verticalBar_->isVisibleFlag() && before[1] == horizontalBar_->isVisibleFlag())
            return;
    }
}

void ScrollBox::setScrollable(bool scrollable) {
    // Setting the current value again does nothing.
    if (scrollable == scrollable_) return;
    scrollable_ = scrollable;
    // Without a viewport there are no axes to switch, only a layout.
    if (!viewport_) {
        doLayout();
        return;
    }
    // The axes measure the viewport at the size it has in the new mode: switched on, the
    // viewport first gives up its minimum and is laid out again.
    auto setAxes = [this, scrollable] {
        horizontalBar_->getInfo()->setScrollable(viewport_, scrollable);
        verticalBar_->getInfo()->setScrollable(viewport_, scrollable);
    };
    // The scroll box's own sizes follow the viewport's minimum. A pass reads each box's sizes
    // from the pass before, so the change climbs one level (viewport, row, outer) per pass;
    // then the parent lays the scroll box out with them.
    auto relayoutAll = [this] {
        for (int32_t level = 0; level < 3; ++level)
            doLayout();
        if (parent_ && handle()) parent_->relayout();
    };
    // Switched off, the axes stop scrolling before the viewport takes back its minimum.
    if (!scrollable) setAxes();
    viewport_->setZeroMinWidth(scrollable);
    viewport_->setZeroMinHeight(scrollable);
    relayoutAll();
    if (scrollable) {
        setAxes();
        relayoutAll();
    }
}

void ScrollBox::scrollBy(int32_t dx, int32_t dy) {
    // Nothing scrolls while not scrollable or while the viewport is empty.
    if (!scrollable_ || !viewport_ || viewport_->getChildCount() == 0) return;
    horizontalBar_->scrollBy(dx);
    verticalBar_->scrollBy(dy);
}

void ScrollBox::setAnchored(bool anchored) {
    // The flag is kept even without a viewport, though nothing is passed to the bars then.
    anchored_ = anchored;
    if (!viewport_) return;
    horizontalBar_->getInfo()->setAnchored(anchored);
    verticalBar_->getInfo()->setAnchored(anchored);
    // Measuring again right away brings the anchor into effect without waiting for a layout.
    if (anchored && scrollable_) {
        horizontalBar_->getInfo()->update(viewport_);
        verticalBar_->getInfo()->update(viewport_);
    }
}

int32_t ScrollBox::getAnchorX() const {
    // Without bars the anchor reads as 0.
    return horizontalBar_ ? horizontalBar_->getInfo()->getAnchor() : 0;
}

int32_t ScrollBox::getAnchorY() const {
    return verticalBar_ ? verticalBar_->getInfo()->getAnchor() : 0;
}

void ScrollBox::setAnchor(int32_t x, int32_t y) {
    if (!viewport_) return;
    horizontalBar_->getInfo()->setAnchor(x);
    verticalBar_->getInfo()->setAnchor(y);
}

void ScrollBox::resetScrolling() {
    if (!viewport_) return;
    horizontalBar_->getInfo()->reset(viewport_);
    verticalBar_->getInfo()->reset(viewport_);
    // Anchoring and disabling are cleared; the scrollable flag is left as it is.
    anchored_ = disabled_ = false;
}

void ScrollBox::setDisabled(bool disabled) {
    disabled_ = disabled;
    if (!viewport_) return;
    horizontalBar_->getInfo()->setDisabled(viewport_, disabled);
    verticalBar_->getInfo()->setDisabled(viewport_, disabled);
    doLayout();
}

int32_t ScrollBox::getVerticalBarThickness() const {
    return verticalBar_ ? verticalBar_->getInfo()->getThickness() : 0;
}

int32_t ScrollBox::getHorizontalBarThickness() const {
    return horizontalBar_ ? horizontalBar_->getInfo()->getThickness() : 0;
}

int32_t ScrollBox::getVisibleVerticalBarThickness() const {
    return verticalBar_ ? verticalBar_->getInfo()->getVisibleThickness() : 0;
}

int32_t ScrollBox::getVisibleHorizontalBarThickness() const {
    return horizontalBar_ ? horizontalBar_->getInfo()->getVisibleThickness() : 0;
}

void ScrollBox::addWheelListener(events::IEventListener* listener) {
    if (listener) wheelListeners_->add(listener);
}

bool ScrollBox::isScrolling() const {
    // Only the vertical bar is checked for null because newScrollBox sets both bars together.
    return scrollable_ && verticalBar_ &&
           (verticalBar_->getInfo()->isShown() || horizontalBar_->getInfo()->isShown());
}

void ScrollBox::setSkin(drawer::ISkin* skin) {
    if (!viewport_) return;
    horizontalBar_->setSkin(skin);
    verticalBar_->setSkin(skin);
    // A new skin can change the bars' thickness, so the box lays itself out again.
    doLayout();
}

// ---- Input ----------------------------------------------------------------------------

plat::Point ScrollBox::toScreen(plat::LParam lParam) const {
    plat::Point p{plat::xOfLParam(lParam), plat::yOfLParam(lParam)};
    w::clientToScreen(handle(), &p);
    return p;
}

void ScrollBox::handleEvent(base::IObject* source, int32_t code) {
    // changedSkin() gives a skin only for a skin-change event; every other event is ignored.
    if (drawer::ISkin* skin = changedSkin(source, code)) setSkin(skin);
}

bool ScrollBox::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
    switch (message) {
    case plat::WM_NCHITTEST:
        result = hitTest(wParam, lParam);
        return true;
    case plat::WM_SETCURSOR:
        w::setCursor(w::loadCursor(dragScroll_ ? plat::IDC_HAND : plat::IDC_ARROW));
        result = 1;
        return true;
    case plat::WM_LBUTTONDOWN:
        press(lParam);
        result = 0;
        return true;
    case plat::WM_MOUSEMOVE:
        if (dragging_) drag(lParam);
        result = 0;
        return true;
    case plat::WM_LBUTTONUP:
        buttonUp(lParam);
        result = 0;
        return true;
    case plat::WM_CAPTURECHANGED:
        dragging_ = false;
        result = 0;
        return true;
    case plat::WM_MOUSEWHEEL:
        result = wheel(wParam, lParam);
        return true;
    default:
        return ContainerBase::handleMessage(result, message, wParam, lParam);
    }
}

// Clicks reach the scroll box only while it can drag its content; otherwise they go through to
// the parent.
plat::LResult ScrollBox::hitTest(plat::WParam wParam, plat::LParam lParam) {
    plat::LResult answer = defaultProc(plat::WM_NCHITTEST, wParam, lParam);
    // A negative key state means that button is down, so right or middle drags pass through.
    bool otherButton = w::getKeyState(plat::VK_RBUTTON) < 0 || w::getKeyState(plat::VK_MBUTTON) < 0;
    if (dragScroll_ && scrollable_ && isScrolling() && !otherButton) return answer;
    // HTTRANSPARENT sends the click on to the window beneath; answers other than the client area
    // are kept.
    return answer == plat::HTCLIENT ? plat::HTTRANSPARENT : answer;
}

void ScrollBox::press(plat::LParam lParam) {
    // The press reaches this handler only when hitTest() kept the client answer, so every press
    // starts a drag.
    w::setCapture(handle());
    dragging_ = true;
    pressPoint_ = lastPoint_ = toScreen(lParam);
}

void ScrollBox::drag(plat::LParam lParam) {
    plat::Point p = toScreen(lParam);
    int32_t dx = p.x - lastPoint_.x, dy = p.y - lastPoint_.y;
    // The content follows the pointer, so the bars scroll the other way: a pointer moving 10
    // pixels right scrolls by -10.
    if (scrollable_) scrollBy(-dx, -dy);
    // Each move is measured from the previous one, so the steps add up to the whole travel.
    lastPoint_ = p;
}

void ScrollBox::buttonUp(plat::LParam lParam) {
    plat::Point p = toScreen(lParam);
    // A click without travel brings the clicked point to the middle of the viewport.
    if (dragging_ && scrollable_ && viewport_ && p == pressPoint_)
        scrollBy(p.x - viewport_->getInnerWidth() / 2 - viewport_->getScreenX(),
                 p.y - viewport_->getInnerHeight() / 2 - viewport_->getScreenY());
    // The drag ends, and the capture is released if this box still holds it.
    dragging_ = false;
    if (w::getCapture() == handle()) w::releaseCapture();
}

plat::LResult ScrollBox::wheel(plat::WParam wParam, plat::LParam lParam) {
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    // A wheel event outside the box returns 1, which reports it as not handled here.
    if (!containsScreenPoint(x, y)) return 1;
    // 3 lines is kept if the system query leaves the value unchanged.
    uint32_t lines = 3;
    w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Only the sign of the wheel delta counts: +120 with 3 lines gives wheelLines_ 3 and -45
    // pixels, so the content scrolls back by 45.
    auto delta = int16_t(plat::hiWord(wParam));
    wheelLines_ = delta < 0 ? -int32_t(lines) : int32_t(lines);
    int32_t pixels = wheelLines_ * -kWheelStep;
    if (viewport_ && viewport_->getChildCount() > 0) {
        // A shown bar under the pointer takes the wheel first.
        for (ScrollBar* bar : {verticalBar_, horizontalBar_})
            if (bar->isShown() && bar->containsScreenPoint(x, y)) {
                bar->scrollBy(pixels);
                return 0;
            }
    }
    // With no listeners, the wheel scrolls the vertical bar when it is shown, else the horizontal
    // bar.
    if (wheelListeners_->count() == 0) {
        if (verticalBar_ && verticalBar_->getInfo()->isShown())
            verticalBar_->scrollBy(pixels);
        else if (horizontalBar_)
            horizontalBar_->scrollBy(pixels);
        return 0;
    }
    // The listeners are copied first, so a listener that adds another during its call does not
    // disturb the loop.
    std::vector<events::IEventListener*> listeners;
    for (uint32_t i = 0; i < wheelListeners_->count(); ++i)
        listeners.push_back(static_cast<events::IEventListener*>(wheelListeners_->get(i)));
    for (events::IEventListener* l : listeners)
        l->handleEvent(this, kWheel);
    return 0;
}

} // namespace s::gui::win
