#include "core/col/_array/ArrayS32.h"

#include "core/str/strbuffer/StrBuffer.h"
#include "core/comp/CompS32.h"

#include <cstring>

namespace s::col::_array {

const void* ArrayS32::samples() const {
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

base::IComparator* ArrayS32::comparator() const { return comp::CompS32::instance(); }

void ArrayS32::appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const {
    Value v;
    std::memcpy(&v, element, sizeof v);
    buffer->append(v);
}

void ArrayS32::appendElementHex(str::strbuffer::StrBuffer* buffer, const void* element) const {
    Value v;
    std::memcpy(&v, element, sizeof v);
    buffer->appendHex(&v, 1);
}

str::strbuffer::StrBuffer* ArrayS32::appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const {
    if (!buffer) {
        buffer = thread::take<str::strbuffer::StrBuffer>();
        if (!buffer) return nullptr;
    } else if (!append) {
        buffer->setLength(0);
    }
    if (count_ > 0) buffer->appendHex(data(), count_);
    return buffer;
}

} // namespace s::col::_array
