#pragma once
// Makes its targets read-only when its owner reports an event (see Link).
#include "core/thread/Pool.h"
#include "gui/events/Link.h"

namespace s::gui::events {

class UnEditabler : public Link {
    S_POOLED_OBJECT(UnEditabler, u"s_gui_events_UnEditabler")
  protected:
    void apply(IComponent* target) override { target->setEditable(false); }
};

} // namespace s::gui::events
