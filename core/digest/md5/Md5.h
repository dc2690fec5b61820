#pragma once
// MD5 message digest (RFC 1321), pooled. result() gives the 16 digest bytes.
#include "core/digest/IDigester.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::digest::md5 {

class Md5 final : public base::IObject, public virtual thread::IPoolable, public IDigester {
    S_POOLED_OBJECT(Md5, u"s_digest_md5_Md5")

  public:
    static constexpr uint32_t kDigestSize = 16;

    Md5() { reset(); }
    // Ready for a new message.
    void reset() override;

    void update(const void* bytes, uint32_t n) override;
    void finish() override;
    uint32_t result(void* out, uint32_t size) override;

  private:
    void transform(const uint8_t block[64]);

    uint32_t state_[4];
    uint64_t bitCount_;
    uint8_t buffer_[64];
    uint8_t digest_[kDigestSize];
    bool finished_;
};

} // namespace s::digest::md5
