/*
 * One lazily created shared comparator; compare copies a Value from each of the two element
 * addresses and returns -1, 0 or 1 by their order.
 */
#include "core/comp/CompU32.h"

#include <cstring>
#include <new>

namespace s::comp {

CompU32* CompU32::instance() {
    static CompU32* shared = new CompU32();
    return shared;
}

int32_t CompU32::compare(const void* a, const void* b) {
    Value x;
    Value y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// nothrow allocation gives null when memory runs out.
base::IObject* CompU32::newInstance() { return new (std::nothrow) CompU32(); }

} // namespace s::comp
