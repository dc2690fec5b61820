#pragma once
// The scrolling state of one axis of a component whose first child is the content that moves,
// in pixels: the content's extent, the visible page, the position, how far the content has been
// moved, and whether the axis is needed, disabled, anchored (a point of the content is kept at
// the middle of the page) and scrollable. The axis is shown by a skinned scroll bar, or by the
// component's own platform scroll bar when there is none.
#include <cstdint>

#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"
#include "core/thread/Pool.h"

namespace s::gui {
class IComponent;
}
namespace s::gui::scrollbar {
class IBar;
}

namespace s::gui::scrollbar::win {

class ScrollInfo : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(ScrollInfo, u"s_gui_scrollbar_win_ScrollInfo")
  public:
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 2;
    // A line step, in pixels.
    static constexpr int32_t kLine = 60;

    ScrollInfo() { reset(); }
    void reset() override;

    // Measures the page and the content again and keeps the position within them (anchored:
    // around the anchor); moves the content by any change of the position.
    void update(IComponent* component);
    // Scrolls by `delta` pixels, kept within 0 .. total - page; nothing unless shown.
    void scrollBy(IComponent* component, int32_t delta);
    // Clears the state (the axis disabled) and the platform scroll bar's information.
    void reset(IComponent* component);
    // Off: the content goes back to its unscrolled place and the axis is hidden; on: the
    // content moves to its scrolled place again.
    void setScrollable(IComponent* component, bool scrollable);
    void setDisabled(IComponent* component, bool disabled);

    bool isShown() const { return needed_ && !disabled_; }
    // The bar's thickness (0 while the axis is not shown).
    int32_t getVisibleThickness() const { return isShown() ? getThickness() : 0; }
    int32_t getThickness() const;

    int32_t getOrientation() const { return orientation_; }
    void setOrientation(int32_t orientation) { orientation_ = orientation; }
    bool isHorizontal() const { return orientation_ == kHorizontal; }
    bool isNeeded() const { return needed_; }
    bool isDisabled() const { return disabled_; }
    bool isAnchored() const { return anchored_; }
    void setAnchored(bool anchored) { anchored_ = anchored; }
    bool isScrollable() const { return scrollable_; }
    int32_t getPosition() const { return position_; }
    int32_t getTotal() const { return total_; }
    int32_t getPage() const { return page_; }
    int32_t getAnchor() const { return anchor_; }
    void setAnchor(int32_t anchor) { anchor_ = anchor; }
    int32_t getOffset() const { return offset_; }
    IBar* getBar() const { return bar_; }
    void setBar(IBar* bar) { bar_ = bar; }

  private:
    void moveContent(IComponent* component, int32_t shift);
    void showAxis(IComponent* component, bool show);
    int32_t platformBar() const;

    int32_t orientation_ = kVertical;
    bool needed_ = false, disabled_ = true, anchored_ = false, scrollable_ = false;
    int32_t busy_ = 0;
    bool remeasuring_ = false;
    int32_t position_ = 0, total_ = 0, page_ = 0, anchor_ = 0, offset_ = 0;
    IBar* bar_ = nullptr;
};

} // namespace s::gui::scrollbar::win
