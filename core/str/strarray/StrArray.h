#pragma once
// A pooled list of texts that owns its elements: they go back to the text pool when the
// list is released or its storage is released.
//
//   StrArray* parts = line->split(u',');
//   for (uint32_t i = 0; i < parts->count(); ++i) use(parts->at(i));
//   parts->release();
#include "core/col/_array/ArrayP.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::str::strarray {

class StrArray final : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(StrArray, u"s_str_strarray_StrArray")

  public:
    StrArray();
    // Deletes the elements outright (the pools may already be gone at process exit).
    ~StrArray() override;
    StrArray(const StrArray&) = delete;
    StrArray& operator=(const StrArray&) = delete;

    // Gives every element back to the text pool.
    void reset() override;

    uint32_t count() const { return array.count(); }
    strbuffer::StrBuffer* at(uint32_t i) const {
        return static_cast<strbuffer::StrBuffer*>(static_cast<base::IObject*>(array.get(i)));
    }
    // Takes ownership of a pooled text.
    void add(strbuffer::StrBuffer* text) { array.add(static_cast<base::IObject*>(text)); }

    // The elements, StrBuffer pointers stored by their IObject identity (as the pools
    // keep objects); its disposer is the text pool.
    col::_array::ArrayP array;
};

// Linear search with equalsNoCase; true and the index of the first match.
bool containsNoCase(const StrArray* array, const IStr* text, uint32_t* outIndex);
bool containsNoCase(const StrArray* array, const char16_t* text, uint32_t* outIndex);
// Appends newStr(text).
void addText(StrArray* array, const char16_t* text);
// Stable sort by compareTextNoCase, ascending.
void sortNoCase(StrArray* array);

} // namespace s::str::strarray
