#pragma once
// The listener protocol of the toolkit: an object reports an event as a signed code whose
// meaning depends on the reporting object (a component, a window's localizer or skinner, a
// drop target). Lists of listeners are notified in registration order; a reporting object
// never releases its listeners.
#include <cstdint>

namespace s::base {
class IObject;
}

namespace s::gui::events {

class IEventListener {
  public:
    virtual ~IEventListener() = default;
    virtual void handleEvent(base::IObject* source, int32_t eventCode) = 0;
};

} // namespace s::gui::events
