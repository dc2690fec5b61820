#pragma once
// A component that holds an ordered list of children and places them with a layout.
#include "gui/IComponent.h"

namespace s::gui {

class ILayoutManager;

class IContainer : public IComponent {
  public:
    virtual void doLayout() = 0;
    // The manager set explicitly, otherwise the container's shared default.
    virtual ILayoutManager* getLayoutManager() = 0;
    virtual void setLayoutManager(ILayoutManager* manager) = 0;
};

} // namespace s::gui
