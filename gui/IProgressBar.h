#pragma once
// A bar showing how far a piece of work has come.
#include "gui/IComponent.h"

namespace s::gui {

class IProgressBar : public IComponent {
  public:
    virtual void setRange(int32_t min, int32_t max) = 0;
    virtual void setPosition(int32_t position) = 0;
    virtual int32_t getPosition() const = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
    virtual void setPercentWidth(int32_t percent) = 0;
    virtual void setPercentHeight(int32_t percent) = 0;
};

} // namespace s::gui
