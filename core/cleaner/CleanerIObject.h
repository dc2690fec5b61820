#pragma once
#include "core/base/IDestructor.h"

namespace s::cleaner {

// Deletes an object through its virtual destructor. The slot holds the object's
// s::base::IObject pointer (the identity pools and owning arrays store).
class CleanerIObject : public base::IDestructor {
public:
    static CleanerIObject& instance();
    void destroy(void** slot) override;
};

} // namespace s::cleaner
