#pragma once
#include <cstdint>

namespace s::digest {

// A message digest fed in pieces: update as often as needed, finish once, then read the
// result. Texts and arrays feed their storage bytes to one (their digest operation).
class IDigester {
  public:
    virtual ~IDigester() = default;
    virtual void update(const void* bytes, uint32_t n) = 0;
    virtual void finish() = 0;
    // Copies up to `size` bytes of the finished digest to `out` and returns how many.
    virtual uint32_t result(void* out, uint32_t size) = 0;
};

} // namespace s::digest
