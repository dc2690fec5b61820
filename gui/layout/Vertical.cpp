/*
 * Runs the column layout with alignments and gap 0 on a container; shared() always returns one
 * lazily made instance.
 */
#include "gui/layout/Vertical.h"

#include "gui/IContainer.h"
#include "gui/layout/Layouts.h"

namespace s::gui::layout {

void Vertical::layoutContainer(IContainer* container) {
    if (container) Layouts::column(container, 0, 0, 0, nullptr);
}

Vertical* Vertical::shared() {
    static Vertical* instance = new Vertical;
    return instance;
}

} // namespace s::gui::layout
