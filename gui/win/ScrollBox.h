#pragma once
// A viewport over one content component with a vertical and a horizontal scroll bar. The
// content moves inside the viewport (its origin shifts); the bars appear only when the content
// is larger than the viewport. Optionally anchored (a point of the content stays in the middle
// when the viewport changes size) and drag-scrolled with the left button, where a click brings
// the clicked point to the middle.
#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "gui/IContainer.h"
#include "gui/win/ContainerBase.h"

namespace s::gui {
class IBox;
}
namespace s::gui::drawer {
class ISkin;
}

namespace s::gui::win {

class ScrollBar;

class ScrollBox : public ContainerBase<IContainer> {
    S_POOLED_OBJECT(ScrollBox, u"s_gui_win_ScrollBox")
  public:
    // The event wheel listeners receive (the source is the scroll box).
    static constexpr int32_t kWheel = 2;
    // Pixels per wheel line.
    static constexpr int32_t kWheelStep = 15;

    ScrollBox();
    ~ScrollBox() override;
    void reset() override;

    // The viewport (full size, no minimum of its own so it never forces its parent larger)
    // beside the vertical bar, above the horizontal bar; non-negative percentages become the
    // scroll box's percentage width and height. The box is scrollable.
    static ScrollBox* newScrollBox(int32_t percentWidth = -1, int32_t percentHeight = -1);

    // Puts the content into the viewport.
    void add(IComponent* child) override;
    IBox* getViewport() const { return viewport_; }
    ScrollBar* getVerticalBar() const { return verticalBar_; }
    ScrollBar* getHorizontalBar() const { return horizontalBar_; }

    void setScrollable(bool scrollable);
    bool isScrollable() const { return scrollable_; }
    void scrollBy(int32_t dx, int32_t dy);
    void setAnchored(bool anchored);
    bool isAnchored() const { return anchored_; }
    int32_t getAnchorX() const;
    int32_t getAnchorY() const;
    void setAnchor(int32_t x, int32_t y);
    void resetScrolling();
    void setDisabled(bool disabled);
    bool isDisabled() const { return disabled_; }
    int32_t getVerticalBarThickness() const;
    int32_t getHorizontalBarThickness() const;
    int32_t getVisibleVerticalBarThickness() const;
    int32_t getVisibleHorizontalBarThickness() const;
    void addWheelListener(events::IEventListener* listener);
    int32_t getWheelLines() const { return wheelLines_; }
    void setDragScroll(bool dragScroll) { dragScroll_ = dragScroll; }
    bool isDragScroll() const { return dragScroll_; }
    bool isDragging() const { return dragging_; }
    // Scrollable and a bar shown.
    bool isScrolling() const;
    void setSkin(drawer::ISkin* skin);

    void doLayout() override;
    // Follows the skin a skinner it listens to makes current.
    void handleEvent(base::IObject* source, int32_t code) override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  protected:
    void afterAttach() override;

  private:
    void attachBars();
    plat::LResult hitTest(plat::WParam wParam, plat::LParam lParam);
    void press(plat::LParam lParam);
    void drag(plat::LParam lParam);
    void buttonUp(plat::LParam lParam);
    plat::LResult wheel(plat::WParam wParam, plat::LParam lParam);
    plat::Point toScreen(plat::LParam lParam) const;

    IBox* outer_ = nullptr;
    IBox* viewport_ = nullptr;
    ScrollBar* verticalBar_ = nullptr;
    ScrollBar* horizontalBar_ = nullptr;
    bool scrollable_ = false, anchored_ = false, disabled_ = false, dragScroll_ = false, dragging_ = false;
    plat::Point pressPoint_{0, 0}, lastPoint_{0, 0};
    int32_t wheelLines_ = 0;
    col::_array::ArrayP* wheelListeners_ = nullptr;
};

} // namespace s::gui::win
