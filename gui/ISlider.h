#pragma once
// A thumb the user moves along a range; the change listeners hear of the user's moves.
#include "gui/IComponent.h"

namespace s::gui {

class ISlider : public IComponent {
  public:
    static constexpr int32_t kChanged = 0;
    virtual void setRange(int32_t min, int32_t max) = 0;
    // A change made by the program: the listeners do not hear of it.
    virtual void setPosition(int32_t position) = 0;
    virtual int32_t getPosition() const = 0;
    virtual void addChangeListener(events::IEventListener* l) = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
    virtual void setPercentWidth(int32_t percent) = 0;
    virtual void setPercentHeight(int32_t percent) = 0;
};

} // namespace s::gui
