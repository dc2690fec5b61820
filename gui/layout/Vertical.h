#pragma once
#include "core/thread/Pool.h"
#include "gui/ILayoutManager.h"

namespace s::gui::layout {

// Lays a container out with the column, alignments and gaps 0. Holds no state: containers share
// one instance.
class Vertical : public ILayoutManager {
    S_POOLED_OBJECT(Vertical, u"s_gui_layout_Vertical")
  public:
    void reset() override {}
    void layoutContainer(IContainer* container) override;
    // The instance containers without a manager of their own use.
    static Vertical* shared();
};

} // namespace s::gui::layout
