#pragma once
#include "core/base/IDestructor.h"
#include "core/col/_array/ArrayBase.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {

// An array of pointers. With an `elementDisposer` set the array owns its elements:
// releasing the storage (reset, destruction) hands every element slot to the disposer,
// for example a class pool (elements go back to it) or s::cleaner::CleanerIObject.
class ArrayP : public ArrayBase {
    S_POOLED_OBJECT(ArrayP, u"s_col__array_ArrayP")
public:
    ArrayP() : ArrayBase(kPointerShift) {}
    ~ArrayP() override;

    // Disposes of the elements (when a disposer is set), then frees the storage.
    void releaseStorage() override;
    // releaseStorage(), then forgets the disposer: a recycled array owns nothing.
    void reset() override;

    const void* samples() const override;
    base::IComparator* comparator() const override;
    // The element's class name and its address in parentheses: s_x_Foo(140234...).
    // The elements must be objects (IObject pointers); a null one prints as "(0)".
    void appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const override;
    // Pointers have no hex form.
    void appendElementHex(str::strbuffer::StrBuffer*, const void*) const override {}
    str::strbuffer::StrBuffer* appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const override;

    void* get(uint32_t i) const { return data()[i]; }
    void set(uint32_t i, void* p) { data()[i] = p; }
    void** data() const { return reinterpret_cast<void**>(items_); }
    // Appends one pointer (a direct store unless the array is full).
    void add(void* p) { append(&p, 1); }

    base::IDestructor* elementDisposer = nullptr;
};

} // namespace s::col::_array
