#include "core/col/_array/ArrayP.h"

#include "core/comp/CompP.h"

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

} // namespace s::col::_array
