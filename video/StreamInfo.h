#pragma once
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::str::strarray {
class StrArray;
}

namespace s::video {

// What one probe learned about one stream of a media file. Plain values and texts only:
// the record keeps nothing of FFmpeg, so it outlives the closed file. The probe writes
// the fields directly, the information texts read them.
//
// Fields that do not apply to the stream's type keep their reset values (0, false, empty).
class StreamInfo : public s::base::IObject, public virtual s::thread::IPoolable {
    S_POOLED_OBJECT(StreamInfo, u"s_video_StreamInfo")

public:
    // Values of `type`.
    static constexpr int32_t kTypeUnknown = 0;
    static constexpr int32_t kTypeVideo = 1;
    static constexpr int32_t kTypeAudio = 2;
    static constexpr int32_t kTypeData = 3;
    static constexpr int32_t kTypeSubtitle = 4;
    static constexpr int32_t kTypeAttachment = 5;

    // Values of `sampleFormat`; the packed and planar forms of a format share one code.
    static constexpr int32_t kSampleNone = 0;
    static constexpr int32_t kSampleInt8 = 1;
    static constexpr int32_t kSampleInt16 = 2;
    static constexpr int32_t kSampleInt32 = 3;
    static constexpr int32_t kSampleFloat32 = 4;
    static constexpr int32_t kSampleFloat64 = 5;

    // Takes its six texts and two lists from their pools.
    StreamInfo();
    // Only when the pool itself goes away: the texts and lists are deleted, not pooled.
    ~StreamInfo() override;
    StreamInfo(const StreamInfo&) = delete;
    StreamInfo& operator=(const StreamInfo&) = delete;

    // Zero numbers, empty texts (their storage kept), empty metadata lists.
    void reset() override;

    int32_t type = 0;
    bool decoderOpened = false;
    int32_t codecId = 0;
    s::str::strbuffer::StrBuffer* codecName = nullptr;
    s::str::strbuffer::StrBuffer* codecLongName = nullptr;
    s::str::strbuffer::StrBuffer* codecTagString = nullptr;
    uint32_t codecTag = 0;
    s::str::strbuffer::StrBuffer* profile = nullptr;
    int64_t codecTimeBaseNum = 0;
    int64_t codecTimeBaseDen = 0;
    int64_t startTime = 0;
    int64_t duration = 0;
    int64_t realFrameRateNum = 0;
    int64_t realFrameRateDen = 0;
    int64_t avgFrameRateNum = 0;
    int64_t avgFrameRateDen = 0;
    int64_t timeBaseNum = 0;
    int64_t timeBaseDen = 0;
    int64_t bitRate = 0;
    int64_t frameCount = 0;
    s::str::strarray::StrArray* metadataKeys = nullptr;
    s::str::strarray::StrArray* metadataValues = nullptr;
    // Video.
    int32_t width = 0;
    int32_t height = 0;
    bool hasAspectRatio = false;
    int32_t sarNum = 0;
    int32_t sarDen = 0;
    int32_t darNum = 0;
    int32_t darDen = 0;
    bool hasBFrames = false;
    s::str::strbuffer::StrBuffer* pixelFormat = nullptr;
    int32_t level = 0;
    s::str::strbuffer::StrBuffer* timecode = nullptr;
    // Audio.
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleFormat = 0;
};

} // namespace s::video
