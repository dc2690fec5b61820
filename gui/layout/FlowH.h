#pragma once
#include "core/thread/Pool.h"
#include "gui/ILayoutManager.h"

namespace s::gui::layout {

// Lays a container out with the flow, alignments and gaps 0. Holds no state: containers share
// one instance.
class FlowH : public ILayoutManager {
    S_POOLED_OBJECT(FlowH, u"s_gui_layout_FlowH")
  public:
    void reset() override {}
    void layoutContainer(IContainer* container) override;
    // The instance containers without a manager of their own use.
    static FlowH* shared();
};

} // namespace s::gui::layout
