#pragma once
// The bar that shows one axis of a component's scrolling state (win::ScrollInfo): the state
// asks it how thick it is and whether it is set to show, and shows, hides and repaints it as
// a component. The toolkit's skinned scroll bar (gui::win::ScrollBar) is one.
#include <cstdint>

#include "gui/IComponent.h"

namespace s::gui::scrollbar {

class IBar : public IComponent {
  public:
    // Across the axis, in pixels.
    virtual int32_t getThickness() const = 0;
    // Set to show (a bar without a native window yet still answers true once shown).
    virtual bool isVisibleFlag() const = 0;
};

} // namespace s::gui::scrollbar
