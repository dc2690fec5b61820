#pragma once
#include <cstdint>

namespace s::base {

// Compares two items. For objects the arguments are their IComparable pointers
// (as IComparable::compare passes them); element comparators get element addresses.
class IComparator {
public:
    virtual ~IComparator() = default;
    virtual int32_t compare(const void* a, const void* b) = 0;
    virtual int32_t compareNoCase(const void* a, const void* b) { return compare(a, b); }
};

} // namespace s::base
