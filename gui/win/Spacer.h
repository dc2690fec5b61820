#pragma once
// The spacer (see ISpacer): a transparent component of the toolkit's window class, 1 × 1
// fixed after reset.
#include <utility>

#include "core/thread/Pool.h"
#include "gui/IBox.h"
#include "gui/ISpacer.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::win {

class Spacer : public ComponentBase<ISpacer> {
    S_POOLED_OBJECT(Spacer, u"s_gui_win_Spacer")
  public:
    Spacer() { reset(); }
    void reset() override {
        resetComponent();
        transparent_ = true;
        fixedWidth_ = fixedHeight_ = 1;
        vertical_ = false;
        boxParent_ = nullptr;
        parentBox_ = nullptr;
    }
    [[nodiscard]] bool setParent(IComponent* parent) override {
        bool done = ComponentBase::setParent(parent);
        boxParent_ = parent_;
        parentBox_ = dynamic_cast<const IBox*>(parent_);
        return done;
    }
    void setHorizontal() override { orient(false); }
    void setVertical() override { orient(true); }
    bool isVertical() const override { return vertical_; }
    void setPercentWidth(int32_t p) override { percentWidth_ = p, fixedWidth_ = -1; }
    void setPercentHeight(int32_t p) override { percentHeight_ = p, fixedHeight_ = -1; }
    void setFixedWidth(int32_t px) override { fixedWidth_ = px, percentWidth_ = -1; }
    void setFixedHeight(int32_t px) override { fixedHeight_ = px, percentHeight_ = -1; }

    int32_t getMinimumWidth() const override { return acrossRow() ? 0 : ComponentBase::getMinimumWidth(); }
    int32_t getPreferredWidth() const override {
        return acrossRow() ? 0 : ComponentBase::getPreferredWidth();
    }
    int32_t getMinimumHeight() const override {
        return acrossColumn() ? 0 : ComponentBase::getMinimumHeight();
    }
    int32_t getPreferredHeight() const override {
        return acrossColumn() ? 0 : ComponentBase::getPreferredHeight();
    }

  private:
    void orient(bool vertical) {
        std::swap(percentWidth_, percentHeight_);
        std::swap(fixedWidth_, fixedHeight_);
        vertical_ = vertical;
    }
    // Every layout pass asks each spacer for its sizes: the parent's box interface is looked
    // up when the parent is set, and again only for a parent that came another way.
    int32_t parentKind() const {
        const IBox* box = parent_ == boxParent_ ? parentBox_ : dynamic_cast<const IBox*>(parent_);
        return box ? box->getLayoutKind() : -1;
    }
    bool acrossRow() const { return vertical_ && parentKind() == IBox::kRow; }
    bool acrossColumn() const { return !vertical_ && parentKind() == IBox::kColumn; }

    bool vertical_ = false;
    const IComponent* boxParent_ = nullptr;
    const IBox* parentBox_ = nullptr;
};

} // namespace s::gui::win
