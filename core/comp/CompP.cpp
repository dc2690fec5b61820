/*
 * One lazily created shared comparator; compare copies a pointer-sized value from each element
 * address and returns -1, 0 or 1 by unsigned address order.
 */
#include "core/comp/CompP.h"

#include <cstring>
#include <new>

namespace s::comp {

CompP* CompP::instance() {
    static CompP* shared = new CompP();
    return shared;
}

int32_t CompP::compare(const void* a, const void* b) {
    Value x;
    Value y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

base::IObject* CompP::newInstance() { return new (std::nothrow) CompP(); }

} // namespace s::comp
