#pragma once
#include <atomic>
// The resize grip of a status bar: a 12 x 12 square at the bottom-right corner that resizes the
// top-level window while the left button drags it. It paints the skin button drawer's
// "#Resizer" glyph, or the classic dotted grip without a skin.
#include "core/thread/Pool.h"
#include "gui/IComponent.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::drawer {
class IButton;
}
namespace s::gui::drawer::statusbar::win {
class BasicResizer;
}

namespace s::gui::win {

class ResizeGrip : public ComponentBase<IComponent> {
    S_POOLED_OBJECT(ResizeGrip, u"s_gui_win_ResizeGrip")
  public:
    static constexpr int32_t kSize = 12;
    static constexpr const char16_t* kGlyph = u"#Resizer";

    ResizeGrip();
    ~ResizeGrip() override;
    void reset() override;

    // The skin's button drawer paints the glyph (null: the classic grip). Not owned.
    void setButtonDrawer(drawer::IButton* drawer);
    drawer::IButton* getButtonDrawer() const { return buttonDrawer_; }
    bool isDragging() const { return dragging_; }
    bool isHovering() const { return hovering_; }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  private:
    void paint();
    void press(plat::LParam lParam);
    void drag(plat::LParam lParam);
    void hover(plat::LParam lParam);
    plat::Point toScreen(plat::LParam lParam) const;

    drawer::IButton* buttonDrawer_ = nullptr;
    drawer::statusbar::win::BasicResizer* classic_ = nullptr;
    // Changed on the window's thread, asked on any.
    std::atomic<bool> dragging_{false};
    std::atomic<bool> hovering_{false};
    plat::Point anchor_{0, 0};
};

} // namespace s::gui::win
