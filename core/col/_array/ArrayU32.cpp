#include "core/col/_array/ArrayU32.h"

#include "core/str/strbuffer/StrBuffer.h"
#include "core/comp/CompU32.h"

#include <cstring>

namespace s::col::_array {

const void* ArrayU32::samples() const {
    static const Value sampleValues[5] = {0, 1, 2, 3, 4};
    return sampleValues;
}

base::IComparator* ArrayU32::comparator() const { return comp::CompU32::instance(); }

void ArrayU32::appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const {
    Value v;
    std::memcpy(&v, element, sizeof v);
    buffer->append(v);
}

void ArrayU32::appendElementHex(str::strbuffer::StrBuffer* buffer, const void* element) const {
    Value v;
    std::memcpy(&v, element, sizeof v);
    buffer->appendHex(&v, 1);
}

str::strbuffer::StrBuffer* ArrayU32::appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const {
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
