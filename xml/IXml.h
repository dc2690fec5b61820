#pragma once
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

namespace s::xml {

// The element interface. Its operations are those of s::xml::Node, which is the only
// implementation; code that only reads documents may hold an IXml.
class IXml : public base::IObject, public virtual thread::IPoolable {};

} // namespace s::xml
