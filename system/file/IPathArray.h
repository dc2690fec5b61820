#pragma once
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::file {

class IPath;

// An owning list of paths.
class IPathArray : public base::IObject, public virtual thread::IPoolable {
public:
    virtual uint32_t count() const = 0;
    virtual IPath* getPath(uint32_t i) const = 0;
};

} // namespace s::file
