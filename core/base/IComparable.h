#pragma once
#include <cstdint>

namespace s::base {

class IComparator;

// Ordering, equality and hashing of objects. The defaults give identity semantics:
// an object equals only itself and all objects of one class share one hash.
// Classes with a value identity (texts, arrays, paths) override them.
class IComparable {
public:
    virtual ~IComparable() = default;
    // With a comparator: comparator->compare(this, other). Without: identity order by address.
    virtual int32_t compare(const IComparable* other, IComparator* comparator = nullptr) const;
    virtual int32_t compareNoCase(const IComparable* other, IComparator* comparator = nullptr) const;
    virtual bool equals(const IComparable* other, IComparator* comparator = nullptr) const;
    virtual bool equalsNoCase(const IComparable* other, IComparator* comparator = nullptr) const;
    // Default: the same value for every object of the class, different between classes.
    virtual uint32_t hash() const;
    virtual uint32_t hashNoCase() const;
};

} // namespace s::base
