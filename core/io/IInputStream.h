#pragma once
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::io {

// A byte source with a position. Text buffers, arrays and file streams implement it.
class IInputStream : public virtual thread::IPoolable {
public:
    // Copies up to byteCount bytes to dst and stores how many in *outCount.
    // False (with 0) once nothing is left; a byteCount of 0 gives true with 0.
    virtual bool read(void* dst, uint32_t byteCount, uint32_t* outCount) = 0;
    virtual void close() = 0;
    virtual int64_t getPosition() = 0;
    virtual bool isSeekable() = 0;
    virtual int64_t rewind() = 0;
    virtual int64_t seekToEnd() = 0;
    virtual int64_t seek(int64_t position) = 0;
    virtual int64_t seekFromEnd(int64_t n) = 0;
    virtual int64_t skip(int64_t n) = 0;
    virtual int64_t skipBack(int64_t n) = 0;
};

} // namespace s::io
