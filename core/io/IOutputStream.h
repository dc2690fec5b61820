#pragma once
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::io {

// A byte sink with a position. Text buffers, arrays and file streams implement it.
// The positional operations have the same names as the input view's, so a class that
// is both shares one position and one implementation.
class IOutputStream : public virtual thread::IPoolable {
public:
    // Writes byteCount bytes from src and stores how many in *outCount.
    virtual bool write(const void* src, uint32_t byteCount, uint32_t* outCount) = 0;
    virtual bool isWritable() { return true; }
    virtual bool flush() = 0;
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
