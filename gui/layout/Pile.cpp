/*
 * Runs the pile layout with alignments 0 on a container; shared() always returns one lazily made
 * instance.
 */
#include "gui/layout/Pile.h"

#include "gui/IContainer.h"
#include "gui/layout/Layouts.h"

namespace s::gui::layout {

void Pile::layoutContainer(IContainer* container) {
    if (container) Layouts::pile(container, 0, 0, nullptr);
}

Pile* Pile::shared() {
    static Pile* instance = new Pile;
    return instance;
}

} // namespace s::gui::layout
