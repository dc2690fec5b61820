#pragma once
// Disables its targets when its owner reports an event (see Link).
#include "core/thread/Pool.h"
#include "gui/events/Link.h"

namespace s::gui::events {

class Disabler : public Link {
    S_POOLED_OBJECT(Disabler, u"s_gui_events_Disabler")
  protected:
    void apply(IComponent* target) override { target->setEnabled(false); }
};

} // namespace s::gui::events
