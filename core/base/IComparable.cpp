/*
 * Default identity semantics for IComparable: a given comparator decides every result; without one
 * an object ranks by its address, equals only itself, and hashes like every other object of its
 * class. The NoCase forms fall back to the case-sensitive ones.
 */
#include "core/base/IComparable.h"

#include "core/base/IComparator.h"

#include <cstdint>
#include <typeinfo>

namespace s::base {

int32_t IComparable::compare(const IComparable* other, IComparator* comparator) const {
    if (comparator) return comparator->compare(this, other);
    // Checked before the address test so that comparing an object with itself gives 0 and not 1.
    if (other == this) return 0;
    auto mine = reinterpret_cast<uintptr_t>(this);
    auto theirs = reinterpret_cast<uintptr_t>(other);
    // Address order: with this at 0x1000 and other at 0x2000 the result is -1, and swapped it is
    // 1; it is never 0 for two distinct objects.
    return mine < theirs ? -1 : 1;
}

int32_t IComparable::compareNoCase(const IComparable* other, IComparator* comparator) const {
    if (comparator) return comparator->compareNoCase(this, other);
    return compare(other, nullptr);
}

bool IComparable::equals(const IComparable* other, IComparator* comparator) const {
    if (comparator) return comparator->compare(this, other) == 0;
    return compare(other, nullptr) == 0;
}

bool IComparable::equalsNoCase(const IComparable* other, IComparator* comparator) const {
    if (comparator) return comparator->compareNoCase(this, other) == 0;
    return compareNoCase(other, nullptr) == 0;
}

uint32_t IComparable::hash() const {
    // The class's identity: the same for all objects of one class.
    auto h = typeid(*this).hash_code();
    return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t IComparable::hashNoCase() const { return hash(); }

} // namespace s::base
