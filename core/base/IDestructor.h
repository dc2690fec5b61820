#pragma once

namespace s::base {

// Disposes of the item a slot points to and nulls the slot; a null slot is left alone.
class IDestructor {
public:
    virtual ~IDestructor() = default;
    virtual void destroy(void** slot) = 0;
};

} // namespace s::base
