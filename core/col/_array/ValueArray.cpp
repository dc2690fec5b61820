/*
 * Shared member bodies for the numeric arrays, compiled once for the four element types in use;
 * each reads an element with memcpy, so slots need no particular alignment.
 */
#include "core/col/_array/ValueArray.h"

#include "core/str/strbuffer/StrBuffer.h"

#include <cstring>

namespace s::col::_array {

template <class T>
const void* ValueArray<T>::samples() const {
    // One static table per element type, built on first use.
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

template <class T>
void ValueArray<T>::appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const {
    Value v;
    std::memcpy(&v, element, sizeof v);
    buffer->append(v);
}

template <class T>
void ValueArray<T>::appendElementHex(str::strbuffer::StrBuffer* buffer, const void* element) const {
    Value v;
    std::memcpy(&v, element, sizeof v);
    buffer->appendHex(&v, 1);
}

template <class T>
str::strbuffer::StrBuffer* ValueArray<T>::appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const {
    buffer = targetBuffer(buffer, append);
    // A null buffer or an empty array leaves nothing appended and returns the buffer as is.
    if (buffer && count_ > 0) buffer->appendHex(data(), count_);
    return buffer;
}

template class ValueArray<uint8_t>;
template class ValueArray<int8_t>;
template class ValueArray<int32_t>;
template class ValueArray<uint32_t>;

} // namespace s::col::_array
