/*
 * Builds and runs the status bar. The constructor takes a drawer from the pool that the bar owns
 * and deletes; reset puts that drawer back to a grip-less state. newStatusBar assembles the text
 * area and grip boxes and records both. setContent and add route children, and setSkin or
 * handleEvent swap the drawer. The height queries and WM_PAINT both go through getDrawer, so the
 * bar's own drawer is used whenever no skin drawer is set.
 */
#include "gui/win/StatusBar.h"

#include "gui/drawer/ISkin.h"
#include "gui/drawer/statusbar/win/Basic.h"
#include "gui/win/Box.h"
#include "gui/win/ResizeGrip.h"

namespace s::gui::win {

namespace gdi = plat::gdi;

StatusBar::StatusBar() : own_(thread::take<drawer::statusbar::win::Basic>()) {
    reset();
}

StatusBar::~StatusBar() {
    // reset calls own_->reset(), so own_ can only be deleted after it.
    reset();
    delete own_;
}

void StatusBar::reset() {
    resetContainer();
    own_->reset();
    // The bar has a grip of its own; the drawer's would be a second one.
    own_->setGrip(false);
    skinDrawer_ = nullptr;
    textArea_ = nullptr;
    grip_ = nullptr;
}

StatusBar* StatusBar::newStatusBar() {
    auto* bar = thread::take<StatusBar>();
    auto* grip = thread::take<ResizeGrip>();
    auto* gripBox = thread::take<Box>();
    gripBox->setLayoutRow();
    gripBox->setPercentHeight(100, false);
    gripBox->alignRight();
    gripBox->alignBottom();
    gripBox->add(grip);
    auto* text = thread::take<Box>();
    text->setLayoutRow();
    text->setPercentWidth(100, false);
    text->setPercentHeight(100, false);
    text->alignLeft();
    text->alignMiddle();
    auto* outer = thread::take<Box>();
    outer->setLayoutRow();
    outer->setPercentWidth(100, false);
    outer->setPercentHeight(100, false);
    outer->alignLeft();
    outer->alignTop();
    outer->add(text);
    outer->add(gripBox);
    // setContent nulls textArea_ and grip_, so they are assigned only after it.
    bar->setContent(outer);
    bar->textArea_ = text;
    bar->grip_ = grip;
    // Full width; -1 leaves the height without a percentage, so it comes from the height queries
    // below.
    bar->setPercentSize(100, -1);
    return bar;
}

void StatusBar::setContent(IComponent* content) {
    removeAll(true);
    // Both pointed into the content that removeAll just took away.
    textArea_ = nullptr;
    grip_ = nullptr;
    if (content) ContainerBase::add(content);
    if (handle()) doLayout();
}

void StatusBar::add(IComponent* child) {
    if (!child) return;
    // Without a text area each add replaces the whole content, so a second add drops the first
    // child.
    if (textArea_)
        textArea_->add(child);
    else
        setContent(child);
}

void StatusBar::setSkinDrawer(drawer::IStatusBar* drawer) {
    skinDrawer_ = drawer;
    // The bar's height depends on the drawer's height, so the parent lays out again.
    if (parent_) parent_->relayout();
    repaint();
}

void StatusBar::setSkin(drawer::ISkin* skin) {
    if (grip_) grip_->setButtonDrawer(skin ? skin->getButton() : nullptr);
    setSkinDrawer(skin ? skin->getStatusBar() : nullptr);
}

drawer::IStatusBar* StatusBar::getDrawer() const {
    return skinDrawer_ ? skinDrawer_ : own_;
}

int32_t StatusBar::getMinimumHeight() const {
    if (fixedHeight_ >= 0) return fixedHeight_;
    // For example, content needing 18 and a drawer height of 22 gives 22.
    return std::max(ContainerBase::getMinimumHeight(), getDrawer()->getHeight());
}

int32_t StatusBar::getPreferredHeight() const {
    if (fixedHeight_ >= 0) return fixedHeight_;
    return std::max(ContainerBase::getPreferredHeight(), getDrawer()->getHeight());
}

void StatusBar::handleEvent(base::IObject* source, int32_t code) {
    if (drawer::ISkin* skin = changedSkin(source, code)) setSkin(skin);
}

bool StatusBar::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
    if (message == plat::WM_PAINT) {
        paint();
        result = 0;
        return true;
    }
    if (message == plat::WM_NCHITTEST) {
        // Its own area is background: the mouse goes through to the window beneath (its
        // controls answer for themselves).
        result = plat::HTTRANSPARENT;
        return true;
    }
    return ContainerBase::handleMessage(result, message, wParam, lParam);
}

void StatusBar::paint() {
    paintBuffered([this](gdi::Hdc mem, int32_t w, int32_t h) {
        // The background is filled first, and the drawer paints over it in the memory context.
        gdi::fillSolidRect(mem, plat::Rect{0, 0, w, h}, backgroundColor_);
        getDrawer()->paint(mem, 0, 0, w, h);
    });
}

} // namespace s::gui::win
