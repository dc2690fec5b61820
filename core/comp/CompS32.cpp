/*
 * One lazily created shared comparator; compare copies a Value from each of the two element
 * addresses and returns -1, 0 or 1 by their order.
 */
#include "core/comp/CompS32.h"

#include <cstring>
#include <new>

namespace s::comp {

CompS32* CompS32::instance() {
    static CompS32* shared = new CompS32();
    return shared;
}

int32_t CompS32::compare(const void* a, const void* b) {
    Value x;
    Value y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// nothrow allocation gives null when memory runs out.
base::IObject* CompS32::newInstance() { return new (std::nothrow) CompS32(); }

} // namespace s::comp
