/*
 * Lays out a container as a flow with both gaps 0 and alignment 0, using one shared instance that
 * is created on first use and never deleted.
 */
#include "gui/layout/FlowH.h"

#include "gui/IContainer.h"
#include "gui/layout/Layouts.h"

namespace s::gui::layout {

void FlowH::layoutContainer(IContainer* container) {
    if (container) Layouts::flow(container, 0, 0, 0, 0, nullptr);
}

FlowH* FlowH::shared() {
    static FlowH* instance = new FlowH;
    return instance;
}

} // namespace s::gui::layout
