#pragma once
#include "core/base/IDestructor.h"

namespace s::cleaner {

// Frees raw memory that was allocated with the plain allocator's new (::operator new).
class CleanerRawObject : public base::IDestructor {
public:
    static CleanerRawObject& instance();
    void destroy(void** slot) override;
};

} // namespace s::cleaner
