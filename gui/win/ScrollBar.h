#pragma once
// A skinned scroll bar for one axis of a component (the scroll box's viewport): arrows step by
// lines, the track by pages, both repeating while held (first after 500 ms, then every 100 ms);
// the thumb drags. Its range and position live in its scroll info.
#include "core/thread/Pool.h"
#include "gui/scrollbar/IBar.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::drawer {
class IScrollBar;
class ISkin;
} // namespace s::gui::drawer
namespace s::gui::drawer::scrollbar::win {
class Thin;
}
namespace s::gui::scrollbar::win {
class ScrollInfo;
}

namespace s::gui::win {

class ScrollBar : public ComponentBase<scrollbar::IBar> {
    S_POOLED_OBJECT(ScrollBar, u"s_gui_win_ScrollBar")
  public:
    static constexpr uintptr_t kFirstRepeat = 1;
    static constexpr uintptr_t kRepeat = 2;
    static constexpr uint32_t kFirstRepeatMs = 500;
    static constexpr uint32_t kRepeatMs = 100;

    ScrollBar();
    ~ScrollBar() override;
    void reset() override;

    // A bar of the orientation (ScrollInfo::kHorizontal or kVertical), 100 % long.
    static ScrollBar* newScrollBar(int32_t orientation);
    void setOrientation(int32_t orientation);
    bool isHorizontal() const;

    // Scrolls `component` (whose first child is the content): follows its layout passes when
    // it is a box, and makes the axis scrollable.
    void attachTo(IComponent* component);
    IComponent* getComponent() const { return component_; }
    void scrollBy(int32_t delta);
    scrollbar::win::ScrollInfo* getInfo() const { return info_; }
    // The other bar of the scroll box: while it is shown this bar leaves the corner free.
    void setPartner(ScrollBar* partner) { partner_ = partner; }

    void setSkinDrawer(drawer::IScrollBar* drawer);
    void setSkin(drawer::ISkin* skin);
    drawer::IScrollBar* getDrawer() const;
    int32_t getThickness() const override;
    bool isVisibleFlag() const override { return ComponentBase::isVisibleFlag(); }

    int32_t getPressedPart() const { return pressedPart_; }
    bool isDraggingThumb() const { return draggingThumb_; }
    // The arrow or the thumb under the pointer (drawn in the hover look), or -1.
    int32_t getHoverPart() const { return hoverPart_; }
    bool isHovering() const { return hoverPart_ >= 0; }

    // Hiding the bar also lays its parent out again, so the viewport takes the room.
    void setVisible(bool show, bool recursive) override;
    void handleEvent(base::IObject* source, int32_t code) override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  private:
    int32_t hitTest(int32_t x, int32_t y) const;
    bool partnerShown() const;
    void step(int32_t part);
    void press(int32_t x, int32_t y);
    void repeat(uintptr_t timer);
    void move(plat::WParam keys, int32_t x, int32_t y);
    void buttonUp();
    void paint();

    scrollbar::win::ScrollInfo* info_ = nullptr;
    drawer::scrollbar::win::Thin* own_ = nullptr;
    drawer::IScrollBar* skinDrawer_ = nullptr;
    IComponent* component_ = nullptr;
    ScrollBar* partner_ = nullptr;
    int32_t pressedPart_ = -1;
    int32_t hoverPart_ = -1;
    bool pressed_ = false, draggingThumb_ = false;
    int32_t pressCoordinate_ = 0, pressPosition_ = 0;
};

} // namespace s::gui::win
