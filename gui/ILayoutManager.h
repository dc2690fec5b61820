#pragma once
// A layout algorithm packaged as an object: it sizes and places a container's children.
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

namespace s::gui {

class IContainer;

class ILayoutManager : public base::IObject, public virtual thread::IPoolable {
  public:
    virtual void layoutContainer(IContainer* container) = 0;
};

} // namespace s::gui
