#pragma once
// Empty, transparent room between components. A horizontal spacer takes no height in a
// column and a vertical one no width in a row.
#include "gui/IComponent.h"

namespace s::gui {

class ISpacer : public IComponent {
  public:
    // Each swaps the width and height settings (percentage and fixed) and sets the orientation.
    virtual void setHorizontal() = 0;
    virtual void setVertical() = 0;
    virtual bool isVertical() const = 0;
    virtual void setPercentWidth(int32_t percent) = 0;
    virtual void setPercentHeight(int32_t percent) = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
};

} // namespace s::gui
