#pragma once
#include "core/base/IObject.h"
#include "core/io/IInputStream.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col {

class ICollection;
class IteratorBase;

// Reads the elements of a collection as bytes: whole elements at a time, at most 64
// bytes per read. The iterator is taken on the first read and given back by close().
// A read whose byte count cannot hold one element delivers nothing and answers false.
class CollectionInputStream : public base::IObject, public io::IInputStream {
    S_POOLED_OBJECT(CollectionInputStream, u"s_col_CollectionInputStream")
public:
    static constexpr uint32_t kMaxReadBytes = 64;

    CollectionInputStream() = default;
    ~CollectionInputStream() override;

    // The collection to read and the byte size of one of its elements.
    void bind(ICollection* collection, uint32_t elementSize);

    bool read(void* dst, uint32_t byteCount, uint32_t* outCount) override;
    void close() override;
    int64_t getPosition() override { return position_; }
    // Only forward reading: an element walk cannot jump.
    bool isSeekable() override { return false; }
    // Starts over from the first element.
    int64_t rewind() override;
    int64_t seekToEnd() override { return -1; }
    int64_t seek(int64_t) override { return -1; }
    int64_t seekFromEnd(int64_t) override { return -1; }
    int64_t skip(int64_t) override { return -1; }
    int64_t skipBack(int64_t) override { return -1; }
    void reset() override;

private:
    ICollection* collection_ = nullptr;
    IteratorBase* iterator_ = nullptr;
    uint32_t elementSize_ = 0;
    int64_t position_ = 0;
};

} // namespace s::col
