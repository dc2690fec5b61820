/*
 * Keeps one scrolling axis of a component in step with its first child, which is the content that
 * moves. update() measures the page and the child's extent, picks a position, moves the child by
 * the change and lays a container out again. scrollBy() moves the child by a step. offset_ sums
 * every move, so setScrollable() can put the content back and forth.
 */
#include "gui/scrollbar/win/ScrollInfo.h"

#include <algorithm>
#include <cmath>

#include "gui/IContainer.h"
#include "gui/scrollbar/IBar.h"
#include "platform/framework/Wnd.h"
#include "platform/window/Scroll.h"

namespace s::gui::scrollbar::win {

namespace w = plat::window;
using plat::framework::Wnd;

void ScrollInfo::reset() {
    orientation_ = kVertical;
    needed_ = anchored_ = scrollable_ = false;
    disabled_ = true;
    busy_ = 0;
    remeasuring_ = false;
    position_ = total_ = page_ = anchor_ = offset_ = 0;
    bar_ = nullptr;
}

int32_t ScrollInfo::platformBar() const {
    return isHorizontal() ? plat::SB_HORZ : plat::SB_VERT;
}

int32_t ScrollInfo::getThickness() const {
    if (bar_) return bar_->getThickness();
    return w::getSystemMetrics(isHorizontal() ? plat::SM_CYHSCROLL : plat::SM_CXVSCROLL);
}

void ScrollInfo::moveContent(IComponent* component, int32_t shift) {
    if (shift == 0 || !component || component->getChildCount() == 0) return;
    IComponent* child = component->getChild(0);
    if (isHorizontal())
        child->moveOrigin(shift, 0);
    else
        child->moveOrigin(0, shift);
}

void ScrollInfo::showAxis(IComponent* component, bool show) {
    if (bar_) {
        bar_->setVisible(show, false);
        return;
    }
    w::Hwnd h = Wnd::handleOf(component);
    if (!h) return;
    uint32_t bit = isHorizontal() ? plat::WS_HSCROLL : plat::WS_VSCROLL;
    auto style = uint32_t(w::getWindowLong(h, plat::GWL_STYLE));
    uint32_t changed = show ? style | bit : style & ~bit;
    if (changed == style) return;
    w::setWindowLong(h, plat::GWL_STYLE, intptr_t(changed));
    w::setWindowPos(h, nullptr, 0, 0, 0, 0,
                    plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE |
                        plat::SWP_FRAMECHANGED);
}

void ScrollInfo::update(IComponent* component) {
    // busy_ blocks re-entry while a pass runs, such as a call from the layout below; a
    // non-scrollable or disabled axis, or a component with no inner height, changes nothing.
    if (!component || busy_ > 0 || !scrollable_ || disabled_ || component->getInnerHeight() <= 0) return;
    ++busy_;
    // 1. The page: what the component's window shows of the content along the axis.
    w::Hwnd h = Wnd::handleOf(component);
    plat::Rect client{0, 0, component->getWidth(), component->getHeight()};
    if (h) w::getClientRect(h, &client);
    int32_t page = isHorizontal() ? std::max(client.width(), component->getInnerWidth()) : client.height();
    // 2. The content's extent.
    IComponent* child = component->getChildCount() > 0 ? component->getChild(0) : nullptr;
    if (child) {
        total_ = isHorizontal() ? child->getWidth() : child->getHeight();
        // An anchored axis with no anchor yet, or whose content fitted until now, anchors at the
        // content's middle: total 800 gives anchor 400.
        if (anchored_ && (anchor_ == 0 || !needed_)) anchor_ = total_ / 2;
    }
    // 3. The new position.
    int32_t position = 0;
    // When anchored, the anchor goes to the page's middle (anchor 400 with page 300 gives 250).
    // Otherwise the old position scales with the page (100 at page 200 becomes 150 at page 300),
    // or is kept when either is below 1.
    if (page < total_) {
        if (anchored_)
            position = std::max(int32_t(std::lround(anchor_ - page / 2.0)), 0);
        else if (page_ >= 1 && position_ >= 1)
            position = int32_t(std::lround(double(position_) * page / page_));
        else
            position = position_;
        page_ = page;
        // The position is then kept within 0 .. total - page: total 800 with page 300 allows up to
        // 500.
        position = std::clamp(position, 0, total_ - page_);
        needed_ = true;
    } else {
        page_ = 0;
        needed_ = false;
    }
    // 4. The platform's own bar.
    if (!bar_ && h) {
        w::ScrollInfo si;
        si.mask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
        si.max = needed_ ? total_ : 0;
        si.page = uint32_t(page_);
        si.pos = position;
        w::setScrollInfo(h, platformBar(), si, true);
    }
    // 5. The content follows the position.
    int32_t shift = position_ - position;
    position_ = position;
    moveContent(component, shift);
    offset_ += shift;
    // 6. - 7.
    bool wasShown = bar_ && bar_->isVisibleFlag();
    showAxis(component, isShown());
    // Runs while busy_ is still held, so any update() it triggers returns at once.
    if (auto* container = dynamic_cast<IContainer*>(component)) container->doLayout();
    if (bar_) bar_->repaint();
    --busy_;
    // A bar that appeared or went away changed the page: measure once more.
    if (bar_ && wasShown != bar_->isVisibleFlag() && !remeasuring_) {
        remeasuring_ = true;
        update(component);
        remeasuring_ = false;
    }
}

void ScrollInfo::scrollBy(IComponent* component, int32_t delta) {
    if (!isShown()) return;
    // delta becomes the step actually taken: with total 800 and page 300, +60 from 480 scrolls
    // only 20, and an anchored axis moves its anchor by the same 20.
    int32_t position = std::clamp(position_ + delta, 0, std::max(total_ - page_, 0));
    delta = position - position_;
    if (delta == 0) return;
    position_ = position;
    if (!bar_)
        if (w::Hwnd h = Wnd::handleOf(component)) w::setScrollPos(h, platformBar(), position_, true);
    moveContent(component, -delta);
    offset_ -= delta;
    if (anchored_) anchor_ += delta;
}

void ScrollInfo::reset(IComponent* component) {
    if (!bar_)
        if (w::Hwnd h = Wnd::handleOf(component)) {
            w::ScrollInfo si;
            si.mask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
            w::setScrollInfo(h, platformBar(), si, true);
        }
    needed_ = anchored_ = false;
    position_ = total_ = page_ = anchor_ = offset_ = 0;
    disabled_ = true;
}

void ScrollInfo::setScrollable(IComponent* component, bool scrollable) {
    if (scrollable == scrollable_) return;
    scrollable_ = scrollable;
    // Turning on replays offset_ before update() measures again; turning off hides the axis, then
    // moves the content back and keeps offset_ for next time.
    if (scrollable) {
        moveContent(component, offset_);
        setDisabled(component, false);
    } else {
        setDisabled(component, true);
        moveContent(component, -offset_);
    }
}

void ScrollInfo::setDisabled(IComponent* component, bool disabled) {
    if (disabled == disabled_) return;
    bool wasShown = isShown();
    disabled_ = disabled;
    if (disabled)
        showAxis(component, false);
    else if (scrollable_ && wasShown != isShown())
        showAxis(component, isShown());
    update(component);
}

} // namespace s::gui::scrollbar::win
