#include "core/col/_array/ArrayP.h"

#include "core/comp/CompP.h"
#include "core/str/strbuffer/StrBuffer.h"

#include <cstring>

namespace s::col::_array {

ArrayP::~ArrayP() { ArrayP::releaseStorage(); }

void ArrayP::releaseStorage() {
    if (elementDisposer) {
        // The disposer may give elements back to pools that use arrays themselves,
        // so walk by index over our own storage, which nothing else touches.
        for (uint32_t i = 0; i < count_; ++i) elementDisposer->destroy(&data()[i]);
        clear();
    }
    freeStorage();
}

void ArrayP::reset() {
    releaseStorage();
    elementDisposer = nullptr;
}

const void* ArrayP::samples() const {
    static ArrayP* const* sampleArrays = [] {
        static ArrayP* arrays[5];
        for (auto& a : arrays) a = new ArrayP();
        return arrays;
    }();
    return sampleArrays;
}

base::IComparator* ArrayP::comparator() const { return comp::CompP::instance(); }

void ArrayP::appendElementText(str::strbuffer::StrBuffer* buffer, const void* element) const {
    void* p;
    std::memcpy(&p, element, sizeof p);
    if (p) buffer->append(static_cast<const base::IObject*>(p)->getClassName());
    buffer->appendChar(u'(');
    buffer->append(static_cast<int64_t>(reinterpret_cast<intptr_t>(p)));
    buffer->appendChar(u')');
}

// Pointers have no hex form: only the buffer is prepared.
str::strbuffer::StrBuffer* ArrayP::appendAllHex(str::strbuffer::StrBuffer* buffer, bool append) const {
    return targetBuffer(buffer, append);
}

} // namespace s::col::_array
