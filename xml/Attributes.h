#pragma once
#include "core/base/IObject.h"
#include "core/col/_array/ArrayP.h"

#include <cstdint>

namespace s::xml {

// The attribute records of one element, in document order. A record holds a name and a
// value, each a separately allocated zero-terminated copy; the value is kept escaped, as
// it appears in a file. A record with an empty name holds element text. The records come
// from the process-wide AttrFactory and go back to it when removed or when the array is
// released.
class Attributes : public base::IObject {
public:
    Attributes();
    ~Attributes() override;
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    const char16_t* getClassName() const override { return u"s_xml_Attributes"; }
    // Attribute lists are parts of their node and are not pooled: a new, empty list.
    base::IObject* newInstance() override;

    int32_t count() const { return static_cast<int32_t>(records_.count()); }
    const char16_t* nameAt(int32_t i) const;
    int32_t nameLengthAt(int32_t i) const;
    const char16_t* valueAt(int32_t i) const;
    int32_t valueLengthAt(int32_t i) const;

    // Appends a record with copies of the name and of the (already escaped) value; an empty
    // or null name makes an element-text record. Lengths of -1 mean: up to the terminating zero.
    void add(const char16_t* name, int32_t nameLength, const char16_t* value, int32_t valueLength);
    // The index of the first record whose name equals `name` ignoring case (the empty name
    // finds the first element-text record), or -1.
    int32_t indexOf(const char16_t* name) const;
    void removeAt(int32_t i);
    // Gives every record back to the factory.
    void clear();

private:
    col::_array::ArrayP records_;
};

} // namespace s::xml
