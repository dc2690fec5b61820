#pragma once
#include "core/base/IComparable.h"

namespace s::base {

// Root of every class: a literal class-name text ("s_video_StreamInfo") and a fresh
// instance of the same class, taken from the class's pool in its reset state.
class IObject : public IComparable {
public:
    virtual const char16_t* getClassName() const = 0;
    virtual IObject* newInstance() = 0;
};

} // namespace s::base
