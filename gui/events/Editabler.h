#pragma once
// Makes its targets editable when its owner reports an event (see Link).
#include "core/thread/Pool.h"
#include "gui/events/Link.h"

namespace s::gui::events {

class Editabler : public Link {
    S_POOLED_OBJECT(Editabler, u"s_gui_events_Editabler")
  protected:
    void apply(IComponent* target) override { target->setEditable(true); }
};

} // namespace s::gui::events
