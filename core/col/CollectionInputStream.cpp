/*
 * Streams a collection's elements as bytes by copying whole elements from an iterator taken on the
 * first read. close and rewind release that iterator, so the next read starts again at the first
 * element. reset also unbinds the collection and element size.
 */
#include "core/col/CollectionInputStream.h"

#include "core/col/ICollection.h"
#include "core/col/IteratorBase.h"

#include <cstring>

namespace s::col {

CollectionInputStream::~CollectionInputStream() { close(); }

void CollectionInputStream::bind(ICollection* collection, uint32_t elementSize) {
    close();
    collection_ = collection;
    elementSize_ = elementSize;
}

bool CollectionInputStream::read(void* dst, uint32_t byteCount, uint32_t* outCount) {
    uint32_t done = 0;
    if (collection_ && elementSize_ > 0) {
        // The iterator is taken only on the first read after bind, close or rewind; later reads
        // continue the same walk.
        if (!iterator_) iterator_ = collection_->iterator();
        uint32_t limit = byteCount < kMaxReadBytes ? byteCount : kMaxReadBytes;
        auto* out = static_cast<uint8_t*>(dst);
        // Stops before an element that would not fit. With 12-byte elements and a 30-byte read,
        // two elements (24 bytes) are copied and the third waits for the next read.
        while (iterator_ && done + elementSize_ <= limit && iterator_->hasNext()) {
            std::memcpy(out + done, iterator_->next(), elementSize_);
            done += elementSize_;
        }
    }
    position_ += done;
    if (outCount) *outCount = done;
    // A zero-byte request succeeds even though nothing is copied; any other read succeeds only if
    // at least one element arrived.
    if (byteCount == 0) return true;
    return done > 0;
}

void CollectionInputStream::close() {
    // The pooled iterator goes back to its pool here, so the destructor, bind, rewind and reset
    // all give it back through this path.
    if (iterator_) iterator_->release();
    iterator_ = nullptr;
    position_ = 0;
}

int64_t CollectionInputStream::rewind() {
    close();
    return 0;
}

void CollectionInputStream::reset() {
    close();
    collection_ = nullptr;
    elementSize_ = 0;
}

} // namespace s::col
