/*
 * Keeps a list of pooled texts whose array hands its elements back to the text pool: construction
 * and reset install that pool as the element disposer, while destruction deletes the elements
 * directly. The free functions search the list by no-case equality, append new texts and sort the
 * list in no-case order.
 */
#include "core/str/strarray/StrArray.h"

#include "core/col/_array/functions.h"
#include "platform/text/Text.h"

namespace s::str::strarray {

using strbuffer::StrBuffer;

StrArray::StrArray() {
    array.elementDisposer = &thread::poolOf<StrBuffer>();
}

StrArray::~StrArray() {
    for (uint32_t i = 0; i < array.count(); ++i)
        delete static_cast<base::IObject*>(array.get(i));
    // Emptied after the deletes so the array keeps no pointers to destroyed texts.
    array.setCount(0);
}

void StrArray::reset() {
    if (array.count() > 0) array.releaseStorage();
    // Releasing the storage keeps the disposer; set it again in case a user replaced it.
    array.elementDisposer = &thread::poolOf<StrBuffer>();
}

bool containsNoCase(const StrArray* array, const IStr* text, uint32_t* outIndex) {
    if (!array || !text) return false;
    for (uint32_t i = 0; i < array->count(); ++i) {
        if (array->at(i)->equalsNoCase(text, nullptr)) {
            if (outIndex) *outIndex = i;
            return true;
        }
    }
    return false;
}

bool containsNoCase(const StrArray* array, const char16_t* text, uint32_t* outIndex) {
    if (!array || !text) return false;
    uint32_t n = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
    for (uint32_t i = 0; i < array->count(); ++i) {
        const StrBuffer* element = array->at(i);
        // Length is tested first; an empty element may have null data, so for n 0 an equal length
        // alone is a match.
        if (element->length() == n && (n == 0 || plat::text::compareNoCaseN(element->data(), text, n) == 0)) {
            if (outIndex) *outIndex = i;
            return true;
        }
    }
    return false;
}

void addText(StrArray* array, const char16_t* text) {
    if (array) array->add(strbuffer::newStr(text));
}

void sortNoCase(StrArray* array) {
    if (!array || array->count() < 2) return;
    col::_array::sortAscending(&array->array, strbuffer::compareTextNoCase, nullptr);
}

} // namespace s::str::strarray
