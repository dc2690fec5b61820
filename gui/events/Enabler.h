#pragma once
// Enables its targets when its owner reports an event (see Link).
#include "core/thread/Pool.h"
#include "gui/events/Link.h"

namespace s::gui::events {

class Enabler : public Link {
    S_POOLED_OBJECT(Enabler, u"s_gui_events_Enabler")
  protected:
    void apply(IComponent* target) override { target->setEnabled(true); }
};

} // namespace s::gui::events
