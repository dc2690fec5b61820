#pragma once
#include "core/thread/PoolerBase.h"

namespace s::thread {

// A pool of items that a subclass knows how to make, keep and dispose of.
class Factory : public PoolerBase {
public:
    const char16_t* getClassName() const override { return u"s_thread_Factory"; }
};

} // namespace s::thread
