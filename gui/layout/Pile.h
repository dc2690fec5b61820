#pragma once
#include "core/thread/Pool.h"
#include "gui/ILayoutManager.h"

namespace s::gui::layout {

// Lays a container out with the pile, alignments and gaps 0. Holds no state: containers share
// one instance.
class Pile : public ILayoutManager {
    S_POOLED_OBJECT(Pile, u"s_gui_layout_Pile")
  public:
    void reset() override {}
    void layoutContainer(IContainer* container) override;
    // The instance containers without a manager of their own use.
    static Pile* shared();
};

} // namespace s::gui::layout
